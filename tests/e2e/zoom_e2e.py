"""The picture enlarged for large screens: --scale N opens an N-times window drawing the same
picture with every pixel an N x N square, Ctrl+Plus, Ctrl+Minus and Ctrl+0 resize the window, a
window resized by hand shows the largest whole scale centred on black, and the mouse follows.
F11 and --fullscreen=desktop lay the window over the whole screen the same way, without a mode
switch, and F11 gives the window back.
One case per run: zoom_e2e.py CASE TOOLS... CLIPBOARD_PROBE"""

import os
import subprocess
import sys

from harness import Failure, Session, check, run_case, wait_agreed, wait_for
from mouse_e2e import MouseTools, wait_clipboard
from scene_e2e import Shot, resting_by_hand
from viewer_e2e import TITLE, VSYNC_WARNING, press_until_exit

W, H = 720, 480


def start(s, t, scale, lines, options=None):
    path = os.path.join(s.directory, "art.nfo")
    with open(path, "wb") as file:
        file.write(b"".join(line + b"\r\n" for line in lines))
    vsync = s.reference_box(*VSYNC_WARNING)
    s.start_viewer(t.faults, arguments=(*(options or ("--window", "--scale", str(scale))), path))
    box = s.wait_box("Warning")
    s.expect_box_shows(box, vsync)
    s.answer(box, "Return")
    s.wait_trace("init")
    return wait_for("the viewer's window", lambda: (s.mapped(TITLE) or [None])[0])


def window_of_size(s, width, height):
    def sized():
        windows = s.mapped(TITLE)
        return windows[0] if windows and (windows[0].width, windows[0].height) == (width, height) else None
    window = wait_for("a %dx%d window" % (width, height), sized)
    # Wholly on the screen, or it cannot be read back.
    subprocess.run(["xdotool", "windowmove", window.id, "0", "0"], env=s.env, check=True)
    return wait_for("the window on the screen", lambda: (lambda w: w if w and (w.x, w.y) == (0, 0) else None)(sized()))


def shot(s, window, count=[0]):
    count[0] += 1
    path = os.path.join(s.directory, "zoom%03d.ppm" % count[0])
    check(s.probe("ppm", window.id, path) is not None, "no screenshot of the window")
    return Shot(path)


def blocky(picture, scale, x0, y0):
    """Each pixel of the enlarged picture is one of scale x scale equal ones: every block on every
    third block row and column (a smoothed enlargement breaks nearly all of them), so that a slow
    machine checks a picture in good time."""
    for y in range(y0, y0 + H * scale, 3 * scale):
        for x in range(x0, x0 + W * scale, 3 * scale):
            first = picture.at(x, y)
            for dy in range(scale):
                for dx in range(scale):
                    if picture.at(x + dx, y + dy) != first:
                        return False
    return True


def black_outside(picture, x0, y0, scale):
    inside_x, inside_y = range(x0, x0 + W * scale), range(y0, y0 + H * scale)
    return all(picture.at(x, y) == (0, 0, 0) for y in range(0, picture.height, 3) for x in range(0, picture.width, 3)
               if x not in inside_x or y not in inside_y)


def revealed_bar(picture, scale, x0=0, y0=0):
    """Revealed (the ribbons darken the left of the picture) with the document's first line, 80
    full blocks, at the top of the enlarged picture."""
    def at(x, y):
        return sum(picture.at(x0 + x * scale, y0 + y * scale))
    dark = sorted(at(x, y) for y in range(150, 400, 10) for x in range(20, 480, 10))
    return dark[len(dark) // 2] < 80 and any(all(at(x, y) > 300 for x in range(9, 489, 4)) for y in range(0, 12))


def wait_picture(s, window, what, condition):
    return wait_for(what, lambda: (lambda p: p if condition(p) else None)(shot(s, window)))


BAR = [b"\xdb" * 80, b"Hello at scale two", b"third"]


def automatic_scrolling_off(s, window):
    """F2, before the glide ends: a slow machine's glide may last into the automatic second, which
    would carry the text off the line the mouse aims at."""
    s.focus(window)
    s.keys("F2")
    s.wait_view("automatic scrolling off", lambda view: not view.auto)


def reveal_now(s, window):
    """Space: the document at once. At scale 2 a slow machine's frames may come too slowly for the
    song's cue, and the reveal would then wait for the song to come round."""
    s.focus(window)
    s.keys("space")
    wait_for("the reveal's note", lambda: any(note.startswith("revealed at ") for note in s.trace()))


def rest_and_copy_hello(s, t, window, scale, x0, y0):
    """Waits for the text at rest (automatic scrolling off), then drags over "Hello" on line 1 in
    window pixels at that scale and place, and copies it: the mouse follows the picture."""
    s.wait_view("the document at rest", resting_by_hand)

    def text_rows(p):
        # Where the glyphs are lit (their colours drift with time, their places do not).
        return [sum(p.at(x0 + scale * x, y0 + scale * y)) > 300 for y in range(0, 30) for x in range(8, 120, 2)]

    def resting():
        a = text_rows(shot(s, window))
        return a == text_rows(shot(s, window)) and a[1 * 56 + 2] and not a[0]
    wait_for("the document at rest", resting)
    x1, x2, y = x0 + scale * (8 + 3), x0 + scale * (8 + 6 * 4 + 3), y0 + scale * (1 + 8 + 4)
    subprocess.run(["xdotool", "mousemove", "--window", window.id, str(x1), str(y), "mousedown", "1",
                    "mousemove", "--window", window.id, str(x2), str(y), "mouseup", "1"],
                   env=s.env, check=True)
    s.focus(window)
    s.keys("ctrl+c")
    wait_clipboard(s, t, "Hello", "a drag at scale %d" % scale)


def case_scale_two_opens_a_window_twice_as_large(t):
    with Session(t, 2400, 1600) as s:
        window = start(s, t, 2, BAR)
        window = window_of_size(s, 2 * W, 2 * H)
        automatic_scrolling_off(s, window)
        reveal_now(s, window)
        # Screenshots are taken between frames as they come: the test waits for a whole one.
        wait_picture(s, window, "the document drawn in 2 x 2 squares", lambda p: revealed_bar(p, 2) and blocky(p, 2, 0, 0))
        # The keys: one scale smaller, one larger, and back to the picture's own size.
        s.focus(window)
        s.keys("ctrl+minus")
        window = window_of_size(s, W, H)
        wait_for("the picture at its own size", lambda: revealed_bar(shot(s, window), 1))
        s.keys("ctrl+plus")
        window = window_of_size(s, 2 * W, 2 * H)
        s.keys("ctrl+plus")
        window = window_of_size(s, 3 * W, 3 * H)
        wait_picture(s, window, "the document drawn in 3 x 3 squares", lambda p: revealed_bar(p, 3) and blocky(p, 3, 0, 0))
        s.keys("ctrl+0")
        window = window_of_size(s, W, H)
        s.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


def case_resized_window_shows_the_largest_scale_centred(t):
    with Session(t, 2400, 1600) as s:
        window = start(s, t, 1, BAR)
        window = window_of_size(s, W, H)
        automatic_scrolling_off(s, window)
        reveal_now(s, window)
        subprocess.run(["xdotool", "windowsize", window.id, "1600", "1000"], env=s.env, check=True)
        window = window_of_size(s, 1600, 1000)
        # Scale 2 (1440 x 960) with 80 columns of black at each side and 20 rows above and below.
        wait_picture(s, window, "the document in 2 x 2 squares, centred on black",
                     lambda p: revealed_bar(p, 2, 80, 20) and blocky(p, 2, 80, 20) and black_outside(p, 80, 20, 2))
        rest_and_copy_hello(s, t, window, 2, 80, 20)
        s.keys("Escape", "Escape")
        check(s.wait_exit() == 0, "exit code not 0")


# A 1600 x 1000 screen takes the picture at scale 2 (1440 x 960), 80 columns of black at each side
# and 20 rows above and below.
SCREEN = (1600, 1000)
DESKTOP_FIT = "picture scale 2 at 80,20"


def notes_since(s, note):
    """The trace after the last time `note` was written (empty while it was not)."""
    trace = s.trace()
    return trace[len(trace) - trace[::-1].index(note):] if note in trace else []


def wait_noted(s, marker, note):
    """Waits until `note` follows the last `marker` in the viewer's trace."""
    wait_for('"%s" after "%s"' % (note, marker), lambda: note in notes_since(s, marker))


def covering_the_screen(s):
    def covering():
        windows = s.mapped(TITLE)
        return windows[0] if windows and (windows[0].x, windows[0].y, windows[0].width, windows[0].height) == \
            (0, 0) + SCREEN else None
    return wait_for("the window covering the %dx%d screen" % SCREEN, covering)


def wait_desktop_picture(s, window):
    """Two screenshots in a row show the document in 2 x 2 squares centred on black."""
    wait_agreed("the document in 2 x 2 squares centred on black on the whole screen",
                lambda p: revealed_bar(p, 2, 80, 20) and blocky(p, 2, 80, 20) and black_outside(p, 80, 20, 2),
                lambda: shot(s, window))


LINKED = BAR[:2] + [b"see https://example.org/x here"]


def case_desktop_full_screen_at_start_and_f11_back(t):
    with Session(t, *SCREEN) as s:
        window = start(s, t, 1, LINKED, options=("--fullscreen=desktop",))
        automatic_scrolling_off(s, window)
        reveal_now(s, window)
        wait_noted(s, "desktop full screen", "window size %dx%d" % SCREEN)
        wait_noted(s, "desktop full screen", DESKTOP_FIT)
        window = covering_the_screen(s)
        wait_desktop_picture(s, window)
        # The mouse follows the scale and the centring: the hand over the address, a drag, a copy.
        x, y = 80 + 2 * (8 + 8 * 8), 20 + 2 * (1 + 8 * 2 + 4)  # on line 2, within the address
        subprocess.run(["xdotool", "mousemove", "--window", window.id, str(x), str(y)], env=s.env, check=True)
        s.wait_trace("pointer hand")
        rest_and_copy_hello(s, t, window, 2, 80, 20)
        s.keys("Escape")  # the selection goes; the program stays
        # F11: the 720 x 480 window a plain start has, the picture at its own size.
        s.keys("F11")
        wait_noted(s, "desktop full screen left", "window size %dx%d" % (W, H))
        wait_noted(s, "desktop full screen left", "picture scale 1 at 0,0")
        window = window_of_size(s, W, H)
        wait_agreed("the picture at its own size", lambda p: revealed_bar(p, 1), lambda: shot(s, window))
        # F11 from the window covers the screen again.
        s.focus(window)
        s.keys("F11")
        wait_noted(s, "desktop full screen", DESKTOP_FIT)
        window = covering_the_screen(s)
        wait_desktop_picture(s, window)
        s.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


def case_f11_gives_a_resized_window_back_as_it_was(t):
    with Session(t, *SCREEN) as s:
        window = start(s, t, 1, BAR)
        window = window_of_size(s, W, H)
        reveal_now(s, window)
        subprocess.run(["xdotool", "windowsize", window.id, "1000", "700"], env=s.env, check=True)
        window = window_of_size(s, 1000, 700)
        wait_noted(s, "window size 1000x700", "picture scale 1 at 140,110")
        s.focus(window)
        s.keys("F11")
        wait_noted(s, "desktop full screen", DESKTOP_FIT)
        window = covering_the_screen(s)
        wait_desktop_picture(s, window)
        # The zoom keys size a window: over the whole screen they change nothing.
        s.keys("ctrl+plus", "F11")
        wait_noted(s, "desktop full screen left", "window size 1000x700")
        wait_for("the 1000x700 window back in its place",
                 lambda: [(w.x, w.y, w.width, w.height) for w in s.mapped(TITLE)] == [(0, 0, 1000, 700)])
        check(not any(note.startswith("scale ") for note in s.trace()), "a zoom key acted over the whole screen")
        s.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


def wait_for_a_moment(condition):
    """`condition` polled for half a second: true once it holds."""
    try:
        return wait_for("a moment", condition, timeout=0.5)
    except Failure:
        return False


def case_f11_leaves_the_display_mode_full_screen_alone(t):
    with Session(t, W, H) as s:
        # The start-up question's full screen switches the mode (the screen here has 720 x 480).
        start(s, t, 1, BAR, options=("--fullscreen",))
        window = wait_for("the full-screen window", lambda: (s.mapped(TITLE) or [None])[0])

        def pressed():
            # The mode switch may take the focus back after a first press: pressed until it arrives.
            s.focus(window)
            s.keys("F11")
            return wait_for_a_moment(lambda: "key 7a" in s.trace())
        # F11 reaches the scene as any other key does there, and the window stays as it is.
        wait_for('the note "key 7a"', pressed)
        check("desktop full screen" not in s.trace(), "F11 left the display-mode full screen")
        window = s.mapped(TITLE)[0]
        check((window.x, window.y, window.width, window.height, window.decorations) == (0, 0, W, H, 0),
              "the full-screen window changed: %r" % window)
        check(press_until_exit(s, window, "Escape") == 0, "exit code not 0")


if __name__ == "__main__":
    sys.exit(run_case(globals(), sys.argv, MouseTools))
