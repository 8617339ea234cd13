"""How the viewer ends where there is nothing to show it on, where the sound card is missing, and
where a memory fault comes after the X server has gone. One case per run: status_e2e.py CASE TOOLS...
(the window and connection losses themselves are exit_e2e.py's)."""

import contextlib
import os
import shutil
import signal
import subprocess
import sys

from harness import Session, check, run_case, wait_for
from viewer_e2e import VSYNC_WARNING, main_window, press_until_exit

NO_DISPLAY = "zarvik-reader: no display could be opened\n"
ALSA_LINE = "ALSA lib "


class Tools:
    def __init__(self, probe, show_box, viewer, faults):
        self.probe, self.show_box, self.viewer, self.faults = probe, show_box, viewer, faults


@contextlib.contextmanager
def session(t):
    """A harness session whose folder goes with it when the case passes (a failing case keeps it)."""
    with Session(t) as s:
        yield s
    shutil.rmtree(s.directory, ignore_errors=True)


def case_no_display_says_so_and_exits_1(t):
    # Neither an X server nor a Wayland compositor: before, the viewer played on unseen.
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER",
                        "SDL_AUDIODRIVER")}
    for arguments in ([], ["--window"], ["--fullscreen"]):
        viewer = subprocess.Popen([t.viewer, *arguments], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, start_new_session=True)
        try:
            out, err = viewer.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            os.killpg(viewer.pid, signal.SIGKILL)
            out, err = viewer.communicate()
        what = " ".join(["zarvik-reader", *arguments])
        check(viewer.returncode == 1, "%s: status %s, said %r" % (what, viewer.returncode, err.decode()[-2000:]))
        check(err.decode() == NO_DISPLAY and out == b"", "%s said %r and %r" % (what, out, err))


def run_until_the_music_started(t, audio_driver):
    """The viewer's whole output, from a start with this SDL audio driver choice (None: SDL's own)
    to Escape once frames are drawn: the music, and so the sound device, starts before them."""
    with session(t) as s:
        s.env.pop("SDL_AUDIODRIVER", None)
        if audio_driver:
            s.env["SDL_AUDIODRIVER"] = audio_driver
        # As in a desktop session: a runtime folder of its own, where the sound server's client
        # keeps its files (without one it makes a pulse-* folder in /tmp that stays).
        runtime = os.path.join(s.directory, "runtime")
        os.mkdir(runtime, 0o700)
        s.env["XDG_RUNTIME_DIR"] = runtime
        s.start_viewer(t.faults, arguments=("--window",))
        window = main_window(s)
        s.answer(s.wait_box(VSYNC_WARNING[2]), "Return")
        s.wait_trace("frame")
        check(press_until_exit(s, window, "Escape") == 0, "no orderly end")
        return s.output()


def case_alsa_noise_stays_out_unless_asked_for(t):
    asked = run_until_the_music_started(t, "alsa")
    if ALSA_LINE not in asked:
        # A sound card that opens, or no ALSA at all: nothing here to keep out.
        print("SKIPPED: ALSA says nothing on this machine when asked for it:\n" + asked)
        sys.exit(77)
    plain = run_until_the_music_started(t, None)
    check(ALSA_LINE not in plain, "ALSA's lines reached the terminal:\n" + plain)


def case_fault_after_the_server_went_is_reported(t):
    # Held still while the server goes, the viewer gets a fault signal; on waking, the loss
    # is there to be seen as well. The fault must be what ends it: a clean status would hide it.
    with session(t) as s:
        s.start_viewer(t.faults, arguments=("--window",))
        main_window(s)
        s.answer(s.wait_box(VSYNC_WARNING[2]), "Return")
        s.wait_trace("frame")
        os.killpg(s.viewer.pid, signal.SIGSTOP)
        os.killpg(s.server.pid, signal.SIGKILL)
        s.server.wait()
        os.kill(s.viewer.pid, signal.SIGSEGV)
        os.killpg(s.viewer.pid, signal.SIGCONT)
        wait_for("the viewer to end", lambda: s.viewer.poll() is not None)
        code, output = s.viewer.returncode, s.output()
        reported = code == -signal.SIGSEGV or (code != 0 and "Sanitizer" in output)
        check(reported, "status %s after the fault:\n%s" % (code, output[-3000:]))


if __name__ == "__main__":
    sys.exit(run_case(globals(), sys.argv, Tools))
