"""Files dropped onto the viewer's window as a file manager drops them (XDND, from the shared
drop driver), judged by the screen: a file that opens replaces the document and glides in from
the bottom edge; one that does not leaves the document; before the reveal a dropped file is
simply the document then shown. One case per run: drop_e2e.py CASE x11probe show_box
zarvik-reader zarvik-reader-faults xdnd_drop.py"""

import os
import subprocess
import sys

from harness import Session, check, glide_rows, run_case, wait_for
from scene_e2e import H, resting_by_hand, shape, solid_top_line, start, write_bar_document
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


def read_drop(s, mark):
    """Waits until the viewer has read the drop made after `mark` (a length of the notes);
    returns the notes from its outcome on and the show as the update that read it left it."""
    def read():
        notes = s.trace()[mark:]
        at = next((i for i, line in enumerate(notes) if line in ("drop shown", "drop not opened")), None)
        # The next update begins with a "frame" note: what stands noted before it is the state.
        following = None if at is None else next((i for i in range(at, len(notes)) if notes[i] == "frame"), None)
        if following is None:
            return None
        return notes[at:], s.views(s.trace()[:mark + following])[-1]
    return wait_for("the drop to be read", read)


def drop_folder(s):
    folder = os.path.join(s.directory, "drop folder with blanks")
    os.makedirs(folder, exist_ok=True)
    return folder


def expect_glide_from_bottom(s, mark):
    """The dropped document comes in from the bottom edge, climbs without going back, and comes
    to rest at the top; then the screen shows its bar there and nothing of another document."""
    rows = wait_for("the dropped document to glide to rest", lambda: glide_rows(s.trace()[mark:]))
    check(rows[0] >= H // 2, "the dropped document did not come in from the bottom edge: rows %r" % rows)
    check(all(a >= b for a, b in zip(rows, rows[1:])), "the glide went back down: rows %r" % rows)
    check(rows[-1] == 0, "the glide ended on row %d, not at the top" % rows[-1])
    return rows


def expect_only_the_bar(v):
    """Two lines only: the bar at the top and nothing of the built-in document below them."""
    v.wait_shows("the dropped document alone at the top",
                 lambda shot: solid_top_line(shot) and len(shape(shot, 24, H)) < 20)


def case_dropped_file_replaces_the_document_and_glides_in(t):
    with Session(t) as s:
        # The test build keeps the leak check: the built-in lines must never be freed, the
        # dropped file's lines once, at the end.
        v = start(s, t, binary=t.faults)
        # Automatic scrolling off, so nothing but the glide moves the text.
        v.act("F2", 1, lambda: v.keys("F2"))
        s.wait_view("the built-in document at rest", resting_by_hand)
        v.wait_shows("the built-in document over the screen", lambda shot: len(shape(shot, 40, H)) > 2000)
        path = os.path.join(drop_folder(s), "my art.nfo")
        write_bar_document(path)
        mark = len(s.trace())
        check(drop(s, v, path), "the viewer did not take the drop")
        notes, _ = read_drop(s, mark)
        check(notes[:2] == ["drop shown", "document lines 2"], "notes: %r" % notes)
        rows = expect_glide_from_bottom(s, mark)
        expect_only_the_bar(v)
        print("glided in over rows %d .. %d in %d frames" % (rows[0], rows[-1], len(rows)))
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


def case_unopenable_drop_leaves_the_document(t):
    with Session(t) as s:
        path = os.path.join(s.directory, "art.nfo")
        write_bar_document(path)
        v = start(s, t, arguments=(path,), binary=t.faults)
        v.act("F2", 1, lambda: v.keys("F2"))
        at_rest = s.wait_view("the file at rest", resting_by_hand)
        before = shape(v.wait_shows("the file's bar at the top", solid_top_line), 0, 24)
        mark = len(s.trace())
        drop(s, v, drop_folder(s))
        drop(s, v, os.path.join(s.directory, "gone.nfo"))
        wait_for("both drops to be read", lambda: s.trace()[mark:].count("drop not opened") == 2)
        # The notes of every frame since: the same document, standing where it stood.
        after = s.trace()[mark:]
        check("drop shown" not in after and not any(line.startswith("document lines") for line in after),
              "notes: %r" % after)
        check(all(view == at_rest for view in s.views(after)), "the text moved: %r" % s.views(after))
        # Where the glyphs of its two lines are, whatever colour their line has at the moment (the
        # ball may cross a few pixels), in two pictures in a row.
        v.wait_shows("the document as it was",
                     lambda shot: len(before & shape(shot, 0, 24)) >= 0.95 * max(len(before), len(shape(shot, 0, 24))))
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


def case_drop_before_the_reveal_becomes_the_document(t):
    with Session(t) as s:
        v = start(s, t)
        check(not s.view().shown, "revealed before the drop could come first")
        path = os.path.join(s.directory, "art.nfo")
        write_bar_document(path)
        mark = len(s.trace())
        check(drop(s, v, path), "the viewer did not take the drop")
        notes, taken = read_drop(s, mark)
        check(notes[:2] == ["drop shown", "document lines 2"], "notes: %r" % notes)
        check(not taken.shown, "the drop revealed the document before the song's cue: %r" % (taken,))
        v.act("F2", 1, lambda: v.keys("F2"))
        expect_glide_from_bottom(s, mark)
        expect_only_the_bar(v)
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


if __name__ == "__main__":
    sys.exit(run_case(globals(), sys.argv, Tools))
