"""UTF-8 documents in the viewer end to end: with --utf8 a file saved as UTF-8 shows the glyphs it
was written with. One case per run: utf8_e2e.py CASE TOOLS..."""

import os
import sys

from harness import Session, check, run_case
from scene_e2e import resting_by_hand, solid_top_line, start
from viewer_e2e import Tools


def case_utf8_option_shows_the_characters_as_glyphs(t):
    with Session(t) as s:
        # 80 full blocks written as UTF-8 (three bytes each): one solid bar only when decoded.
        document = os.path.join(s.directory, "utf8.nfo")
        with open(document, "wb") as f:
            f.write("\u2588".encode() * 80 + b"\n" + "caf\u00e9\n".encode())
        v = start(s, t, arguments=("--utf8", document))
        check("document lines 2" in s.trace(), "not read as two lines: %r" % s.trace()[:3])
        # Automatic scrolling off: a two-line document scrolled away would leave nothing to see.
        v.act("F2", 1, lambda: v.keys("F2"))
        # Space reveals at once: the decoding is looked at here, not the song's cue.
        v.act("space", 1, lambda: v.keys("space"))
        s.wait_view("the document at rest at the top", lambda view: resting_by_hand(view) and view.top == 0)
        v.wait_shows("one solid bar at the top", solid_top_line)
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


if __name__ == "__main__":
    sys.exit(run_case(globals(), sys.argv, Tools))
