"""The Windows packages, built from this build tree: the zip's contents and what its programs
carry (stripped, version resource, manifest, icon up to 256 pixels); the installer's own version
resource; then the installer run silently in a fresh Wine prefix, its uninstall entry, installed
again into another folder over the first install, the installed viewer started on a .nfo file
the way Explorer's "Open with" starts it, the registry's "Open with" entries, and the entry's
quiet uninstall command taking away what was installed.

usage: installer_test.py BUILD_DIR VERSION PROGRAMS SMOKE_DIR WIN32PROBE
PROGRAMS: the installed programs, separated by commas. SMOKE_DIR holds reader_smoke.py."""

import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

PRODUCT = "Zarvik Reader"
SHIPPED = {"zarvik-reader", "zarvik-xm", "zarvik-nfo"}
LICENSE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "LICENSE")
EXTENSIONS = (".nfo", ".diz", ".asc")
APPLICATION_KEY = "HKCR\\Applications\\zarvik-reader.exe"
VENDOR_KEY = "HKLM\\Software\\The Zarvik Reader developers"
UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
RT_ICON, RT_ICON_GROUP, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
ICON_SIDES = [16, 32, 48, 256]
# The Windows versions the manifests name: 7, 8, 8.1, and 10 with 11.
SUPPORTED_OS = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class Failure(Exception):
    pass


class Stopwatch:
    """Prints how long each step took, so the test's cost stays visible."""

    def __init__(self):
        self.last = time.monotonic()

    def lap(self, what):
        now = time.monotonic()
        print("%-40s %5.1f s" % (what, now - self.last))
        self.last = now


def check(condition, what):
    if not condition:
        raise Failure(what)


# --- the zip and its programs -------------------------------------------------------------
def build_packages(build_dir, out_dir):
    result = subprocess.run(["cpack", "-G", "ZIP;NSIS", "-B", out_dir], cwd=build_dir, capture_output=True,
                            text=True, stdin=subprocess.DEVNULL)
    check(result.returncode == 0, "cpack failed:\n" + result.stdout + result.stderr)
    base = os.path.join(out_dir, "zarvik-reader-%s-win64" % VERSION)
    for suffix in (".zip", ".exe"):
        check(os.path.isfile(base + suffix), "no %s among %r" % (os.path.basename(base + suffix), os.listdir(out_dir)))
    return base + ".zip", base + ".exe"


def pe_resources(data):
    """{(type, name): bytes} of a PE file's resource section (first language of each)."""
    header = struct.unpack_from("<I", data, 0x3C)[0]
    check(data[header:header + 4] == b"PE\0\0", "not a PE file")
    sections, optional_size = struct.unpack_from("<H", data, header + 6)[0], struct.unpack_from("<H", data, header + 20)[0]
    optional = header + 24
    check(struct.unpack_from("<H", data, optional)[0] == 0x20B, "not a 64-bit program")
    rsrc_rva = struct.unpack_from("<I", data, optional + 112 + 2 * 8)[0]  # data directory 2
    table = optional + optional_size

    def offset(rva):
        for i in range(sections):
            size, address, _, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            if address <= rva < address + size:
                return rva - address + raw
        raise Failure("resource address outside every section")

    base = offset(rsrc_rva)

    def entries(at):
        named, ids = struct.unpack_from("<HH", data, base + at + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + at + 16 + 8 * i)
            if name & 0x80000000:
                length = struct.unpack_from("<H", data, base + (name & 0x7FFFFFFF))[0]
                start = base + (name & 0x7FFFFFFF) + 2
                name = data[start:start + 2 * length].decode("utf-16-le")
            yield name, target

    found = {}
    for kind, names in entries(0):
        for name, languages in entries(names & 0x7FFFFFFF):
            _, leaf = next(entries(languages & 0x7FFFFFFF))
            rva, size = struct.unpack_from("<II", data, base + leaf)
            found[(kind, name)] = data[offset(rva):offset(rva) + size]
    return found


def check_version(name, resources):
    """The version resource's numbers and names, for a program or the installer."""
    version = resources.get((RT_VERSION, 1))
    check(version is not None, "%s has no version resource" % name)
    fixed = version.find(struct.pack("<I", 0xFEEF04BD))
    check(fixed >= 0, "%s: the version resource has no fixed part" % name)
    ms, ls = struct.unpack_from("<II", version, fixed + 8)
    numbers = "%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16)
    check(numbers == VERSION, "%s: file version %s, not %s" % (name, numbers, VERSION))
    strings = dict(re.findall(r"(\w+)\x00+([^\x00]+)", version.decode("utf-16-le", errors="replace")))
    check(strings.get("ProductName") == PRODUCT, "%s: product name %r" % (name, strings.get("ProductName")))
    check(strings.get("ProductVersion") == VERSION, "%s: product version %r" % (name, strings.get("ProductVersion")))
    check(strings.get("FileDescription"), "%s: no file description" % name)
    check(strings.get("OriginalFilename") == name, "%s: original file name %r" % (name, strings.get("OriginalFilename")))
    check("2026" in strings.get("LegalCopyright", ""), "%s: copyright %r" % (name, strings.get("LegalCopyright")))


def check_icon(name, resources):
    """The group's images, 16 to 256 pixels; the 256-pixel one a PNG, as Windows keeps it."""
    group = resources.get((RT_ICON_GROUP, "APP_ICON"))
    check(group is not None, "%s has no icon" % name)
    count = struct.unpack_from("<H", group, 4)[0]
    images = {}
    for i in range(count):
        width, height, _, _, _, bits, _, image = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        images[width or 256] = (height or 256, bits, resources.get((RT_ICON, image), b""))
    check(sorted(images) == ICON_SIDES, "%s: icon images of %r pixels" % (name, sorted(images)))
    for side, (height, bits, image) in images.items():
        check(height == side and bits == 32, "%s: the %d-pixel icon is %d high, %d bits" % (name, side, height, bits))
        check(image[:8] == PNG_SIGNATURE if side == 256 else image[:4] == struct.pack("<I", 40),
              "%s: the %d-pixel icon image is not stored as Windows reads it" % (name, side))


def check_program(name, data):
    # Stripped: no COFF symbol table left.
    header = struct.unpack_from("<I", data, 0x3C)[0]
    symbols, count = struct.unpack_from("<II", data, header + 12)
    check(symbols == 0 and count == 0, "%s is not stripped (%d symbols)" % (name, count))
    resources = pe_resources(data)
    check_icon(name, resources)
    check_version(name, resources)

    manifest = resources.get((RT_MANIFEST, 1), b"").decode("utf-8", errors="replace")
    check("PerMonitorV2" in manifest and "true/pm" in manifest, "%s: the manifest asks no per-monitor DPI awareness"
          % name)
    check('name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' in manifest,
          "%s: the manifest asks no common controls 6" % name)
    named = set(re.findall(r'<supportedOS Id="([^"]+)"', manifest))
    check(named == SUPPORTED_OS, "%s: the manifest names the Windows versions %r" % (name, sorted(named)))


def check_zip(path, programs):
    top = "zarvik-reader-%s-win64/" % VERSION
    expected = {top + p + ".exe" for p in programs} | {top + "README.txt", top + "LICENSE.txt"}
    with zipfile.ZipFile(path) as archive:
        names = {n for n in archive.namelist() if not n.endswith("/")}
        check(names == expected, "the zip holds %r" % sorted(names))
        for program in programs:
            check_program(program + ".exe", archive.read(top + program + ".exe"))
        for text in ("README.txt", "LICENSE.txt"):
            body = archive.read(top + text)
            check(body.count(b"\r\n") == body.count(b"\n") > 0, text + " lacks Windows line ends")
        with open(LICENSE, "rb") as f:
            notice = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        check(archive.read(top + "LICENSE.txt") == notice, "LICENSE.txt is not the licence with CR LF line ends")
        check(notice.startswith(b"MIT License\r\n") and b"Copyright (c) 2026 The Zarvik Reader authors" in notice,
              "LICENSE.txt is not the MIT licence with its copyright notice")
        # What the programs do comes first; the build steps are in the README's last section.
        readme = archive.read(top + "README.txt").decode("utf-8")
        check(readme.split("\r\n## ")[1].startswith("The viewer\r\n"), "README.txt does not start with the viewer")


# --- the installer under Wine -------------------------------------------------------------
def registry(s, key, value=None, typed=False):
    """The key's values as {name: data} ("" for the default), or None when there is no key;
    typed: {name: (type, data)}, such as ("REG_DWORD", "0x1")."""
    for attempt in (1, 2):
        result = subprocess.run(["wine", "reg", "query", key], env=s.env, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True)
        # A missing key is said on standard error; Wine failing to start the program says nothing.
        if result.returncode == 0 or result.stdout.strip() or result.stderr.strip():
            break
        print("reg query %s ended with status %d before printing anything%s" %
              (key, result.returncode, "; once more" if attempt == 1 else ""))
    if result.returncode != 0:
        return None
    values = {}
    header = key.split("\\", 1)[1].lower()
    in_key = False
    for line in result.stdout.splitlines():
        if line.startswith("HKEY_"):
            in_key = line.split("\\", 1)[1].lower() == header
        elif in_key and line.startswith("    "):
            parts = re.split(r" {4}", line.strip(), maxsplit=2)
            name = "" if parts[0] == "(Default)" else parts[0]
            data = parts[2] if len(parts) > 2 else ""
            values[name] = (parts[1] if len(parts) > 1 else "", data) if typed else data
    return values


def registry_mentions(s, word):
    """Lines of the whole registry (machine and user) that mention `word`, whatever the case."""
    found = []
    for root in ("HKLM", "HKCU"):
        path = os.path.join(s.directory, root + ".reg")
        subprocess.run(["wine", "reg", "export", root, path, "/y"], env=s.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with open(path, "rb") as f:
            data = f.read()
        text = data.decode("utf-16" if data[:2] in (b"\xff\xfe", b"\xfe\xff") else "utf-8", errors="replace")
        found += [line for line in text.splitlines() if word.lower() in line.lower()]
    return found


def wine(s, *command):
    return subprocess.run(["wine", *command], env=s.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode


def bars_at_top(pixels):
    """The test document's first and third lines, 80 full blocks each: two bright bars across the
    text columns, two text rows (16 pixels) apart, near the top. Nothing in the built-in document
    looks like that."""
    bright = lambda p: p[0] + p[1] + p[2] > 300
    rows = [pixels[y * 720:(y + 1) * 720] for y in range(len(pixels) // 720)]
    bar = [all(bright(row[x]) for x in range(9, 489, 4)) and not bright(row[489]) and not bright(row[8])
           for row in rows]
    return any(bar[y] and bar[y + 16] for y in range(len(bar) - 16))


def check_installed(s, folder, windows_folder, wanted):
    """The program folder's files and the uninstall entry of an install into `windows_folder`."""
    installed = set(os.listdir(folder)) if os.path.isdir(folder) else set()
    check(installed == wanted, "%s holds %r" % (windows_folder, sorted(installed)))
    entry = registry(s, UNINSTALL_KEY, typed=True) or {}
    expected = {
        "DisplayName": ("REG_SZ", PRODUCT),
        "DisplayVersion": ("REG_SZ", VERSION),
        "InstallLocation": ("REG_SZ", windows_folder),
        "UninstallString": ("REG_SZ", '"%s\\Uninstall.exe"' % windows_folder),
        "QuietUninstallString": ("REG_SZ", '"%s\\Uninstall.exe" /S' % windows_folder),
        "NoModify": ("REG_DWORD", "0x1"),
        "NoRepair": ("REG_DWORD", "0x1"),
    }
    for name, value in expected.items():
        check(entry.get(name) == value, "the uninstall entry's %s is %r, not %r" % (name, entry.get(name), value))
    # In KiB, as the files take it (each rounded to whole KiB at most).
    kind, size = entry.get("EstimatedSize", ("", "0"))
    files = sum(os.path.getsize(os.path.join(folder, f)) for f in installed)
    check(kind == "REG_DWORD" and abs(int(size, 16) - files / 1024) <= len(installed),
          "the uninstall entry's EstimatedSize is %s %s for %d bytes of files" % (kind, size, files))


def exact_command_line(s, probe, line):
    """Runs the command line exactly as written (the probe starts it) and gives its status."""
    return subprocess.run(["wine", probe, "run", line.encode("utf-8").hex()], env=s.env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode


def check_licence_page(s, setup, smoke):
    """The installer run as a user runs it: past the welcome page, its licence page shows the
    licence, and goes on with Next (the licence asks no acceptance). Then the installer is ended."""
    installer = subprocess.Popen(["wine", setup], cwd=s.directory, env=s.env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    s.processes.append(installer)
    caption = PRODUCT + " Setup"

    def licence_page():
        # Past the welcome page the window's caption ends in a blank.
        for title in (caption, caption + " "):
            box = s.probe("box", title)
            if box and any(line.strip() for line in box.get("richtext", [])):  # filled once shown
                return box
        return None
    try:
        s.answer(caption, "&Next >")
        page = smoke.wait_for("the licence page", licence_page)
        with open(LICENSE, encoding="utf-8") as f:
            wanted = [line.strip() for line in f.read().splitlines() if line.strip()]
        shown = [line.strip() for line in page["richtext"] if line.strip()]
        check(shown == wanted, "the licence page shows %r" % shown[:3])
        check("&Next >" in page.get("button", []) and "I &Agree" not in page.get("button", []),
              "the licence page's buttons are %r" % page.get("button"))
    finally:
        os.killpg(installer.pid, signal.SIGKILL)
        installer.wait()


def check_installer(setup, programs, smoke, probe, scratch, watch):
    class Tools:
        pass
    tools = Tools()
    tools.prefix = os.path.join(scratch, "prefix")
    tools.probe = probe
    tools.reader = None
    os.makedirs(tools.prefix)
    # Wine's menu builder would copy the Start-menu entries into this machine's own desktop menus:
    # a home of the test's own, and no menu builder.
    os.environ["HOME"] = os.path.join(scratch, "home")
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        os.environ.pop(name, None)
    os.makedirs(os.environ["HOME"])
    with smoke.Session(tools, sound=False) as s:
        s.env["WINEDLLOVERRIDES"] += ";winemenubuilder.exe=d"
        # A type that already has its own program: the install must leave it so.
        subprocess.run(["wine", "reg", "add", "HKCR\\.diz", "/ve", "/d", "txtfile", "/f"], env=s.env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        before = {ext: registry(s, "HKCR\\" + ext) for ext in EXTENSIONS}
        watch.lap("a fresh prefix")

        check_licence_page(s, setup, smoke)
        watch.lap("the licence page")

        check(wine(s, setup, "/S") == 0, "the installer failed")
        drive = os.path.join(tools.prefix, "drive_c")
        folder = os.path.join(drive, "Program Files", PRODUCT)
        wanted = {p + ".exe" for p in programs} | {"README.txt", "LICENSE.txt", "Uninstall.exe"}
        check_installed(s, folder, "C:\\Program Files\\" + PRODUCT, wanted)
        menu = os.path.join(drive, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs", PRODUCT)
        link = os.path.join(menu, PRODUCT + ".lnk")
        check(os.path.isfile(link), "no Start-menu entry")
        with open(link, "rb") as f:
            target = f.read()
        check(b"zarvik-reader.exe" in target or "zarvik-reader.exe".encode("utf-16-le") in target,
              "the Start-menu entry does not start the viewer")
        watch.lap("silent install")

        # Again, into another folder: the first install goes, all of it.
        old_folder = folder
        folder = os.path.join(drive, "Other Programs", PRODUCT)
        windows_folder = "C:\\Other Programs\\" + PRODUCT
        # /D= takes the rest of the line, blanks and all, unquoted: the command line as written.
        line = '"Z:%s" /S /D=%s' % (setup.replace("/", "\\"), windows_folder)
        check(exact_command_line(s, tools.probe, line) == 0, "the installer into another folder failed")
        left = sorted(os.listdir(old_folder)) if os.path.exists(old_folder) else None
        check(left is None, "installing into another folder left the first install's folder with %r" % left)
        check_installed(s, folder, windows_folder, wanted)
        check(os.path.isfile(link), "no Start-menu entry after installing into another folder")
        watch.lap("installed again, into another folder")

        for tool in ("zarvik-xm", "zarvik-nfo"):
            said = subprocess.run(["wine", os.path.join(folder, tool + ".exe"), "--version"], env=s.env,
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True)
            check(said.stdout.split("\n")[0].strip() == "%s %s" % (tool, VERSION), "the installed %s --version: %r" % (tool, said.stdout))

        command = (registry(s, APPLICATION_KEY + "\\shell\\open\\command") or {}).get("")
        exe = windows_folder + "\\zarvik-reader.exe"
        check(command == '"%s" "%%1"' % exe, "the viewer's open command is %r" % command)
        types = registry(s, APPLICATION_KEY + "\\SupportedTypes") or {}
        for ext in EXTENSIONS:
            check(ext in types, "the viewer does not list %s among its types" % ext)
            check(registry(s, "HKCR\\%s\\OpenWithList\\zarvik-reader.exe" % ext) is not None,
                  "the viewer is not in the \"Open with\" list of %s" % ext)
            after = registry(s, "HKCR\\" + ext) or {}
            check(after.get("") == (before[ext] or {}).get(""), "the install changed the default program of " + ext)

        # Explorer runs the registered command with the file's path in place of %1.
        document = os.path.join(s.directory, "release notes.nfo")
        with open(document, "wb") as f:
            f.write(b"\xdb" * 80 + b"\r\n" + b"installed and opened\r\n" + b"\xdb" * 80 + b"\r\n")
        path = "Z:" + document.replace("/", "\\")
        s.viewer = subprocess.Popen(["wine", exe, path], cwd=s.directory, env=s.env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        s.processes.append(s.viewer)
        s.answer("<3", "&No")
        x, y = smoke.viewer_window(s)["origin"]
        last = []
        try:
            smoke.wait_for("the file at the top", lambda: bars_at_top(last.append(s.pixels(x, y, 720, 32)) or last[-1]))
        except smoke.Failure:
            rows = [sum(sum(p) > 300 for p in last[-1][r * 720:(r + 1) * 720]) for r in range(32)]
            raise Failure("the file is not at the top; bright pixels in the top rows: %r" % rows)
        smoke.end_with(s, "Escape")
        watch.lap("the installed viewer shows the file")

        # As the system's list of programs runs it when asked to remove it silently.
        quiet = registry(s, UNINSTALL_KEY)["QuietUninstallString"]
        check(exact_command_line(s, tools.probe, quiet) == 0, "the uninstaller failed")
        # It runs on from a copy of itself in the temporary folder: wait until it is done with all.
        try:
            smoke.wait_for("the uninstaller", lambda: not os.path.exists(folder) and not os.path.exists(menu)
                           and registry(s, APPLICATION_KEY) is None and registry(s, UNINSTALL_KEY) is None,
                           timeout=60)
        except smoke.Failure:
            pass  # the checks below say what is left
        check(not os.path.exists(folder), "the program folder is still there")
        check(not os.path.exists(menu), "the Start-menu entry is still there")
        check(registry(s, APPLICATION_KEY) is None, "the viewer's application key is still there")
        for ext in EXTENSIONS:
            check(registry(s, "HKCR\\" + ext) == before[ext], "the uninstall left %s as %r, not %r"
                  % (ext, registry(s, "HKCR\\" + ext), before[ext]))
            check(registry(s, "HKCR\\%s\\OpenWithList\\zarvik-reader.exe" % ext) is None,
                  "the viewer is still in the \"Open with\" list of " + ext)
        check(registry(s, UNINSTALL_KEY) is None, "the uninstall entry is still there")
        check(registry(s, VENDOR_KEY) is None, "the installer's own key is still there")
        left = registry_mentions(s, "zarvik")
        check(not left, "the registry still mentions the program: %r" % left[:5])
        watch.lap("silent uninstall")


def main():
    global VERSION
    if len(sys.argv) != 6:
        print(__doc__)
        return 2
    build_dir, VERSION, programs, smoke_dir, probe = sys.argv[1:]
    programs = programs.split(",")
    if not SHIPPED <= set(programs):
        print("FAILED: the packages leave out %r" % sorted(SHIPPED - set(programs)))
        return 1
    sys.path.insert(0, smoke_dir)
    import reader_smoke
    scratch = tempfile.mkdtemp(prefix="zarvik-installer-")
    try:
        watch = Stopwatch()
        archive, setup = build_packages(build_dir, os.path.join(scratch, "out"))
        watch.lap("cpack: zip and installer")
        check_zip(archive, programs)
        check_version(os.path.basename(setup), pe_resources(open(setup, "rb").read()))
        check_installer(setup, programs, reader_smoke, os.path.abspath(probe), scratch, watch)
    except (Failure, reader_smoke.Failure) as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
