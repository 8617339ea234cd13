"""The viewer's sound end to end: the real viewer on SDL's disk driver, which writes what the
device plays to a file in real time. One case per run: sound_e2e.py CASE TOOLS..."""

import os
import subprocess
import sys

from harness import Session, check, run_case, wait_for
from viewer_e2e import VSYNC_WARNING, main_window, press_until_exit

SECOND = 48000 * 4  # bytes of 48 kHz 16-bit stereo


class Tools:
    def __init__(self, probe, show_box, viewer, xm, song):
        self.probe, self.show_box, self.viewer, self.xm, self.song = probe, show_box, viewer, xm, song


def use_disk_device(s):
    """The session's programs play on SDL's disk driver; answers the file it writes."""
    capture = os.path.join(s.directory, "played.raw")
    s.env = dict(s.env, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=capture)
    s.env.pop("SDL_DISKAUDIODELAY", None)  # zero would play far faster than real time
    return capture


def start_on_disk_device(s, t, *arguments):
    capture = use_disk_device(s)
    vsync = s.reference_box(*VSYNC_WARNING)
    s.start_viewer(t.viewer, arguments=("--window", *arguments))
    window = main_window(s)
    box = s.wait_box("Warning")
    s.expect_box_shows(box, vsync)
    s.answer(box, "Return")
    return window, capture


def played(capture, at_least):
    wait_for("%.1f s played on the device" % (at_least / SECOND),
             lambda: os.path.exists(capture) and os.path.getsize(capture) >= at_least)
    with open(capture, "rb") as file:
        return file.read()


def without_leading_silence(data):
    start = next((i for i, byte in enumerate(data) if byte), len(data))
    return data[start - start % 4:]


def expect_song_as_rendered(t, capture, what):
    """The device's first two seconds of sound are zarvik-xm's render of the song, sample for sample."""
    heard = without_leading_silence(played(capture, 3 * SECOND))
    song = subprocess.run([t.xm, "render", "--seconds", "3", t.song, "-"], check=True,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    song = without_leading_silence(song)
    check(len(heard) >= 2 * SECOND, "only %.2f s of sound on the device" % (len(heard) / SECOND))
    check(heard[:2 * SECOND] == song[:2 * SECOND], "the device did not play %s as rendered" % what)


def case_the_song_plays_on_the_sound_device(t):
    with Session(t) as s:
        window, capture = start_on_disk_device(s, t)
        expect_song_as_rendered(t, capture, "the song")
        check(press_until_exit(s, window, "Escape") == 0, "exit code not 0")


def case_muted_music_is_silent_until_m(t):
    with Session(t) as s:
        window, capture = start_on_disk_device(s, t, "--mute")
        silent = played(capture, 2 * SECOND)
        check(not any(silent), "sound on the device while muted")
        s.focus(window)
        s.keys("m")
        heard = played(capture, len(silent) + 2 * SECOND)[len(silent):]
        check(any(heard), "no sound on the device after M")
        check(press_until_exit(s, window, "Escape") == 0, "exit code not 0")


if __name__ == "__main__":
    sys.exit(run_case(globals(), sys.argv, Tools))
