"""The Windows viewer's mouse under Wine: a drag selects, Ctrl+C puts the text on the clipboard as
CF_UNICODETEXT with CRLF line ends (read back by a Windows program), Escape first clears the
selection, the pointer changes over an address, and a click opens a web or mail address with the
shell, which reaches the opener found first on PATH (a fake recording its arguments). F11 and
--fullscreen=desktop lay a borderless popup over the whole screen, the picture at the largest
whole scale centred on black, and F11 gives the window back.

usage: mouse_smoke.py CASE zarvik-reader.exe win32probe.exe zarvik-xm.exe song.xm clipprobe.exe"""

import os
import stat
import subprocess
import sys

from reader_smoke import (FULLSCREEN_STYLE, WAIT, WS_VISIBLE, Session, Tools, check, expect_windowed, run_case,
                          viewer_window, wait_for, watch_reveal)
from harness import wait_agreed  # reader_smoke finds it
from mouse_e2e import NO_BAND  # the same glyphs and band as on Linux

LEFT, ADVANCE, LINE = 8, 6, 8
LINES = [b"Hello from the reader \xc9\xcd\xbb \xb0\xb1\xb2 box", b"second line of text",
         b"web: https://example.org/a?b=1&c=2 ends", b"bare www.example.com/x, then", b"mail me@example.com."]


class MouseTools(Tools):
    def __init__(self, reader, probe, xm, song, clipboard):
        super().__init__(reader, probe, xm, song)
        self.clipboard = os.path.abspath(clipboard)


def start(s, t):
    path = os.path.join(s.directory, "art.nfo")
    with open(path, "wb") as f:
        f.write(b"".join(line + b"\r\n" for line in LINES))
    s.start_viewer(path)
    s.answer("<3", "&No")
    window = viewer_window(s)
    watch_reveal(s, window)
    s.key("F2")
    x, y = window["origin"]
    # At rest: line 0's glyphs lit on the first rows and standing still (their colours drift);
    # only the text's columns, left of the arrows.
    def lit():
        return [sum(p) > 300 for p in s.pixels(x + 8, y, 460, 16)]

    def resting():
        a = lit()
        return sum(a[:460 * 9]) > 40 and a == lit()
    wait_for("the document at rest", resting)
    return window


def pointer(s, window, *steps):
    x0, y0 = window["origin"]
    command = ["xdotool"]
    for step in steps:
        if step[0] == "move":
            command += ["mousemove", str(x0 + LEFT + ADVANCE * step[2] + 3), str(y0 + 1 + LINE * step[1] + 4)]
        else:
            command += ["mouse" + step[0], "1"]
    subprocess.run(command, env=s.env, stderr=subprocess.DEVNULL, check=True)


def inverted(s, window, line, first, last):
    x0, y0 = window["origin"]
    pixels = s.pixels(x0 + LEFT + ADVANCE * first, y0 + 2 + LINE * line, ADVANCE * (last - first + 1), LINE - 2)
    return sum(1 for p in pixels if min(p) > 150) / len(pixels)


def clipboard(s, t):
    result = subprocess.run(["wine", t.clipboard], env=s.env, stdin=subprocess.DEVNULL, capture_output=True)
    return result.stdout.decode("utf-8") if result.returncode == 0 else None


def case_drag_copies_as_unicode_text(t):
    with Session(t, sound=False) as s:
        window = start(s, t)
        # One step a command, as a hand drags: a loaded Wine may merge steps sent at once.
        for step in (("move", 0, 6), ("down",), ("move", 0, 20), ("move", 1, 5), ("up",)):
            pointer(s, window, step)
        wait_for("the band", lambda: inverted(s, window, 0, 6, 30) > 0.6 and inverted(s, window, 1, 0, 5) > 0.6)
        s.key("ctrl+c")
        expected = "from the reader \u2554\u2550\u2557 \u2591\u2592\u2593 box\r\nsecond"
        wait_for("the clipboard to hold the selection", lambda: clipboard(s, t) == expected)
        s.key("Escape")
        wait_for("the band to go", lambda: inverted(s, window, 0, 6, 30) < NO_BAND)
        check(s.viewer.poll() is None, "Escape with a selection ended the program")
        s.key("Escape")
        check(s.wait_for_exit() == 0, "exit code not 0")


def case_click_opens_through_the_shell(t):
    with Session(t, sound=False) as s:
        log = os.path.join(s.directory, "opened")
        folder = os.path.join(s.directory, "bin")
        os.mkdir(folder)
        # The shell hands web addresses to the desktop's opener, mail addresses to its mailer.
        for name in ("xdg-open", "xdg-email"):
            script = os.path.join(folder, name)
            with open(script, "w") as f:
                f.write('#!/bin/sh\nprintf "%%s:%%s\\n" "$#" "$1" >> "%s"\n' % log)
            os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR)
        s.env["PATH"] = folder + os.pathsep + s.env.get("PATH", "")
        # Wine tries the mailers of its own list first (/usr/bin/open here): the desktop's one only.
        mailers = ["HKCU\\Software\\Wine\\WineBrowser", "/v", "Mailers"]
        subprocess.run(["wine", "reg", "add", *mailers, "/d", "xdg-email", "/f"], env=s.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        window = start(s, t)

        def opened():
            try:
                with open(log) as f:
                    return f.read().splitlines()
            except FileNotFoundError:
                return []
        # Over an address the pointer changes (to the hand), and back over text it is the one it was.
        def cursor():
            return (s.probe("cursor") or {}).get("cursor", [None])[0]
        pointer(s, window, ("move", 1, 3))
        over_text = wait_for("the pointer over text", cursor)
        # As a hand does: the pointer comes to rest on the address, then clicks.
        pointer(s, window, ("move", 2, 10))
        wait_for("another pointer over the address", lambda: cursor() not in (None, over_text))
        pointer(s, window, ("move", 1, 3))
        wait_for("the first pointer back over text", lambda: cursor() == over_text)
        pointer(s, window, ("move", 2, 10))
        wait_for("the pointer over the address again", lambda: cursor() not in (None, over_text))
        pointer(s, window, ("down",), ("up",))
        wait_for("the web address opened", lambda: opened() == ["1:https://example.org/a?b=1&c=2"])
        pointer(s, window, ("move", 3, 8))
        pointer(s, window, ("down",), ("up",))
        wait_for("the bare address opened", lambda: len(opened()) == 2)
        check(opened()[1] == "1:https://www.example.com/x", "opened %r" % opened())
        # A mail address goes to the shell as a mailto address.
        pointer(s, window, ("move", 4, 8))
        pointer(s, window, ("down",), ("up",))
        wait_for("the mail address opened", lambda: len(opened()) == 3)
        check(opened()[2] == "1:mailto:me@example.com", "opened %r" % opened())
        s.key("Escape")
        check(s.wait_for_exit() == 0, "exit code not 0")
        subprocess.run(["wine", "reg", "delete", *mailers, "/f"], env=s.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def case_scale_two_window_draws_sharp_pixels(t):
    with Session(t, 2000, 1400, sound=False) as s:
        path = os.path.join(s.directory, "art.nfo")
        with open(path, "wb") as f:
            f.write(b"".join(line + b"\r\n" for line in LINES))
        s.start_viewer("--window", "--scale", "2", path)
        window = viewer_window(s)
        check(window["client"] == [1440, 960], "client area %r" % window["client"])
        x, y = window["origin"]

        def sharp(pixels):
            # Revealed (dark ribbons, text) and every pixel one of 2 x 2 equal ones.
            rows = [pixels[r * 1440:(r + 1) * 1440] for r in range(960)]
            dark = sum(1 for p in pixels[::7] if sum(p) < 60) / len(pixels[::7])
            return dark > 0.25 and len(set(pixels)) > 200 and all(rows[r][c] == rows[r][c + 1] == rows[r + 1][c] == rows[r + 1][c + 1]
                                       for r in range(0, 960, 2) for c in range(0, 1440, 2))
        wait_for("the document drawn in 2 x 2 squares", lambda: sharp(s.pixels(x, y, 1440, 960)))
        s.key("ctrl+minus")
        wait_for("the window at 720 x 480", lambda: viewer_window(s)["client"] == [720, 480])
        s.key("Escape")
        check(s.wait_for_exit() == 0, "exit code not 0")


def sharp_document(pixels, width, height, scale):
    """Revealed (dark ribbons, text) and every pixel one of scale x scale equal ones."""
    rows = [pixels[r * width:(r + 1) * width] for r in range(height)]
    dark = sum(1 for p in pixels[::7] if sum(p) < 60) / len(pixels[::7])
    return dark > 0.25 and len(set(pixels)) > 200 and all(
        rows[r + dy][c + dx] == rows[r][c] for r in range(0, height, scale) for c in range(0, width, scale)
        for dy in range(scale) for dx in range(scale))


def case_desktop_full_screen_covers_the_screen_at_scale_two(t):
    # 1600 x 1000: the picture at scale 2 (1440 x 960), 80 columns of black at each side and 20
    # rows above and below.
    with Session(t, 1600, 1000, sound=False) as s:
        path = os.path.join(s.directory, "art.nfo")
        with open(path, "wb") as f:
            f.write(b"".join(line + b"\r\n" for line in LINES))
        s.start_viewer("--fullscreen=desktop", path)

        def covering():
            window = viewer_window(s)
            return window if window["outer"] == [0, 0, 1600, 1000] and window["client"] == [1600, 1000] else None

        def whole_screen():
            window = wait_for("the window over the whole screen", covering)
            check(window["style"] & ~WS_VISIBLE == FULLSCREEN_STYLE, "style 0x%08X" % window["style"])
            # Black around the picture, two shots in a row that agree (one may catch a frame half drawn).
            wait_agreed(
                "the document in 2 x 2 squares centred on black",
                lambda shot: sharp_document(shot[0], 1440, 960, 2) and all(sum(p) == 0 for p in shot[1]),
                lambda: (s.pixels(80, 20, 1440, 960), s.pixels(0, 0, 1600, 20) + s.pixels(0, 20, 80, 960) +
                         s.pixels(1520, 20, 80, 960) + s.pixels(0, 980, 1600, 20)),
                WAIT)
        whole_screen()
        # F11: the window a plain start has, its frame and size back.
        s.key("F11")
        expect_windowed(wait_for("the 720 x 480 window", lambda: (lambda w: w if w["client"] == [720, 480] else None)(
            viewer_window(s))))
        s.key("F11")
        whole_screen()
        s.key("Escape")
        check(s.wait_for_exit() == 0, "exit code not 0")


if __name__ == "__main__":
    sys.exit(run_case(globals(), sys.argv, MouseTools))
