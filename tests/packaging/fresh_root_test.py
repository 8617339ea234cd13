"""The Debian package on a machine that has nothing else: a minimal Debian root made from the
package registry with this machine's own apt sources (mmdebstrap, apt variant), the package
installed there with `apt-get install --no-install-recommends` (its declared dependencies and
nothing more), then the programs run inside it: zarvik-xm info and render on a module and
zarvik-nfo png on a document, each held to this build's own output, and the viewer under an X
server of this machine (reached through its abstract socket) showing a document, judged from
screenshots. A dependency the package forgets fails here, however complete the build machine is.

It needs root (chroot, mounts) and mmdebstrap, and is skipped without them. Everything lives in one
temporary folder that is removed; a failure keeps only its logs there and names the folder.

usage: fresh_root_test.py BUILD_DIR VERSION ZARVIK_XM ZARVIK_NFO CORPUS_DIR E2E_DIR X11PROBE SHOW_BOX"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

PACKAGE = "zarvik-reader"
MODULE = "xm/heroes-sound-tracks__heroes02.xm"
DOCUMENT = "nfo/rel-rev.nfo"
SKIPPED = 77  # the test's SKIP_RETURN_CODE
SETUP_TIMEOUT = 900  # downloading a root and the package's dependencies from the registry

# Inside the root: a clean environment, proc mounted in a mount namespace of the command's own, so
# nothing stays mounted on this machine whatever happens to the command.
IN_ROOT = 'mount -t proc proc "$0/proc" && exec chroot "$0" "$@"'
ROOT_ENV = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "HOME": "/root", "LANG": "C.UTF-8",
            "DEBIAN_FRONTEND": "noninteractive"}

# The viewer as the end-to-end harness starts it, but run inside the root: the harness's working
# folder (where it writes the document) is bound to the same path there, and only DISPLAY passes
# in, so SDL picks its audio driver as on a plain desktop. The loader's log goes to the root's /tmp.
VIEWER_WRAPPER = """#!/bin/sh
root=%(root)s
mkdir -p "$root$PWD"
exec unshare -m --propagation private sh -c '
  mount -t proc proc "$0/proc" && mount --bind "$PWD" "$0$PWD" &&
  exec chroot "$0" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY="$DISPLAY" \\
    LD_DEBUG=libs LD_DEBUG_OUTPUT=/tmp/viewer-ld-debug \\
    sh -c "cd \\"\\$0\\" && exec /usr/bin/zarvik-reader \\"\\$@\\"" "$PWD" "$@"' "$root" "$@"
"""


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


class FreshRoot:
    def __init__(self, scratch):
        self.scratch = scratch
        self.root = os.path.join(scratch, "root")
        self.logs = os.path.join(scratch, "logs")
        os.makedirs(self.logs)

    def log(self, name, text):
        with open(os.path.join(self.logs, name), "a", errors="replace") as f:
            f.write(text)

    def run(self, name, command, timeout=SETUP_TIMEOUT, **options):
        started = time.monotonic()
        result = subprocess.run(command, capture_output=True, stdin=subprocess.DEVNULL, timeout=timeout, **options)
        self.log(name + ".log", "$ %s\n%s%s" % (" ".join(command), result.stdout.decode(errors="replace"),
                                                  result.stderr.decode(errors="replace")))
        print("%-32s %5.1f s, status %d" % (name, time.monotonic() - started, result.returncode), flush=True)
        return result

    def inside(self, name, *command, timeout=120):
        return self.run(name, ["unshare", "-m", "--propagation", "private", "sh", "-c", IN_ROOT, self.root,
                               *command], timeout=timeout, env=ROOT_ENV)

    def make(self):
        suite = os_release().get("VERSION_CODENAME")
        check(suite, "no VERSION_CODENAME in /etc/os-release")
        # The machine's own sources, so packages built against its updates install; the lists
        # stay, so apt in the root needs no update of its own.
        sources = [f for f in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list"))
                   + sorted(glob.glob("/etc/apt/sources.list.d/*.sources")) if os.path.isfile(f) and os.path.getsize(f)]
        check(sources, "this machine has no apt sources")
        result = self.run("mmdebstrap", ["mmdebstrap", "--variant=apt", "--skip=cleanup/apt/lists", suite,
                                         self.root, *sources])
        check(result.returncode == 0, "mmdebstrap could not make a root (logs/mmdebstrap.log)")

    def install(self, deb):
        inside_deb = "/tmp/" + os.path.basename(deb)
        shutil.copy(deb, self.root + inside_deb)
        result = self.inside("apt-get-install", "apt-get", "install", "-y", "--no-install-recommends", inside_deb,
                             timeout=SETUP_TIMEOUT)
        check(result.returncode == 0, "the package does not install in a fresh root (logs/apt-get-install.log)")

    def keep_loader_logs(self):
        for path in glob.glob(os.path.join(self.root, "tmp/viewer-ld-debug.*")):
            shutil.copy(path, self.logs)


def os_release():
    fields = {}
    with open("/etc/os-release") as f:
        for line in f:
            key, sep, value = line.strip().partition("=")
            if sep:
                fields[key] = value.strip('"')
    return fields


def build_package(fresh, build_dir, version):
    out = os.path.join(fresh.scratch, "out")
    result = fresh.run("cpack", ["cpack", "-G", "DEB", "-B", out], cwd=build_dir)
    check(result.returncode == 0, "cpack failed (logs/cpack.log)")
    arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
    deb = os.path.join(out, "%s_%s_%s.deb" % (PACKAGE, version, arch))
    check(os.path.isfile(deb), "cpack made no " + os.path.basename(deb))
    return deb


def check_tools(fresh, host_xm, host_nfo, corpus):
    """The packaged tools in the root give what this build's own give here, byte for byte."""
    work = os.path.join(fresh.root, "tmp/work")
    os.makedirs(work)
    shutil.copy(os.path.join(corpus, MODULE), os.path.join(work, "song.xm"))
    shutil.copy(os.path.join(corpus, DOCUMENT), os.path.join(work, "art.nfo"))
    here = os.path.join(fresh.scratch, "here")
    os.makedirs(here)

    def same(name, inside, outside, what):
        a = fresh.inside(name, *inside)
        b = subprocess.run(outside, capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
        check(a.returncode == 0, "%s fails in the fresh root (logs/%s.log)" % (what, name))
        check(b.returncode == 0, "%s fails here: %s" % (what, b.stderr.decode(errors="replace")))
        return a.stdout, b.stdout

    inside, outside = same("zarvik-xm-info", ["zarvik-xm", "info", "/tmp/work/song.xm"],
                           [host_xm, "info", os.path.join(work, "song.xm")], "zarvik-xm info")
    check(b"title" in inside and inside == outside, "zarvik-xm info in the root says %r, here %r" % (inside, outside))

    same("zarvik-xm-render", ["zarvik-xm", "render", "--seconds", "20", "/tmp/work/song.xm", "/tmp/work/song.wav"],
         [host_xm, "render", "--seconds", "20", os.path.join(work, "song.xm"), os.path.join(here, "song.wav")],
         "zarvik-xm render")
    rendered = read(os.path.join(work, "song.wav"))
    check(rendered[:4] == b"RIFF" and len(rendered) > 48000 * 4 * 10, "zarvik-xm render wrote %d bytes" % len(rendered))
    check(rendered == read(os.path.join(here, "song.wav")), "the root's render differs from this build's")

    same("zarvik-nfo-png", ["zarvik-nfo", "png", "/tmp/work/art.nfo", "/tmp/work/art.png"],
         [host_nfo, "png", os.path.join(work, "art.nfo"), os.path.join(here, "art.png")], "zarvik-nfo png")
    drawn = read(os.path.join(work, "art.png"))
    check(drawn[:8] == b"\x89PNG\r\n\x1a\n", "zarvik-nfo png wrote no PNG file")
    check(drawn == read(os.path.join(here, "art.png")), "the root's picture differs from this build's")


def check_viewer(fresh, e2e_dir, probe, show_box):
    """The harness's own case: the document named on the command line shows in the window."""
    wrapper = os.path.join(fresh.scratch, "zarvik-reader-in-root")
    with open(wrapper, "w") as f:
        f.write(VIEWER_WRAPPER % {"root": fresh.root})
    os.chmod(wrapper, 0o755)
    # The harness's folders (screenshots, the document) go under ours and so away with it.
    sessions = os.path.join(fresh.scratch, "sessions")
    os.makedirs(sessions)
    started = time.monotonic()
    result = subprocess.run([sys.executable, os.path.join(e2e_dir, "scene_e2e.py"), "file_on_the_command_line_is_shown",
                             probe, show_box, wrapper, wrapper], capture_output=True, text=True,
                            env=dict(os.environ, TMPDIR=sessions), timeout=SETUP_TIMEOUT)
    fresh.log("viewer.log", result.stdout + result.stderr)
    print("%-32s %5.1f s, status %d" % ("viewer", time.monotonic() - started, result.returncode), flush=True)
    fresh.keep_loader_logs()
    if result.returncode != 0:
        raise Failure("the viewer in the fresh root does not show the document (logs/viewer.log); libraries it "
                      "looked for and never loaded (logs/viewer-ld-debug.*): %s\n%s"
                      % (", ".join(never_loaded(fresh.logs)) or "none", result.stdout[-3000:]))


def never_loaded(logs):
    """What the dynamic loader was asked for (linked or opened at run time) and did not load, from
    its LD_DEBUG=libs log. Mesa asks for a Direct3D 12 library that only Windows' Linux layer has."""
    asked, loaded = set(), set()
    for path in glob.glob(os.path.join(logs, "viewer-ld-debug.*")):
        with open(path, errors="replace") as f:
            for line in f:
                found = re.search(r"find library=(\S+) \[", line)
                if found:
                    asked.add(found.group(1))
                found = re.search(r"calling init: (\S+)", line)
                if found:
                    loaded.add(os.path.basename(found.group(1)))
    return sorted(asked - loaded - {"libd3d12.so"})


def mounted_under(folder):
    with open("/proc/self/mountinfo") as f:
        points = [line.split()[4] for line in f]
    return [p for p in points if p == folder or p.startswith(folder + "/")]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    if len(sys.argv) != 9:
        print(__doc__)
        return 2
    build_dir, version, host_xm, host_nfo, corpus, e2e_dir, probe, show_box = sys.argv[1:]
    if os.geteuid() != 0:
        print("SKIPPED: making and entering a Debian root needs root")
        return SKIPPED
    missing = [tool for tool in ("mmdebstrap", "unshare", "chroot") if not shutil.which(tool)]
    if missing:
        print("SKIPPED: %s not installed (scripts/install-deps test installs it)" % ", ".join(missing))
        return SKIPPED

    scratch = tempfile.mkdtemp(prefix="zarvik-fresh-root-")
    fresh = FreshRoot(scratch)
    passed = False
    try:
        deb = build_package(fresh, build_dir, version)
        fresh.make()
        fresh.install(deb)
        check_tools(fresh, host_xm, host_nfo, corpus)
        check_viewer(fresh, e2e_dir, probe, show_box)
        passed = True
    except Failure as failure:
        print("FAILED: %s" % failure)
    except subprocess.TimeoutExpired as timeout:
        print("FAILED: %s took longer than %d s" % (" ".join(timeout.cmd[:3]), timeout.timeout))
    finally:
        # Every mount was made in a namespace that ended with its command; one that is still
        # here would make removing the folder reach through it.
        mounts = mounted_under(scratch)
        if mounts:
            print("FAILED: still mounted, so %s is left in place: %s" % (scratch, ", ".join(mounts)))
            return 1
        if passed:
            shutil.rmtree(scratch)
        else:
            # The root is hundreds of megabytes; its logs tell what went wrong.
            fresh.keep_loader_logs()
            for entry in os.listdir(scratch):
                if entry != "logs":
                    path = os.path.join(scratch, entry)
                    shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)
            print("the logs are in " + fresh.logs)
    if passed:
        print("passed")
        return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
