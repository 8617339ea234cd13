"""Both Windows programs under Wine, started with exact command lines (through win32probe, as
Explorer, a shortcut or a shell would), and files dropped onto the viewer's window as a file
manager drops them (XDND, which Wine turns into WM_DROPFILES).

usage: command_line_smoke.py CASE zarvik-reader-faults.exe zarvik-reader.exe win32probe.exe
       zarvik-xm.exe song.xm xdnd_drop.py"""

import os
import shutil
import subprocess
import sys
import time

from reader_smoke import Session, check, harness, run_case, wait_for, viewer_window, watch_reveal

# The drop driver needs Debian's python3-xlib, which the system's own interpreter has.
SYSTEM_PYTHON = "/usr/bin/python3"
BUILTIN_LINES = 125
W, H = 720, 480


class Tools:
    def __init__(self, faults, reader, probe, xm, song, xdnd):
        self.faults, self.reader, self.probe, self.xm, self.song = (
            os.path.abspath(p) for p in (faults, reader, probe, xm, song))
        self.xdnd = os.path.abspath(xdnd)
        bin_dir = os.path.dirname(self.reader)
        self.prefix = os.environ.get("WINEPREFIX") or os.path.join(os.path.dirname(bin_dir), "wine-prefix")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def launch(s, how, line, env=None):
    """Runs win32probe HOW with the command line given exactly (as hex of its UTF-8)."""
    output = subprocess.PIPE if how == "run" else subprocess.DEVNULL
    return subprocess.run(["wine", s.tools.probe, how, line.encode("utf-8").hex()], env=env or s.env,
                          stdin=subprocess.DEVNULL, stdout=output, stderr=output, timeout=120)


def make_files(s, name, lines):
    """A document of `lines` lines at directory/name (folders made on the way); its Windows path."""
    path = os.path.join(s.directory, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"".join(b"line %d\r\n" % i for i in range(lines)))
    return windows_path(path)


# Each case: the text after the program's name, and the document the viewer must show (its
# line count; the built-in document has 125). The folders are in the session's directory.
def viewer_cases(s):
    plain = make_files(s, "plain/art.nfo", 2)
    blanks = make_files(s, "with blanks/my art.nfo", 3)
    cyrillic = make_files(s, "\u041f\u0430\u043f\u043a\u0430/\u0444\u0430\u0439\u043b \u0430\u0440\u0442.nfo", 4)
    japanese = make_files(s, "\u30d5\u30a9\u30eb\u30c0/\u30d5\u30a1\u30a4\u30eb.nfo", 5)
    return [
        ("empty line", "", BUILTIN_LINES),
        ("unquoted, no blanks", " " + plain, 2),
        ("quoted, no blanks", ' "%s"' % plain, 2),
        ("quoted with blanks, nothing after (Explorer)", ' "%s"' % blanks, 3),
        ("quoted with blanks, a trailing blank", ' "%s" ' % blanks, 3),
        ("unquoted with blanks: the first argument is cut at the blank", " " + blanks, BUILTIN_LINES),
        ("two arguments: the first is the document", ' "%s" %s' % (blanks, plain), 3),
        ("Cyrillic folder and file, quoted", ' "%s"' % cyrillic, 4),
        ("Japanese folder and file, unquoted", " " + japanese, 5),
    ]


def case_viewer_command_lines(t):
    with Session(t, sound=False) as s:
        program = '"%s"' % windows_path(t.faults)
        failures = []
        for what, tail, lines in viewer_cases(s):
            trace = os.path.join(s.directory, "trace")
            if os.path.exists(trace):
                os.remove(trace)
            env = dict(s.env, ZARVIK_TRACE=windows_path(trace))
            started = time.monotonic()
            check(launch(s, "start", program + tail, env).returncode == 0, "%s: not started" % what)
            s.answer("<3", "&No")

            def noted():
                return [l for l in harness.read_notes(trace) if l.startswith("document lines ")]
            shown = int(wait_for("the document's note", noted)[0].split()[-1])
            if shown != lines:
                failures.append("%s: %d lines shown, not %d (command line %r)" % (what, shown, lines, tail))
            s.key("Escape")
            wait_for("the viewer to end", lambda: "exit" in harness.read_notes(trace))
            print("%-62s %3d lines  %.1f s" % (what, shown, time.monotonic() - started))
        check(not failures, "; ".join(failures))


def case_xm_command_lines(t):
    with Session(t, sound=False) as s:
        def song_at(name):
            path = os.path.join(s.directory, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            shutil.copyfile(t.song, path)
            return windows_path(path)
        plain = song_at("plain/song.xm")
        blanks = song_at("with blanks/my song.xm")
        cyrillic = song_at("\u041c\u0443\u0437\u044b\u043a\u0430/\u043f\u0435\u0441\u043d\u044f.xm")
        japanese = song_at("\u97f3\u697d/\u66f2 \u4e00.xm")
        wav = os.path.join(s.directory, "\u97f3\u697d", "\u51fa\u529b.wav")
        program = '"%s"' % windows_path(t.xm)
        title = launch(s, "run", program + " info " + plain).stdout.decode()
        check("title" in title, "zarvik-xm info says %r" % title)
        cases = [
            ("unquoted, no blanks", " info " + plain, 0, title),
            ("quoted with blanks, nothing after", ' info "%s"' % blanks, 0, title),
            ("quoted with blanks, a trailing blank", ' info "%s" ' % blanks, 0, title),
            ("unquoted with blanks: two arguments", " info " + blanks, 1, ""),
            ("Cyrillic folder and file", ' info "%s"' % cyrillic, 0, title),
            ("Japanese folder and file with a blank", ' info "%s"' % japanese, 0, title),
            ("empty line", "", 1, ""),
            ("render into a Japanese folder", ' render --seconds 1 "%s" "%s"' % (cyrillic, windows_path(wav)), 0, ""),
        ]
        failures = []
        for what, tail, status, out in cases:
            result = launch(s, "run", program + tail)
            said = result.stdout.decode(errors="replace")
            ok = result.returncode == status and (not out or said == out)
            print("%-45s status %d%s" % (what, result.returncode, "" if ok else "  FAILED: %r" % said))
            if not ok:
                failures.append(what)
        check(os.path.getsize(wav) == 44 + 48000 * 4, "the render into the Japanese folder wrote %d bytes"
              % (os.path.getsize(wav) if os.path.exists(wav) else -1))
        check(not failures, "failed: %s" % ", ".join(failures))


def case_unknown_option_shows_a_box_and_exits_2(t):
    with Session(t, sound=False) as s:
        line = '"%s" --bogus art.nfo' % windows_path(t.reader)
        run = subprocess.Popen(["wine", t.probe, "run", line.encode("utf-8").hex()], env=s.env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        box = wait_for("the usage box", lambda: s.probe("box", "zarvik-reader"))
        # The probe prints the box's text as it stands: its second line reads as a field "usage".
        said = (box.get("text", []), box.get("usage", []))
        check(said == (["zarvik-reader: unknown option '--bogus'"],
                       ["zarvik-reader [--fullscreen | --fullscreen=desktop | --window] [--mute] [--utf8 | --cp437] [--tabs N] [--scale N] [--] [FILE]"]), "the box says %r" % (said,))
        check(box.get("button") == ["OK"], "buttons %r" % box.get("button"))
        check(s.probe("window", "Zarvik Reader") is None, "a window opened")
        s.answer("zarvik-reader", "OK")
        run.wait(timeout=60)
        check(run.returncode == 2, "exit status %d" % run.returncode)


def bar_row(pixels):
    """The row of the bar document's 80 full blocks in the client area's pixels, or None."""
    bright = lambda x, y: sum(pixels[y * W + x]) > 300
    for y in range(H):
        if all(bright(x, y) for x in range(9, 489, 4)) and not bright(489, y):
            return y
    return None


def case_dropped_file_replaces_the_document(t):
    with Session(t) as s:
        trace = os.path.join(s.directory, "trace")
        s.env["ZARVIK_TRACE"] = windows_path(trace)
        # --window: no start-up question on Windows either.
        s.start_viewer("--window", program=t.faults)
        window = viewer_window(s)
        x, y = window["origin"]
        watch_reveal(s, window)
        s.key("F2")  # automatic scrolling off: only the glide moves the text
        folder = os.path.join(s.directory, "\u041f\u0430\u043f\u043a\u0430 with blanks")
        os.makedirs(folder)
        path = os.path.join(folder, "my art.nfo")
        with open(path, "wb") as f:
            f.write(b"\xdb" * 80 + b"\r\n" + b"a file of its own\r\n")
        target = wait_for("the window on X", lambda: subprocess.run(
            ["xdotool", "search", "--name", "^Zarvik Reader$"], env=s.env,
            capture_output=True, text=True).stdout.split())[0]
        # Wine answers the drop before the program has read it: judged by the viewer's notes, then
        # by what the screen shows.
        subprocess.run([SYSTEM_PYTHON, t.xdnd, target, path], env=s.env, capture_output=True, timeout=60)
        rows = wait_for("the dropped document to glide to rest", lambda: harness.glide_rows(harness.read_notes(trace)))
        check(rows[0] >= H // 2, "the dropped document did not come in from the bottom edge: rows %r" % rows)
        check(all(a >= b for a, b in zip(rows, rows[1:])), "the glide went back down: rows %r" % rows)
        wait_for("the dropped document at the top", lambda: (lambda row: row is not None and row < 12)(
            bar_row(s.pixels(x, y, W, H))))
        print("the dropped document glided in over %d frames from row %d to %d" % (len(rows), rows[0], rows[-1]))
        s.key("Escape")
        check(s.wait_for_exit() == 0, "exit code not 0")


if __name__ == "__main__":
    sys.exit(run_case(globals(), sys.argv, Tools))
