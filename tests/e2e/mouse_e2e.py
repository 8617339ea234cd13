"""The mouse over the text: dragging selects cells, Ctrl+C and Ctrl+Insert put the selection on the
real X clipboard (read back as another program pastes), Escape clears it before it ends the
program, and a click opens the address under it with the opener found first on PATH (a fake that
records its arguments). One case per run: mouse_e2e.py CASE TOOLS... CLIPBOARD_PROBE"""

import os
import stat
import subprocess
import sys

from harness import Failure, Session, check, read_notes, run_case, wait_for
from scene_e2e import resting_by_hand, shape, start
from viewer_e2e import Tools

# Where the text view puts a cell, at rest after the opening glide (line 0's top just below y = 1).
LEFT, ADVANCE, LINE = 8, 6, 8


class MouseTools(Tools):
    def __init__(self, probe, show_box, viewer, faults, clipboard):
        super().__init__(probe, show_box, viewer, faults)
        self.clipboard = clipboard


def cell_point(line, column):
    return LEFT + ADVANCE * column + 3, 1 + LINE * line + 4


def pointer(s, window, *steps):
    """xdotool steps on the window: ("move", line, column), ("down",), ("up",)."""
    command = ["xdotool"]
    for step in steps:
        if step[0] == "move":
            x, y = cell_point(step[1], step[2])
            command += ["mousemove", "--window", window.id, str(x), str(y)]
        else:
            command += ["mouse" + step[0], "1"]
    subprocess.run(command, env=s.env, stderr=subprocess.DEVNULL, check=True)


# Where no band is: lit glyphs alone, when the line's colour is bright, cover up to about a third
# of the cells' pixels; the band lights the rest of them (more than 0.6).
NO_BAND = 0.45


def inverted(shot, line, first, last, top=1):
    """The share of the cells' pixels that are bright in every channel: the band inverts the
    dark backdrop behind the text into light grey, which no glyph colour on it comes near."""
    y0 = top + LINE * line + 1
    points = [(x, y) for y in range(y0, y0 + LINE - 2) for x in range(LEFT + ADVANCE * first, LEFT + ADVANCE * (last + 1))]
    return sum(1 for x, y in points if min(shot.at(x, y)) > 150) / len(points)


def clipboard(s, t):
    result = subprocess.run([t.clipboard, "2"], env=s.env, capture_output=True)
    return result.stdout.decode("utf-8") if result.returncode == 0 else None


def wait_clipboard(s, t, expected, what):
    last = []

    def holds():
        last[:] = [clipboard(s, t)]
        return last[0] == expected
    try:
        wait_for(what, holds, timeout=30)
    except Failure:
        raise Failure("%s: the clipboard holds %r, expected %r" % (what, last[0], expected))


LINES = [b"Hello from the reader \xc9\xcd\xbb \xb0\xb1\xb2 box", b"second line of text", b"", b"fourth \x82t\x82"]


def write_document(s, lines):
    path = os.path.join(s.directory, "art.nfo")
    with open(path, "wb") as file:
        file.write(b"".join(line + b"\r\n" for line in lines))
    return path


def at_rest(s, t, lines):
    v = start(s, t, arguments=(write_document(s, lines),), binary=t.faults)
    # Automatic scrolling off before the glide ends: on a busy machine the glide may last into an
    # automatic second, which would carry the text off where the cells are looked for.
    v.act("F2", 1, lambda: v.keys("F2"))
    # Space reveals at once: the mouse is looked at here, not the song's cue.
    v.act("space", 1, lambda: v.keys("space"))
    v.wait_revealed()
    s.wait_view("the document at rest", resting_by_hand)
    v.wait_at_rest(lambda shot: len(shape(shot, 0, 10)) > 10)
    return v


def case_drag_selects_and_copies_through_the_clipboard(t):
    with Session(t) as s:
        v = at_rest(s, t, LINES)
        before = v.shot()
        check(inverted(before, 0, 6, 30) < NO_BAND, "a band before any drag")
        # From "from" on line 0 to the end of "second" on line 1, dragged backwards.
        pointer(s, v.window, ("move", 1, 5), ("down",), ("move", 0, 20), ("move", 0, 6), ("up",))
        wait_for("the band over the selected cells",
                 lambda: inverted(v.shot(), 0, 6, 30) > 0.6 and inverted(v.shot(), 1, 0, 5) > 0.6)
        shot = v.shot()
        check(inverted(shot, 0, 0, 5) < NO_BAND, "the band starts before the pressed cell")
        check(inverted(shot, 1, 6, 18) < NO_BAND, "the band runs past the released cell")
        v.keys("ctrl+c")
        wait_clipboard(s, t, "from the reader \u2554\u2550\u2557 \u2591\u2592\u2593 box\nsecond", "Ctrl+C")

        # The scroll keys still act; the band stays on its cells as they move.
        v.keys("Down")
        # Line 1 now sits on the first row: its selected start is inverted, the rest not.
        wait_for("the text and band a line higher",
                 lambda: (lambda shot: inverted(shot, 1, 0, 5, top=1 - LINE) > 0.6 and
                          inverted(shot, 1, 6, 18, top=1 - LINE) < NO_BAND)(v.shot()))
        v.keys("Up")
        wait_for("the text back", lambda: inverted(v.shot(), 0, 6, 30) > 0.6)

        # Escape clears the selection and the program goes on; the next one ends it.
        v.keys("Escape")
        wait_for("the band to go", lambda: inverted(v.shot(), 0, 6, 30) < NO_BAND)
        check(s.viewer.poll() is None, "Escape with a selection ended the program")
        # A new selection, copied with Ctrl+Insert this time.
        pointer(s, v.window, ("move", 3, 0), ("down",), ("move", 3, 11), ("up",))
        wait_for("the new band", lambda: inverted(v.shot(), 3, 0, 4) > 0.6)
        v.keys("ctrl+Insert")
        wait_clipboard(s, t, "fourth \u00e9t\u00e9", "Ctrl+Insert")
        # A click without a drag clears it too.
        pointer(s, v.window, ("move", 1, 3), ("down",), ("up",))
        wait_for("the band to go after a click", lambda: inverted(v.shot(), 3, 0, 4) < NO_BAND)
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


def case_select_all_copies_the_whole_document(t):
    with Session(t) as s:
        v = at_rest(s, t, LINES)
        v.keys("ctrl+a")
        wait_for("every line inverted", lambda: all(inverted(v.shot(), j, 0, 5) > 0.6 for j in (0, 1, 3)))
        v.keys("ctrl+c")
        whole = "\n".join(line.decode("cp437") for line in LINES)
        wait_clipboard(s, t, whole, "Ctrl+A, Ctrl+C")
        v.keys("Escape")
        wait_for("the band to go", lambda: inverted(v.shot(), 0, 0, 5) < NO_BAND)
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


LINKED = [b"web: https://example.org/a?b=1&c=2 ends", b"bare www.example.com/x, then", b"mail me@example.com.",
          b"a shell's $(touch pwned) 'quote' is text"]
OPENED = ["1:https://example.org/a?b=1&c=2", "1:https://www.example.com/x", "1:mailto:me@example.com"]


def fake_opener(s):
    """An xdg-open first on PATH that appends its argument count and first argument to a log."""
    folder = os.path.join(s.directory, "bin")
    os.mkdir(folder)
    log = os.path.join(s.directory, "opened")
    script = os.path.join(folder, "xdg-open")
    with open(script, "w") as file:
        file.write('#!/bin/sh\nprintf "%%s:%%s\\n" "$#" "$1" >> "%s"\n' % log)
    os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR)
    s.env["PATH"] = folder + os.pathsep + s.env.get("PATH", "")
    return log


def case_click_opens_the_address_under_it(t):
    with Session(t) as s:
        log = fake_opener(s)
        v = at_rest(s, t, LINKED)
        # Over an address the pointer turns to a hand; off it, back to the arrow.
        pointer(s, v.window, ("move", 0, 10))
        s.wait_trace("pointer hand")
        pointer(s, v.window, ("move", 3, 12))
        s.wait_trace("pointer arrow")
        pointer(s, v.window, ("move", 0, 10), ("down",), ("up",))
        wait_for("the web address opened", lambda: read_notes(log) == OPENED[:1])
        # A drag across an address selects it and opens nothing; the next click opens its own.
        pointer(s, v.window, ("move", 1, 6), ("down",), ("move", 1, 15), ("up",))
        wait_for("the band over the dragged address", lambda: inverted(v.shot(), 1, 6, 15) > 0.6)
        pointer(s, v.window, ("move", 1, 20), ("down",), ("up",))
        wait_for("the bare address opened as https", lambda: read_notes(log) == OPENED[:2])
        pointer(s, v.window, ("move", 2, 8), ("down",), ("up",))
        wait_for("the mail address opened", lambda: read_notes(log) == OPENED)
        # Text that is no address opens nothing: a click there, then one on the first address again.
        pointer(s, v.window, ("move", 3, 14), ("down",), ("up",), ("move", 0, 6), ("down",), ("up",))
        wait_for("the web address opened again", lambda: len(read_notes(log)) == 4)
        check(read_notes(log) == OPENED + OPENED[:1], "opened %r" % read_notes(log))
        check(not os.path.exists(os.path.join(s.directory, "pwned")), "a shell ran")
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


if __name__ == "__main__":
    sys.exit(run_case(globals(), sys.argv, MouseTools))
