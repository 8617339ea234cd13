"""The Debian package, built from this build tree and checked as Debian would check it: lintian,
the desktop entry, the AppStream metadata and every manual page; then unpacked into a scratch
root (nothing is installed on this machine) and run from there.

usage: deb_test.py BUILD_DIR VERSION PROGRAMS E2E_DIR X11PROBE SHOW_BOX SOURCE_DIR
PROGRAMS: the installed programs, separated by commas. ZARVIK_WEB_PAGE_TEMPLATE in the environment:
the page the build installs as --pack's page template (none when unset or empty)."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import gzip

PACKAGE = "zarvik-reader"
APPSTREAM_ID = "org.example.zarvik_reader"


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def run(command, **options):
    result = subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL, **options)
    return result.returncode, result.stdout, result.stderr


def build_package(build_dir, out_dir):
    code, out, err = run(["cpack", "-G", "DEB", "-B", out_dir], cwd=build_dir)
    check(code == 0, "cpack failed:\n" + out + err)
    arch = run(["dpkg", "--print-architecture"])[1].strip()
    path = os.path.join(out_dir, "%s_%s_%s.deb" % (PACKAGE, VERSION, arch))
    check(os.path.isfile(path), "no %s among %r" % (os.path.basename(path), os.listdir(out_dir)))
    return path


def check_control(deb):
    fields = {}
    for name in ("Package", "Version", "Architecture", "Maintainer", "Section", "Depends", "Description"):
        fields[name] = run(["dpkg-deb", "-f", deb, name])[1].strip()
    check(fields["Package"] == PACKAGE and fields["Version"] == VERSION, "control: %r" % fields)
    check(fields["Maintainer"].endswith(">") and "@" in fields["Maintainer"], "maintainer %r" % fields["Maintainer"])
    check(fields["Section"], "no section")
    summary, _, extended = fields["Description"].partition("\n")
    check(summary and extended.strip(), "the description lacks a summary or a long text")
    # Worked out from the binaries: the libraries they link, with versions; and the OpenGL library
    # SDL opens at run time, which no linked library depends on (the fresh-root test proves the
    # whole set).
    depends = {alternative.split()[0] for alternative in re.split(r"[,|]", fields["Depends"])}
    for library in ("libsdl2-2.0-0", "libc6", "libstdc++6", "libgl1"):
        check(library in depends, "Depends lacks %s: %r" % (library, fields["Depends"]))
    for program in PROGRAMS:
        check(program in fields["Description"], "the description does not name %s" % program)


def check_lintian(deb, scratch):
    # Every tag counts, down to the pedantic and informational ones (hardening, unneeded sections).
    # Its cache of the binaries' ELF data goes to the temporary folder: ours, removed at the end.
    tmp = os.path.join(scratch, "tmp")
    os.makedirs(tmp, exist_ok=True)
    code, out, err = run(["lintian", "--pedantic", "-I", "-E", "--no-tag-display-limit", deb],
                         env=dict(os.environ, TMPDIR=tmp))
    print("lintian:\n" + (out or "(nothing to say)\n"))
    check(code == 0 and not out.strip(), "lintian has something to say:\n" + out + err)


PAGE_TEMPLATE = os.environ.get("ZARVIK_WEB_PAGE_TEMPLATE", "")
PACKAGED_PAGE = "usr/share/%s/zarvik-reader.html" % PACKAGE


def expected_files(programs):
    files = {PACKAGED_PAGE, "usr/share/lintian/overrides/" + PACKAGE} if PAGE_TEMPLATE else set()
    files |= {"usr/share/applications/zarvik-reader.desktop",
             "usr/share/metainfo/%s.metainfo.xml" % APPSTREAM_ID,
             "usr/share/doc/%s/README.md" % PACKAGE, "usr/share/doc/%s/copyright" % PACKAGE,
             "usr/share/doc/%s/changelog.gz" % PACKAGE}
    files |= {"usr/share/icons/hicolor/%dx%d/apps/zarvik-reader.png" % (n, n) for n in (16, 32, 48, 128, 256)}
    for program in programs:
        files |= {"usr/bin/" + program, "usr/share/man/man1/%s.1.gz" % program}
    return files


def unpacked_files(root):
    return {os.path.relpath(os.path.join(d, f), root) for d, _, names in os.walk(root) for f in names}


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG file")
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def desktop_entry(path):
    entry = {}
    with open(path) as f:
        for line in f:
            key, sep, value = line.rstrip("\n").partition("=")
            if sep:
                entry[key] = value
    return entry


def check_desktop_and_metainfo(root):
    desktop = os.path.join(root, "usr/share/applications/zarvik-reader.desktop")
    code, out, err = run(["desktop-file-validate", desktop])
    check(code == 0 and "error" not in (out + err), "desktop-file-validate:\n" + out + err)
    entry = desktop_entry(desktop)
    check(entry.get("Exec") == "zarvik-reader %f", "Exec=%r" % entry.get("Exec"))
    check("text/x-nfo" in entry.get("MimeType", "").split(";"), "MimeType=%r" % entry.get("MimeType"))
    categories = entry.get("Categories", "").split(";")
    check("Utility" in categories and "Viewer" in categories, "Categories=%r" % entry.get("Categories"))
    for n in (16, 32, 48, 128, 256):
        icon = os.path.join(root, "usr/share/icons/hicolor/%dx%d/apps/%s.png" % (n, n, entry.get("Icon")))
        check(os.path.isfile(icon), "no %d px icon named %r" % (n, entry.get("Icon")))
        check(png_size(icon) == (n, n), "the %d px icon is %r" % (n, png_size(icon)))

    metainfo = os.path.join(root, "usr/share/metainfo/%s.metainfo.xml" % APPSTREAM_ID)
    code, out, err = run(["appstreamcli", "validate", "--no-net", "--explain", metainfo])
    check(code == 0, "appstreamcli validate:\n" + out + err)
    with open(metainfo) as f:
        text = f.read()
    check('<launchable type="desktop-id">zarvik-reader.desktop</launchable>' in text, "metainfo names no launcher")
    newest = re.search(r'<release version="([^"]+)"', text)
    check(newest and newest.group(1) == VERSION, "the newest release in the metainfo is not %s" % VERSION)

    check("<project_license>MIT</project_license>" in text, "the metainfo names another licence")
    provided = set(re.findall(r"<binary>([^<]+)</binary>", text))
    check(provided == set(PROGRAMS), "the metainfo provides %r" % sorted(provided))

    with gzip.open(os.path.join(root, "usr/share/doc/%s/changelog.gz" % PACKAGE), "rt") as f:
        top = f.readline()
    check(top.startswith("%s (%s) " % (PACKAGE, VERSION)), "the changelog starts %r" % top)


def check_copyright(root, source_dir):
    """Debian's machine-readable copyright file, with LICENSE's notice and terms word for word."""
    with open(os.path.join(root, "usr/share/doc/%s/copyright" % PACKAGE)) as f:
        text = f.read()
    with open(os.path.join(source_dir, "LICENSE")) as f:
        licence = f.read()
    check(text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"),
          "the copyright file is not in the machine-readable format")
    paragraphs = [dict(re.findall(r"^([A-Za-z-]+): ?(.*(?:\n .*)*)", p, re.M)) for p in text.split("\n\n")]
    files = [p for p in paragraphs if p.get("Files") == "*"]
    check(len(files) == 1 and files[0].get("License") == "MIT", "no MIT licence for every file: %r" % files)
    holder = re.search(r"^Copyright \(c\) (.+)$", licence, re.M).group(1)
    check(files[0].get("Copyright") == holder, "copyright %r, LICENSE says %r" % (files[0].get("Copyright"), holder))
    terms = [p for p in paragraphs if p.get("License", "").startswith("MIT\n")]
    check(len(terms) == 1, "no stand-alone MIT licence paragraph")
    body = [line[1:] for line in terms[0]["License"].split("\n")[1:]]
    body = "\n".join("" if line == "." else line for line in body)
    check(body.split() == licence[licence.index("Permission"):].split(),
          "the copyright file's MIT terms are not LICENSE's")


def check_readme(root, source_dir):
    """The installed README opens with what the programs do; the build steps come after."""
    with open(os.path.join(root, "usr/share/doc/%s/README.md" % PACKAGE)) as f:
        text = f.read()
    sections = re.findall(r"^## (.+)$", text, re.M)
    check(sections and sections[0] == "The viewer", "the README starts with %r" % sections[:1])
    check("## Licence" in text and sections[-1] == "Building", "the README's sections: %r" % sections)
    preface = text.split("\n## ", 1)[0]
    check("./scripts/" not in preface and "cmake" not in preface, "build steps before the README's first section")
    building = text.split("\n## Building\n", 1)[1]
    with open(os.path.join(source_dir, "README.md")) as f:
        steps = f.read().split("\n## ", 1)[0].split("\n", 1)[1].strip()
    check(steps and steps in building, "the README's Building section lacks the build steps")


def manual_page(root, program):
    """The page as man shows it; any warning from man or groff fails the test."""
    page = os.path.join(root, "usr/share/man/man1/%s.1.gz" % program)
    env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
    code, out, err = run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page], env=env)
    check(code == 0 and not err.strip(), "man --warnings on %s:\n%s" % (program, err))
    code, text, err = run(["man", "-l", page], env=dict(env, MAN_KEEP_FORMATTING=""))
    check(code == 0, "man cannot show %s: %s" % (program, err))
    with gzip.open(page, "rt") as f:
        source = f.read()
    check('"Zarvik Reader %s"' % VERSION in source.split("\n", 1)[0], "the %s page's header names another version"
          % program)
    return re.sub(r".\x08", "", text).replace("\u2010", "-")


def options_in(text):
    return set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", text))


def check_pages_name_the_options(root, program, page):
    """Every option a program's help lists is on its manual page; zarvik-xm's commands too."""
    binary = os.path.join(root, "usr/bin", program)
    helps = [run([binary, "--help"])[1]]
    for command in re.findall(r"%s (\w+) " % re.escape(program), helps[0]):
        helps.append(run([binary, command, "--help"])[1])
    for help_text in helps:
        for option in options_in(help_text) - options_in(page):
            raise Failure("the %s page does not describe %s" % (program, option))


def check_packed_page(root, scratch):
    """The unpacked viewer writes a page of its own from the template it finds beside itself."""
    with open(os.path.join(root, PACKAGED_PAGE), "rb") as f:
        installed = f.read()
    with open(PAGE_TEMPLATE, "rb") as f:
        check(installed == f.read(), "the packaged page is not the web build's")
    out = os.path.join(scratch, "mine.html")
    env = {k: v for k, v in os.environ.items() if k != "ZARVIK_WEB_PAGE"}
    code, stdout, err = run([os.path.join(root, "usr/bin/zarvik-reader"), "--pack", out], env=env)
    check(code == 0 and stdout == "wrote %s\n" % out, "--pack OUT.html: %d %r %r" % (code, stdout, err))
    with open(out, "rb") as f:
        page = f.read()
    element = b'<script id="zarvik-payload" type="application/octet-stream">'
    start = page.find(element)
    check(start >= 0 and page[:start] == installed[:installed.find(element)], "the page is not the template's")
    check(page[start + len(element):].split(b"</script>", 1)[0].strip(), "the page carries no payload")


def main():
    global VERSION, PROGRAMS
    if len(sys.argv) != 8:
        print(__doc__)
        return 2
    build_dir, VERSION, programs, e2e_dir, probe, show_box, source_dir = sys.argv[1:]
    programs = PROGRAMS = programs.split(",")
    scratch = tempfile.mkdtemp(prefix="zarvik-deb-")
    try:
        deb = build_package(build_dir, os.path.join(scratch, "out"))
        check_control(deb)
        check_lintian(deb, scratch)

        root = os.path.join(scratch, "root")
        code, out, err = run(["dpkg-deb", "-x", deb, root])
        check(code == 0, "dpkg-deb -x: " + err)
        found, wanted = unpacked_files(root), expected_files(programs)
        check(found == wanted, "the package holds %r more and lacks %r" % (sorted(found - wanted), sorted(wanted - found)))
        check_desktop_and_metainfo(root)
        check_copyright(root, source_dir)
        check_readme(root, source_dir)
        if PAGE_TEMPLATE:
            check_packed_page(root, scratch)
        for program in programs:
            check_pages_name_the_options(root, program, manual_page(root, program))
            code, out, err = run([os.path.join(root, "usr/bin", program), "--version"])
            check(code == 0 and out.split("\n")[0] == "%s %s" % (program, VERSION),
                  "%s --version: %d %r %r" % (program, code, out, err))

        # The unpacked viewer end to end: a file handed to it as the desktop entry hands it.
        viewer = os.path.join(root, "usr/bin/zarvik-reader")
        smoke = subprocess.run([sys.executable, os.path.join(e2e_dir, "scene_e2e.py"),
                                "file_on_the_command_line_is_shown", probe, show_box, viewer, viewer])
        check(smoke.returncode == 0, "the unpacked viewer's end-to-end test failed")
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
