"""The viewer's start-up options and what the user sees of them under a private X server:
--window and --fullscreen answer the question in advance, --mute and M reach the player while the
show keeps its time, the window carries the program's icon, and boxes show tabs as blanks. One case per run: options_e2e.py CASE x11probe show_box zarvik-reader
zarvik-reader-faults app.ico"""

import struct
import subprocess
import sys

from harness import Session, check, run_case, wait_for
from scene_e2e import Viewer
from viewer_e2e import VSYNC_WARNING, Tools as ViewerTools, expect_windowed, main_window, press_until_exit


class Tools(ViewerTools):
    def __init__(self, probe, show_box, viewer, faults, icon):
        super().__init__(probe, show_box, viewer, faults)
        self.icon = icon


def start_without_question(s, t, *arguments):
    """Starts the product viewer with options; answers only the vsync warning."""
    vsync = s.reference_box(*VSYNC_WARNING)
    s.start_viewer(t.viewer, arguments=arguments)
    window = main_window(s)
    box = s.wait_box("Warning")
    s.expect_box_shows(box, vsync)
    s.answer(box, "Return")
    check(not s.boxes_seen("<3"), "the start-up question was asked: %r" % s.appearances)
    return window


def largest_icon_image(path):
    """(side, [ARGB]) of the largest 32-bit bitmap image in an .ico file, top row first (a PNG entry,
    Windows' form for 256 pixels, is not one the window takes)."""
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<H", data, 4)[0]
    best = None
    for i in range(count):
        side, _, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        side = side or 256
        bitmap = struct.unpack_from("<I", data, offset)[0] == 40
        if bits == 32 and bitmap and (best is None or side > best[0]):
            best = (side, offset)
    side, offset = best
    pixels = []
    for y in range(side):
        row = offset + 40 + (side - 1 - y) * side * 4
        for x in range(side):
            b, g, r, a = data[row + 4 * x:row + 4 * x + 4]
            pixels.append(a << 24 | r << 16 | g << 8 | b)
    return side, pixels


def window_icon(s, window):
    """(side, [ARGB]) of the window's _NET_WM_ICON, the first image it holds."""
    text = subprocess.run(["xprop", "-id", window.id, "-notype", "32c", "_NET_WM_ICON"], env=s.env,
                          capture_output=True, text=True).stdout
    if "=" not in text:
        return None
    values = [int(v, 0) for v in text.split("=", 1)[1].replace(",", " ").split()]
    side = values[0]
    return side, values[2:2 + values[0] * values[1]]


def case_window_option_skips_the_question_and_carries_the_icon(t):
    with Session(t) as s:
        window = start_without_question(s, t, "--window")
        expect_windowed(window)
        shown = wait_for("the window's icon", lambda: window_icon(s, window))
        expected = largest_icon_image(t.icon)
        check(shown[0] == expected[0], "icon of %d pixels, not %d" % (shown[0], expected[0]))
        # Fully transparent pixels may come back with any colour; the rest must match.
        differ = [i for i, (a, b) in enumerate(zip(shown[1], expected[1])) if a != b and (a | b) >> 24 != 0]
        check(len(shown[1]) == len(expected[1]) and not differ,
              "the window's icon is not the program's: %d pixels differ" % len(differ))
        check(press_until_exit(s, window, "Escape") == 0, "exit code not 0")


def case_fullscreen_option_skips_the_question(t):
    with Session(t, 720, 480) as s:
        window = start_without_question(s, t, "--fullscreen")
        check((window.x, window.y, window.width, window.height) == (0, 0, 720, 480),
              "not covering the screen: %r" % window)
        check(press_until_exit(s, window, "Escape") == 0, "exit code not 0")


def case_mute_starts_silent_and_m_switches_the_music(t):
    # What the output holds while muted is the player's own test; here the option and the key
    # reach the player, and the show keeps the song's time while it is silent.
    with Session(t) as s:
        vsync = s.reference_box(*VSYNC_WARNING)
        s.start_viewer(t.faults, arguments=("--mute", "--window"))
        window = main_window(s)
        box = s.wait_box("Warning")
        s.expect_box_shows(box, vsync)
        s.answer(box, "Return")
        s.wait_trace("init")
        check(s.trace().count("music muted") == 1, "not muted from the start: %r" % s.trace())
        v = Viewer(s, window)
        s.wait_view("the song's cue to reveal the document", lambda view: view.shown)
        v.keys("m")
        wait_for("M to switch the music on", lambda: "music on" in s.trace())
        v.keys("M")
        wait_for("M to switch it off again", lambda: s.trace().count("music muted") == 2)
        check(press_until_exit(s, window, "Escape") == 0, "exit code not 0")


def case_box_shows_tabs_as_blanks(t):
    with Session(t) as s:
        tabbed = s.reference_box("error", "Couldn't load:\tthing\nReason:\tnone", "Fatal Error")
        blanks = s.reference_box("error", "Couldn't load: thing\nReason: none", "Fatal Error")
        check(tabbed == blanks, "a tab does not show as a blank: %r against %r" % (tabbed, blanks))
        other = s.reference_box("error", "Couldn't load:  thing\nReason:  none", "Fatal Error")
        check(other != blanks, "the pictures cannot tell one blank from two")


if __name__ == "__main__":
    sys.exit(run_case(globals(), sys.argv, Tools))
