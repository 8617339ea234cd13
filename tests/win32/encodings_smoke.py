"""Encodings, tab stops and Space in the Windows viewer under Wine: a UTF-8 or UTF-16 file shows the
glyphs it was written with and no option, --tabs moves text to the tab stop, and Space reveals the
document before the song's cue.

usage: encodings_smoke.py CASE zarvik-reader-faults.exe zarvik-reader.exe win32probe.exe"""

import os
import shutil
import sys
import time

from reader_smoke import WAIT, Failure, Session, check, end_with, harness, run_case, solid_bar_at_top, viewer_window
from reader_smoke import document_shown, plane_only, wait_for, watch_reveal

BAR = "\u2588" * 80 + "\r\n" + "caf\u00e9 \u266a\r\n"


class Tools:
    def __init__(self, faults, reader, probe):
        self.faults, self.reader, self.probe = (os.path.abspath(p) for p in (faults, reader, probe))
        bin_dir = os.path.dirname(self.reader)
        self.prefix = os.environ.get("WINEPREFIX") or os.path.join(os.path.dirname(bin_dir), "wine-prefix")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def bar_from_the_tab_stop(pixels):
    """72 full blocks after a tab at stops of 8: a bar from column 8 (x = 57) to x = 488."""
    def bright(x, y):
        return sum(pixels[y * 720 + x]) > 300
    return any(all(bright(x, y) for x in range(58, 489, 4)) and not bright(50, y) and not bright(489, y)
               for y in range(0, 12))


def last_view(trace):
    """The test build's latest note of the show ("view shown resting manual top 0 ..."), or None."""
    views = [line for line in harness.read_notes(trace) if line.startswith("view ")]
    return views[-1] if views else None


def automatic_scrolling_off(s, trace):
    """F2 until the viewer notes manual scrolling: a key sent while Wine is busy may not arrive, and
    the label automatic scrolling shows covers the top rows. A key still on its way is given ten
    seconds before the next is sent."""
    deadline = time.monotonic() + WAIT
    while True:
        s.key("F2")
        try:
            harness.wait_for("manual scrolling", lambda: " manual " in (last_view(trace) or ""), timeout=10, poll=0.1)
            return
        except Failure:
            check(time.monotonic() < deadline, "F2 does not turn automatic scrolling off: %s" % last_view(trace))


def case_documents_in_every_encoding_show_their_glyphs(t):
    with Session(t, sound=False) as s:
        documents = [
            ("UTF-8 without an option", BAR.encode(), (), solid_bar_at_top),
            ("UTF-16 LE with its mark", b"\xff\xfe" + BAR.encode("utf-16-le"), (), solid_bar_at_top),
            ("UTF-16 BE with its mark", b"\xfe\xff" + BAR.encode("utf-16-be"), (), solid_bar_at_top),
            ("--tabs 8", b"\t" + b"\xdb" * 72 + b"\r\n", ("--tabs", "8"), bar_from_the_tab_stop),
        ]
        for number, (what, data, options, shows) in enumerate(documents):
            path = os.path.join(s.directory, "art.nfo")
            with open(path, "wb") as f:
                f.write(data)
            trace = os.path.join(s.directory, "trace%d" % number)
            s.env["ZARVIK_TRACE"] = windows_path(trace)
            started = time.monotonic()
            s.start_viewer(*options, windows_path(path), program=t.faults)
            s.answer("<3", "&No")
            window = viewer_window(s)
            watch_reveal(s, window, space=True)
            # Automatic scrolling off, so a slow machine's glide is not cut short by its next second.
            automatic_scrolling_off(s, trace)
            try:
                wait_for(what + ": the bar at rest", lambda: shows(s.pixels(*window["origin"], 720, 480)))
            except Failure as failure:
                raise Failure("%s (the viewer notes: %s)" % (failure, last_view(trace)))
            end_with(s, "Escape")
            print("%-26s shown in %.1f s" % (what, time.monotonic() - started))
    shutil.rmtree(s.directory, ignore_errors=True)


def case_space_reveals_before_the_cue(t):
    with Session(t, sound=False) as s:
        trace = os.path.join(s.directory, "trace")
        s.env["ZARVIK_TRACE"] = windows_path(trace)
        s.start_viewer(program=t.faults)
        s.answer("<3", "&No")
        window = viewer_window(s)
        wait_for("the first frames", lambda: plane_only(s.pixels(*window["origin"], 720, 480)))
        s.key("space")

        note = wait_for("the reveal's note",
                        lambda: next((l for l in harness.read_notes(trace) if l.startswith("revealed at ")), None))
        check(int(note.split()[2].split(":")[0]) < 1, "%s: revealed by the cue (song position 1), not by Space" % note)
        wait_for("the document", lambda: document_shown(s.pixels(*window["origin"], 720, 480)))
        end_with(s, "Escape")
    shutil.rmtree(s.directory, ignore_errors=True)


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    return run_case(globals(), sys.argv, Tools)


if __name__ == "__main__":
    sys.exit(main())
