"""The reader's show end to end: the real viewer in a real window with a real-time audio device
(SDL's dummy driver), looked at through screenshots. One case per run: scene_e2e.py CASE TOOLS..."""

import os
import sys
import time

from harness import Failure, Session, check, run_case, wait_agreed, wait_for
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
        path = os.path.join(self.s.directory, "shot%04d.ppm" % self.count)
        if self.s.probe("ppm", self.window.id, path) is None:
            raise Failure("no screenshot of the window")
        # The latest ones are evidence enough when a case fails; all of them would fill the disk.
        try:
            os.remove(os.path.join(self.s.directory, "shot%04d.ppm" % (self.count - KEPT_SHOTS)))
        except FileNotFoundError:
            pass
        return Shot(path)

    def keys(self, *names):
        self.s.focus(self.window)
        self.s.keys(*names)

    def act(self, what, count, send):
        """Sends input that reaches the scene as `count` key notes (a wheel turn is an Up or a
        Down) and returns the show as the update that handled the last of them left it."""
        before = len(key_notes(self.s.trace()))
        send()

        def handled():
            trace = self.s.trace()
            keys = [i for i, line in enumerate(trace) if line.startswith("key ")]
            if len(keys) < before + count:
                return None
            # The next update begins with a "frame" note: what stands noted before it is the state.
            last = keys[before + count - 1]
            following = next((i for i in range(last, len(trace)) if trace[i] == "frame"), None)
            if following is None:
                return None
            views = self.s.views(trace[:following])
            return views[-1] if views else None
        return wait_for(what + " to reach the scene", handled)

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
            wait_agreed("the label", lambda shot: (label_white(shot) > 200) == shown, self.shot)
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
            return wait_for(what, lambda: (lambda shot: shot if moved_by(before, shot, dy) else None)(self.settled()))
        except Failure:
            raise Failure("%s: the text did not move by %d rows" % (what, dy))

    def wait_at_rest(self, top_row_lit):
        """Until the opening glide has brought line 0 to the top of the screen and it stays:
        for the product, which writes no notes, two pictures in a row that agree."""
        def resting():
            a = self.shot()
            time.sleep(0.3)
            b = self.shot()
            return top_row_lit(b) and shape(a) == shape(b)
        wait_for("the document to come to rest", resting)

    def wait_shows(self, what, judge):
        """Two pictures in a row that `judge` finds true: the test build's notes say the text
        stands still, and the pictures must agree with them."""
        return wait_agreed(what, judge, self.shot)


# Screenshots a case keeps for its evidence (a megabyte each).
KEPT_SHOTS = 40


def key_notes(trace):
    return [line for line in trace if line.startswith("key ")]


def resting_by_hand(view):
    return view.shown and not view.gliding and not view.auto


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
    """The test build of the viewer (or `binary`), answered No and past its vsync warning, as a
    user would."""
    question = s.reference_box(*QUESTION)
    vsync = s.reference_box(*VSYNC_WARNING)
    s.start_viewer(binary or t.faults, arguments=arguments)
    answer_question(s, question, "Escape")
    window = main_window(s)
    box = s.wait_box("Warning")
    s.expect_box_shows(box, vsync)
    s.answer(box, "Return")
    viewer = Viewer(s, window)
    # The first frames replace whatever the window showed while the boxes were up.
    wait_for("the first frames", lambda: viewer.shot().median(0, W, 0, H) > 120)
    return viewer


def shot_while(s, v, holds):
    """A picture taken while every note of the show written around it meets `holds`; None when
    the show left that state meanwhile."""
    before = s.trace()
    at_start = s.views(before)[-1:]
    shot = v.shot()
    during = s.views(s.trace()[len(before):])
    return shot if at_start and all(holds(view) for view in at_start + during) else None


def case_plane_then_cue_reveals_the_document(t):
    with Session(t) as s:
        v = start(s, t)
        check(not s.views()[0].shown, "revealed at once: %r" % (s.views()[0],))
        # Before the song's cue (about 8 s in) only the plane shows: no dark band, no text.
        first = shot_while(s, v, lambda view: not view.shown)
        check(first is not None, "the cue came before a picture of the plane could be taken")
        check(not v.revealed(first), "the document shows before the cue")
        check(first.median(20, 480, 150, 400) > 120, "the left of the screen is dark before the cue")
        wait_for("the plane to sway", lambda: v.shot().pixels != first.pixels)
        s.wait_view("the song's cue to reveal the document", lambda view: view.shown)
        v.wait_shows("the text over the ribbons", lambda shot: v.revealed(shot) and len(shape(shot)) > 2000)
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


def case_keys_scroll_and_toggle(t):
    with Session(t) as s:
        v = start(s, t)
        s.wait_view("the reveal", lambda view: view.shown)
        v.wait_label(True, "no AUTO SCROLL label while automatic scrolling is on")
        check(not v.act("F2", 1, lambda: v.keys("F2")).auto, "F2 leaves automatic scrolling on")
        v.wait_label(False, "F2 leaves the label")
        check(v.act("F2", 1, lambda: v.keys("F2")).auto, "F2 does not switch automatic scrolling back on")
        v.wait_label(True, "F2 does not bring the label back")

        # A scroll key also switches automatic scrolling off, and the label goes.
        check(not v.act("Down", 1, lambda: v.keys("Down")).auto, "a scroll key leaves automatic scrolling on")
        v.wait_label(False, "the label stays after a scroll key")
        # Scroll keys move the text only once the glide is over.
        view = s.wait_view("the text at rest", resting_by_hand)
        picture = v.settled()
        steps = [("three Down presses", 3, lambda: v.keys("Down", "Down", "Down"), -24),
                 ("Page Down", 1, lambda: v.keys("Next"), -80),
                 ("the wheel turned away", 1, lambda: s.wheel(v.window, 4), 8),  # up a line
                 ("the wheel turned towards the user", 2, lambda: (s.wheel(v.window, 5), s.wheel(v.window, 5)), -16)]
        for what, count, send, dy in steps:
            moved = v.act(what, count, send)
            check(moved.top == view.top + dy and resting_by_hand(moved),
                  "%s: the text went from row %d to %r, not by %d rows" % (what, view.top, moved, dy))
            picture = v.wait_moved(picture, dy, what)
            view = moved

        # F1 whitens the whole frame for about half a second: a picture taken while the flash is
        # at least half up shows it. F1 again if no picture fell inside the flash.
        resting = v.shot().median(0, W, 0, H)

        def flashed():
            trace = s.trace()
            if s.views(trace)[-1].flash is None:
                v.keys("F1")
                wait_for("F1 to start the flash",
                         lambda: any(view.flash is not None for view in s.views(s.trace()[len(trace):])))
            shot = shot_while(s, v, lambda view: view.flash is not None and view.flash >= 5)
            return shot and shot.median(0, W, 0, H)
        peak = wait_for("a picture of the flash", flashed)
        check(peak > resting + 150, "F1 shows no flash (%d, resting %d)" % (peak, resting))
        highest = max(view.flash or 0 for view in s.views())
        check(highest == 9, "the flash rose to %d tenths, not nearly full" % highest)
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
    # The product viewer, judged by pictures alone: the package's test runs this case with the
    # viewer it unpacked in both places.
    with Session(t) as s:
        path = os.path.join(s.directory, "art.nfo")
        write_bar_document(path)
        v = start(s, t, arguments=(path,), binary=t.viewer)
        v.wait_shows("the file's bar at the top", solid_top_line)
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


def case_readme_in_the_working_directory_is_shown(t):
    with Session(t) as s:
        write_bar_document(os.path.join(s.directory, "readme.nfo"))
        v = start(s, t)
        check("document lines 2" in s.trace(), "not the two-line document: %r" % s.trace()[:3])
        v.wait_shows("readme.nfo's bar at the top", solid_top_line)
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


if __name__ == "__main__":
    sys.exit(run_case(globals(), sys.argv, Tools))
