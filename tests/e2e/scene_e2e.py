"""The reader's show end to end: the real viewer in a real window with a real-time audio device
(SDL's dummy driver), looked at through screenshots. One case per run: scene_e2e.py CASE TOOLS..."""

import os
import sys
import time

from harness import Failure, Session, check, run_case, wait_for
from viewer_e2e import QUESTION, VSYNC_WARNING, Tools, answer_question, main_window

W, H = 720, 480
TEXT_LEFT, TEXT_RIGHT = 8, 490  # an 80-column line at the 6-pixel advance


class Shot:
    def __init__(self, path):
        with open(path, "rb") as file:
            data = file.read()
        # P6, width, height, 255, then the pixels.
        parts = data.split(b"\n", 3)
        self.width, self.height = (int(v) for v in parts[1].split())
        self.pixels = parts[3]

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]

    def brightness(self, x, y):
        return sum(self.at(x, y))

    def brightest(self, x0, x1, y0, y1, step=3):
        return max(self.brightness(x, y) for y in range(y0, y1, step) for x in range(x0, x1, step))

    def median(self, x0, x1, y0, y1, step=3):
        values = sorted(self.brightness(x, y) for y in range(y0, y1, step) for x in range(x0, x1, step))
        return values[len(values) // 2]

    def lit(self, x0, x1, y0, y1, threshold=300):
        """Pixels much brighter than the darkened backdrop behind the text."""
        return {(x, y) for y in range(y0, y1) for x in range(x0, x1) if self.brightness(x, y) > threshold}


class Viewer:
    def __init__(self, s, window):
        self.s, self.window, self.count = s, window, 0

    def shot(self):
        self.count += 1
        path = os.path.join(self.s.directory, "shot%03d.ppm" % self.count)
        if self.s.probe("ppm", self.window.id, path) is None:
            raise Failure("no screenshot of the window")
        return Shot(path)

    def keys(self, *names):
        self.s.focus(self.window)
        self.s.keys(*names)

    def revealed(self, shot):
        # Revealed: the ribbons darken most of the left of the screen (to an eighth of the plane's
        # darker shade, 136), and text lights up on them.
        return shot.median(20, 480, 150, 400) < 80 and len(shot.lit(TEXT_LEFT, TEXT_RIGHT, 0, H, 400)) > 200

    def wait_revealed(self):
        def shown():
            shot = self.shot()
            return shot if self.revealed(shot) else None
        return wait_for("the document to be revealed", shown)

    def wait_label(self, shown, message):
        try:
            wait_for("the label", lambda: (label_white(self.shot()) > 200) == shown, timeout=20)
        except Failure:
            raise Failure(message)

    def settled(self):
        """A picture of the text once it has stopped moving."""
        def still():
            a = self.shot()
            time.sleep(0.2)
            b = self.shot()
            return b if shape(a) == shape(b) else None
        return wait_for("the text to stand still", still)

    def wait_moved(self, before, dy, what):
        """Waits until the text stands moved by dy rows from `before`; returns that picture."""
        try:
            return wait_for(what, lambda: (lambda shot: shot if moved_by(before, shot, dy) else None)(self.settled()),
                            timeout=20)
        except Failure:
            raise Failure("%s: the text did not move by %d rows" % (what, dy))

    def wait_at_rest(self, top_row_lit):
        """Until the opening glide has brought line 0 to the top of the screen and it stays."""
        def resting():
            a = self.shot()
            time.sleep(0.3)
            b = self.shot()
            return top_row_lit(b) and shape(a) == shape(b)
        wait_for("the document to come to rest", resting)


def moved_by(before, after, dy):
    """Whether the text's lit pixels moved by dy rows (inside a band both pictures cover)."""
    y0, y1 = 100, 380
    a = {(x, y) for x, y in shifted(shape(before), dy) if y0 <= y < y1}
    b = {(x, y) for x, y in shape(after) if y0 <= y < y1}
    return bool(a) and len(a & b) >= 0.9 * max(len(a), len(b))


def shape(shot, y0=0, y1=H):
    """Where the text is: every glyph pixel is brighter than the backdrop under all three
    ribbons (an eighth of the plane, at most 44), whatever colour its line has at the moment."""
    return shot.lit(TEXT_LEFT, 440, y0, y1, threshold=90)


def shifted(points, dy):
    return {(x, y + dy) for x, y in points}


def label_white(shot):
    # The AUTO SCROLL label, centred at 0.35 of the width near the bottom edge.
    x = int(0.35 * W)
    return sum(1 for y in range(H - 80, H) for xx in range(x - 57, x + 57) if min(shot.at(xx, y)) > 200)


def start(s, t, arguments=(), binary=None):
    """The product viewer (or `binary`), answered No and past its vsync warning, as a user would."""
    question = s.reference_box(*QUESTION)
    vsync = s.reference_box(*VSYNC_WARNING)
    s.start_viewer(binary or t.viewer, arguments=arguments)
    answer_question(s, question, "Escape")
    window = main_window(s)
    box = s.wait_box("Warning")
    s.expect_box_shows(box, vsync)
    s.answer(box, "Return")
    viewer = Viewer(s, window)
    # The first frames replace whatever the window showed while the boxes were up.
    wait_for("the first frames", lambda: viewer.shot().median(0, W, 0, H) > 120)
    return viewer


def case_plane_then_cue_reveals_the_document(t):
    with Session(t) as s:
        v = start(s, t)
        first = v.shot()
        # Before the song's cue (about 8 s in) only the plane shows: no dark band, no text.
        check(not v.revealed(first), "revealed at once")
        check(first.median(20, 480, 150, 400) > 120, "the left of the screen is dark before the cue")
        later = v.shot()
        check(later.pixels != first.pixels, "the plane does not sway")
        shot = v.wait_revealed()
        check(len(shape(shot)) > 2000, "little text after the reveal")
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


def case_keys_scroll_and_toggle(t):
    with Session(t) as s:
        v = start(s, t)
        check(label_white(v.wait_revealed()) > 200, "no AUTO SCROLL label while automatic scrolling is on")
        # F2 at once, before the first automatic second can carry the text on.
        v.keys("F2")
        v.wait_at_rest(lambda shot: len(shape(shot, 0, 24)) > 10)
        v.wait_label(False, "F2 leaves the label")
        v.keys("F2")
        v.wait_label(True, "F2 does not bring the label back")

        # A scroll key also switches automatic scrolling off, and the label goes.
        v.keys("Down")
        v.wait_label(False, "the label stays after a scroll key")
        a = v.settled()
        v.keys("Down", "Down", "Down")
        b = v.wait_moved(a, -24, "three Down presses")
        v.keys("Next")
        c = v.wait_moved(b, -80, "Page Down")
        s.wheel(v.window, 4)  # away from the user: up a line
        d = v.wait_moved(c, 8, "the wheel turned away")
        s.wheel(v.window, 5)
        s.wheel(v.window, 5)
        v.wait_moved(d, -16, "the wheel turned towards the user")

        # F1 whitens the whole frame for about half a second.
        resting = v.shot().median(0, W, 0, H)
        v.keys("F1")
        peak = max(v.shot().median(0, W, 0, H) for _ in range(6))
        check(peak > resting + 150, "F1 shows no flash (%d, resting %d)" % (peak, resting))
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


def solid_top_line(shot):
    # A line of 80 full blocks: one bar from x = 9 to 488 on the screen's first text row.
    y = next((y for y in range(0, 12) if all(shot.brightness(x, y) > 300 for x in range(9, 489, 4))), None)
    return y is not None and shot.brightness(489, y) < 300 and shot.brightness(8, y) < 300


def write_bar_document(path):
    with open(path, "wb") as file:
        file.write(b"\xdb" * 80 + b"\r\n" + b"a file of its own\r\n")


def case_file_on_the_command_line_is_shown(t):
    with Session(t) as s:
        path = os.path.join(s.directory, "art.nfo")
        write_bar_document(path)
        v = start(s, t, arguments=(path,))
        wait_for("the file's bar at the top", lambda: solid_top_line(v.shot()))
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


def case_readme_in_the_working_directory_is_shown(t):
    with Session(t) as s:
        write_bar_document(os.path.join(s.directory, "readme.nfo"))
        v = start(s, t)
        wait_for("readme.nfo's bar at the top", lambda: solid_top_line(v.shot()))
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


if __name__ == "__main__":
    sys.exit(run_case(globals(), sys.argv, Tools))
