"""Files dropped onto the viewer's window as a file manager drops them (XDND, from the shared
drop driver), judged by the screen: a file that opens replaces the document and glides in from
the bottom edge; one that does not leaves the document; before the reveal a dropped file is
simply the document then shown. One case per run: drop_e2e.py CASE x11probe show_box
zarvik-reader zarvik-reader-faults xdnd_drop.py"""

import os
import subprocess
import sys
import time

from harness import Failure, Session, check, run_case, wait_for
from scene_e2e import H, shape, solid_top_line, start, write_bar_document
from viewer_e2e import Tools as ViewerTools

# The drop driver needs Debian's python3-xlib, which the system's own interpreter has.
SYSTEM_PYTHON = "/usr/bin/python3"


class Tools(ViewerTools):
    def __init__(self, probe, show_box, viewer, faults, xdnd):
        super().__init__(probe, show_box, viewer, faults)
        self.xdnd = xdnd


def drop(s, v, path):
    """Drops `path` onto the window; True when the viewer answered that it took the drop."""
    result = subprocess.run([SYSTEM_PYTHON, s.tools.xdnd, v.window.id, path], env=s.env,
                            capture_output=True, text=True, timeout=60)
    return result.returncode == 0


def bar_row(shot):
    """The screen row of the bar document's 80 full blocks, or None: a bright run from x = 9 to
    488 with the backdrop on both sides."""
    for y in range(0, H):
        if all(shot.brightness(x, y) > 300 for x in range(9, 489, 4)) and shot.brightness(489, y) < 300:
            return y
    return None


def drop_folder(s):
    folder = os.path.join(s.directory, "drop folder with blanks")
    os.makedirs(folder, exist_ok=True)
    return folder


def expect_glide_from_bottom(v):
    """Watches the bar come in: first seen in the lower half, then higher, then at rest at the top."""
    rows = []

    def arrived():
        row = bar_row(v.shot())
        if row is not None:
            rows.append(row)
        return row is not None and row < 12
    wait_for("the dropped document at the top", arrived, timeout=30)
    # The glide covers the lower half in under half a second, a screenshot or two (fewer on a
    # slow machine): it is enough that the text was seen on its way up, well below its place.
    check(len(rows) >= 3 and rows[0] >= 48,
          "the dropped document did not come in from the bottom edge: rows %r" % rows)
    check(all(a >= b for a, b in zip(rows, rows[1:])), "the glide went back down: rows %r" % rows)
    return rows


def case_dropped_file_replaces_the_document_and_glides_in(t):
    with Session(t) as s:
        # The test build keeps the leak check: the built-in lines must never be freed, the
        # dropped file's lines once, at the end.
        v = start(s, t, binary=t.faults)
        v.wait_revealed()
        check(len(shape(v.shot(), 40, H)) > 2000, "the built-in document does not fill the screen")
        # Automatic scrolling off, so nothing but the glide moves the text.
        v.keys("F2")
        path = os.path.join(drop_folder(s), "my art.nfo")
        write_bar_document(path)
        check(drop(s, v, path), "the viewer did not take the drop")
        rows = expect_glide_from_bottom(v)
        wait_for("the dropped document at rest at the top", lambda: solid_top_line(v.shot()))
        # Two lines only: nothing of the built-in document is left below them.
        check(len(shape(v.shot(), 24, H)) < 20, "the old document still shows below the new one")
        check("drop shown" in s.trace(), "notes: %r" % s.trace())
        print("glided in over rows %d .. %d in %d screenshots" % (rows[0], rows[-1], len(rows)))
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


def case_unopenable_drop_leaves_the_document(t):
    with Session(t) as s:
        path = os.path.join(s.directory, "art.nfo")
        write_bar_document(path)
        v = start(s, t, arguments=(path,), binary=t.faults)
        wait_for("the file's bar at the top", lambda: solid_top_line(v.shot()))
        v.keys("F2")
        # On a busy machine the key may act a while after it is sent: compare with the text once
        # automatic scrolling has stopped it.
        before = shape(v.settled(), 0, 24)
        drop(s, v, drop_folder(s))
        drop(s, v, os.path.join(s.directory, "gone.nfo"))
        wait_for("both drops to be read", lambda: s.trace().count("drop not opened") == 2)
        # Where the glyphs of its two lines are, whatever colour their line has at the moment (the
        # ball may cross a few pixels).
        for _ in range(5):
            after = shape(v.shot(), 0, 24)
            check(len(before & after) >= 0.95 * max(len(before), len(after)),
                  "the document changed after drops that do not open")
            time.sleep(0.2)
        check("drop shown" not in s.trace(), "notes: %r" % s.trace())
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


def case_drop_before_the_reveal_becomes_the_document(t):
    with Session(t) as s:
        v = start(s, t)
        check(not v.revealed(v.shot()), "revealed before the drop could come first")
        path = os.path.join(s.directory, "art.nfo")
        write_bar_document(path)
        check(drop(s, v, path), "the viewer did not take the drop")
        check(not v.revealed(v.shot()), "the drop revealed the document before the song's cue")
        v.keys("F2")
        v.wait_revealed()
        expect_glide_from_bottom(v)
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


if __name__ == "__main__":
    sys.exit(run_case(globals(), sys.argv, Tools))
