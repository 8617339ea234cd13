"""Encodings, tab stops and Space in the viewer end to end: a UTF-8 or UTF-16 file shows the glyphs
it was written with and no option, --cp437 shows its bytes, --tabs moves text to the tab stop,
and Space reveals the document before the song's cue. One case per run: encodings_e2e.py CASE TOOLS..."""

import os
import shutil
import sys

from harness import Session, check, run_case, wait_for
from scene_e2e import H, W, shape, start, solid_top_line
from viewer_e2e import Tools

BAR = "\u2588" * 80 + "\r\n" + "caf\u00e9 \u266a\r\n"


def write(s, name, data):
    path = os.path.join(s.directory, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def show_bar(t, data, arguments=()):
    """The file's first line, 80 full blocks however it is encoded, is one solid bar at rest."""
    with Session(t) as s:
        v = start(s, t, arguments=(*arguments, write(s, "art.nfo", data)))
        # Automatic scrolling off before the glide ends: a slow machine's glide may last into the
        # automatic second, which would carry the text off.
        v.act("F2", 1, lambda: v.keys("F2"))
        # Space reveals at once: what the file shows is looked at here, not the song's cue.
        v.act("space", 1, lambda: v.keys("space"))
        v.wait_revealed()
        v.wait_at_rest(solid_top_line)
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")
    shutil.rmtree(s.directory, ignore_errors=True)


def case_utf8_file_shows_its_glyphs_without_an_option(t):
    show_bar(t, BAR.encode())


def case_utf16_files_show_their_glyphs(t):
    show_bar(t, b"\xff\xfe" + BAR.encode("utf-16-le"))
    show_bar(t, b"\xfe\xff" + BAR.encode("utf-16-be"))


def lit_top_row(shot):
    """The x of each lit pixel on the first text row that holds any."""
    for y in range(0, 12):
        xs = [x for x in range(0, 500) if shot.brightness(x, y) > 300]
        if xs:
            return xs
    return []


def case_cp437_option_shows_the_bytes(t):
    # The same file with --cp437: each block is three glyphs (Γûê), no solid bar of 80 cells.
    with Session(t) as s:
        v = start(s, t, arguments=("--cp437", write(s, "art.nfo", BAR.encode())))
        # Automatic scrolling off before the glide ends: a slow machine's glide may last into the
        # automatic second, which would carry the text off.
        v.act("F2", 1, lambda: v.keys("F2"))
        # Space reveals at once: what the file shows is looked at here, not the song's cue.
        v.act("space", 1, lambda: v.keys("space"))
        v.wait_revealed()
        v.wait_at_rest(lambda shot: len(shape(shot, 0, 12)) > 10)
        check(not solid_top_line(v.settled()), "--cp437 still decodes the UTF-8 blocks")
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")
    shutil.rmtree(s.directory, ignore_errors=True)


def case_tabs_option_moves_text_to_the_stop(t):
    # A tab, then 72 blocks: with --tabs 8 the bar starts at column 8 (x = 8 + 48) and ends where
    # an 80-column line ends; a tab is otherwise one cell.
    with Session(t) as s:
        v = start(s, t, arguments=("--tabs", "8", write(s, "tabs.nfo", b"\t" + b"\xdb" * 72 + b"\r\n")))
        # Automatic scrolling off before the glide ends: a slow machine's glide may last into the
        # automatic second, which would carry the text off.
        v.act("F2", 1, lambda: v.keys("F2"))
        # Space reveals at once: what the file shows is looked at here, not the song's cue.
        v.act("space", 1, lambda: v.keys("space"))
        v.wait_revealed()

        def bar_from_the_stop():
            xs = lit_top_row(v.shot())
            return xs and 55 <= xs[0] <= 58 and 486 <= xs[-1] <= 490 and len(xs) > 400
        wait_for("the bar to rest at the tab stop", bar_from_the_stop)
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")
    shutil.rmtree(s.directory, ignore_errors=True)


def case_space_reveals_before_the_cue(t):
    with Session(t) as s:
        v = start(s, t, binary=t.faults)
        # Automatic scrolling off before the glide ends: a slow machine's glide may last into the
        # automatic second, which would carry the text off.
        v.act("F2", 1, lambda: v.keys("F2"))
        check(not v.revealed(v.shot()), "revealed at once")
        resting = v.shot().median(0, W, 0, H)
        before = len(s.views())
        v.keys("space")
        # The cue's flash: the whole frame whitens, then the document is there. Pictures until the
        # viewer's notes say the flash has run out: a busy machine draws it slower, not in part.
        peak = 0

        def flash_over():
            nonlocal peak
            peak = max(peak, v.shot().median(0, W, 0, H))
            flashes = [view.flash is not None for view in s.views()[before:]]
            return True in flashes and False in flashes[flashes.index(True):]
        wait_for("the flash to run out", flash_over, poll=0)
        check(peak > resting + 150, "Space shows no flash (%d, resting %d)" % (peak, resting))
        note = wait_for("the reveal's note", lambda: next((l for l in s.trace() if l.startswith("revealed at ")), None))
        position = int(note.split()[2].split(":")[0])
        check(position < 1, "%s: revealed by the cue (song position 1), not by Space" % note)
        v.wait_revealed()
        # The show runs on as after the cue: the document glides up to its resting place.
        v.wait_at_rest(lambda shot: len(shape(shot, 0, 24)) > 10)
        check(len([1 for l in s.trace() if l.startswith("revealed at ")]) == 1, "revealed twice")
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")
    shutil.rmtree(s.directory, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(run_case(globals(), sys.argv, Tools))
