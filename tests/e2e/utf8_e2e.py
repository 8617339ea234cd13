"""UTF-8 documents in the viewer end to end: with --utf8 a file saved as UTF-8 shows the glyphs it
was written with. One case per run: utf8_e2e.py CASE TOOLS..."""

import os
import shutil
import sys

from harness import Session, check, run_case
from scene_e2e import start, solid_top_line
from viewer_e2e import Tools


def case_utf8_option_shows_the_characters_as_glyphs(t):
    with Session(t) as s:
        # 80 full blocks written as UTF-8 (three bytes each): one solid bar only when decoded.
        document = os.path.join(s.directory, "utf8.nfo")
        with open(document, "wb") as f:
            f.write("\u2588".encode() * 80 + b"\n" + "caf\u00e9\n".encode())
        v = start(s, t, arguments=("--utf8", document))
        v.wait_revealed()
        v.wait_at_rest(solid_top_line)
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")
    shutil.rmtree(s.directory, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(run_case(globals(), sys.argv, Tools))
