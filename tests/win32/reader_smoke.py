"""The Windows viewer run whole under Wine: a private X server per case, a PulseAudio null sink as
the sound card, the boxes read and answered through win32probe, keys pressed through X, the
window's pixels read from screenshots and the sound recorded from the sink.

usage: reader_smoke.py CASE zarvik-reader.exe win32probe.exe zarvik-xm.exe song.xm
WINEPREFIX names the Wine prefix (default: wine-prefix beside the executables' bin folder)."""

import functools
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from harness import Failure, check, run_case  # noqa: E402

# Wine is slower to start programs than the viewer's own end-to-end runs.
WAIT = float(os.environ.get("ZARVIK_SMOKE_WAIT", "90"))
wait_for = functools.partial(harness.wait_for, timeout=WAIT, poll=0.1)
QUESTION = "Would you like to run in f-f-ffullscreen mode?"
REFUSED = "Could not enter in fullscreen mode!"
WINDOWED_STYLE = 0x06CA0000
FULLSCREEN_STYLE = 0x86000000
EXTENDED_STYLE = 0x00040100
WS_VISIBLE = 0x10000000
FRAME_BYTES = 4
RATE = 48000


def parse(text):
    """'key: value' lines; repeated keys collect into lists."""
    fields = {}
    for line in text.splitlines():
        key, _, value = line.partition(": ")
        fields.setdefault(key, []).append(value)
    return fields


class Session:
    """One X server (and, when asked, one null sink) and the Windows programs run on it."""

    def __init__(self, tools, width=1024, height=768, sound=True):
        self.tools = tools
        self.directory = tempfile.mkdtemp(prefix="zarvik-win32-")
        self.processes = []
        self.viewer = None
        self.recorder = None
        self.server, self.display = harness.start_x_server(width, height, WAIT)
        self.env = dict(os.environ, DISPLAY=self.display, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", WINEPREFIX=tools.prefix)
        if sound:
            self._start_sound()
        else:
            # No server to reach and no sound card: wave-out opens no device.
            self.env["PULSE_SERVER"] = "unix:" + os.path.join(self.directory, "no-such-socket")
        # The session's Wine processes belong to this display: end any left from another.
        self.wineserver("-k")
        subprocess.Popen(["wineserver", "-p"], env=self.env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).wait()
        # Without a window manager every hidden window would cost two seconds.
        subprocess.run(["wine", "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed",
                        "/d", "N", "/f"], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)

    def _start_sound(self):
        socket = os.path.join(self.directory, "native")
        self.sound = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "-L", "module-native-protocol-unix socket=%s auth-anonymous=1" % socket,
             "-L", "module-null-sink sink_name=sink rate=48000 format=s16le channels=2"],
            # Its runtime folder in the session's own, not a pulse-* folder left in /tmp.
            env=dict(self.env, HOME=self.directory, XDG_RUNTIME_DIR=self.directory, XDG_CONFIG_HOME=self.directory),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        self.processes.append(self.sound)
        self.env["PULSE_SERVER"] = "unix:" + socket
        wait_for("the sound server", lambda: subprocess.run(
            ["pactl", "info"], env=self.env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL).returncode == 0)

    def wineserver(self, *args):
        subprocess.run(["wineserver", *args], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self):
        self.wineserver("-k")
        for process in self.processes + [self.server]:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()

    def __enter__(self):
        return self

    def __exit__(self, kind, *exc):
        self.close()
        # A passing run leaves nothing behind; a failing one its files, for a look.
        if kind is None:
            shutil.rmtree(self.directory, ignore_errors=True)
        else:
            print("the session's files are kept in " + self.directory)

    # --- the programs -------------------------------------------------------------------
    def record(self):
        """Records the sink from now on into a file of raw 48000 Hz 16-bit stereo frames."""
        self.capture = os.path.join(self.directory, "capture.raw")
        self.recorder = subprocess.Popen(
            ["parec", "-d", "sink.monitor", "--format=s16le", "--rate=48000", "--channels=2",
             "--raw", "--latency-msec=20"],
            env=self.env, stdout=open(self.capture, "wb"), stderr=subprocess.DEVNULL,
            start_new_session=True)
        self.processes.append(self.recorder)

    def wait_for_song(self, seconds):
        """Until the recording holds `seconds` of sound from its first frame that is not silence."""
        def heard():
            with open(self.capture, "rb") as f:
                data = f.read()
            sound = data.lstrip(b"\0")
            return bool(sound) and len(sound) / FRAME_BYTES / RATE >= seconds
        wait_for("%d s of the song in the recording" % seconds, heard)

    def stop_recording(self):
        self.recorder.send_signal(signal.SIGINT)
        self.recorder.wait()
        with open(self.capture, "rb") as f:
            data = f.read()
        return struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2])

    def start_viewer(self, *args, program=None):
        self.viewer = subprocess.Popen(
            ["wine", program or self.tools.reader, *args], cwd=self.directory, env=self.env,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        self.processes.append(self.viewer)

    def probe(self, *args):
        result = subprocess.run(["wine", self.tools.probe, *args], env=self.env,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True)
        return parse(result.stdout) if result.returncode == 0 else None

    def answer(self, caption, label):
        wait_for("the button " + label, lambda: self.probe("click", caption, label) is not None)

    def wait_for_exit(self):
        code = wait_for("the viewer to end", lambda: self.viewer.poll() is not None and [self.viewer.returncode])
        return code[0]

    def x_window(self):
        """The viewer's window on X, or None."""
        found = subprocess.run(["xdotool", "search", "--name", "^Zarvik Reader$"], env=self.env,
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def key(self, *keys):
        window = wait_for("the window on X", self.x_window)
        try:
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=self.env, stderr=subprocess.DEVNULL,
                           timeout=10)
        except subprocess.TimeoutExpired:
            pass  # the key is sent to the window all the same
        time.sleep(0.2)  # Wine takes the focus a moment after X gives it
        subprocess.run(["xdotool", "key", "--window", window, *keys], env=self.env, check=True,
                       stderr=subprocess.DEVNULL)

    def pixels(self, x, y, width, height):
        raw = subprocess.run(["import", "-silent", "-window", "root", "-crop",
                              "%dx%d+%d+%d" % (width, height, x, y), "+repage", "-depth", "8", "rgb:-"],
                             env=self.env, capture_output=True, check=True).stdout
        return [raw[i:i + 3] for i in range(0, len(raw) - 2, 3)]


# --- what the pixels show -----------------------------------------------------------------
def dark_share(pixels):
    return sum(1 for p in pixels if p[0] + p[1] + p[2] < 60) / len(pixels)


def plane_only(pixels):
    """The swaying plane by itself fills the frame with a few flat texel colours."""
    return dark_share(pixels) < 0.01 and len(set(pixels)) < 64


def document_shown(pixels):
    """Text over the dark bands: much of the frame dark, and hundreds of colours."""
    return dark_share(pixels) > 0.25 and len(set(pixels)) > 200


def shown_icon(s, place):
    """Which system icon the screen shows at `place` (x, y, width, height): the probe draws each
    over the same background, and the nearest picture names it."""
    x, y, width, height = place
    shown = s.pixels(x, y, width, height)
    background = "%02x%02x%02x" % tuple(shown[0])
    # GDI colours are 0x00RRGGBB in memory order blue, green, red: the probe takes RRGGBB.
    pictures = s.probe("icons", background, str(width), str(height)) or {}
    best, best_distance = None, None
    for name, values in pictures.items():
        hex_text = values[0]
        drawn = [bytes.fromhex(hex_text[i:i + 6]) for i in range(0, len(hex_text), 6)]
        distance = sum(abs(a - b) for p, q in zip(shown, drawn) for a, b in zip(p, q))
        if best_distance is None or distance < best_distance:
            best, best_distance = name, distance
    return best


def expect_box(s, caption, text, buttons, icon):
    box = wait_for('the box "%s"' % caption, lambda: s.probe("box", caption))
    check(box.get("text") == [text], "box text %r" % box.get("text"))
    check(box.get("button") == buttons, "box buttons %r" % box.get("button"))
    check(len(box.get("icon", [])) == 1, "box icons %r" % box.get("icon"))
    place = [int(v) for v in box["icon"][0].split()]
    # Drawn a moment after the box is made.
    shown = []
    try:
        wait_for("the box's icon", lambda: shown.append(shown_icon(s, place)) or shown[-1] == icon)
    except Failure:
        raise Failure("box icon %s, not %s" % (shown[-1] if shown else None, icon))


def viewer_window(s):
    w = wait_for("the viewer's window", lambda: (lambda f: f if f and f["visible"] == ["1"] else None)(
        s.probe("window", "Zarvik Reader")))
    return {
        "class": w["class"][0], "style": int(w["style"][0], 16), "exstyle": int(w["exstyle"][0], 16),
        "outer": [int(v) for v in w["outer"][0].split()], "client": [int(v) for v in w["client"][0].split()],
        "origin": [int(v) for v in w["origin"][0].split()],
    }


def expect_windowed(window):
    check(window["class"] == "Zarvik Reader", "class %r" % window["class"])
    check(window["client"] == [720, 480], "client area %r" % window["client"])
    check(window["style"] & ~WS_VISIBLE == WINDOWED_STYLE, "style 0x%08X" % window["style"])
    check(window["exstyle"] & EXTENDED_STYLE == EXTENDED_STYLE, "extended style 0x%08X" % window["exstyle"])


def end_with(s, *keys):
    """The keys end the viewer. A key Wine gets just as the window shows may not reach it: the keys
    are sent again while the viewer runs, ten seconds apart (a second Escape after the first has
    ended it reaches nothing)."""
    deadline = time.monotonic() + WAIT
    s.key(*keys)
    while True:
        try:
            code = harness.wait_for("the viewer to end", lambda: s.viewer.poll() is not None and [s.viewer.returncode],
                                    timeout=10, poll=0.1)[0]
            break
        except Failure:
            check(time.monotonic() < deadline, "the viewer did not end")
            if s.x_window() is not None:
                s.key(*keys)
    check(code == 0, "exit code %d" % code)
    check(s.probe("window", "Zarvik Reader") is None, "the window outlived the program")


def watch_reveal(s, window, space=False):
    """Screenshots until the document shows: the plane alone first, moving, then the document.
    With `space`, Space once the plane moves, for cases that look at the document and not at the
    song's cue; should Wine lose the key, the cue reveals it all the same."""
    x, y = window["origin"]
    # The black background brush until the render thread's first frame.
    first = wait_for("the first frame", lambda: (lambda p: p if dark_share(p) < 0.99 else None)(
        s.pixels(x, y, 720, 480)))
    check(plane_only(first), "the first frame is not the plane alone (dark %.3f, %d colours)"
          % (dark_share(first), len(set(first))))
    wait_for("the plane to move", lambda: s.pixels(x, y, 720, 480) != first)
    if space:
        s.key("space")
    start = time.monotonic()
    wait_for("the document", lambda: document_shown(s.pixels(x, y, 720, 480)))
    return time.monotonic() - start


# --- what the sound holds -----------------------------------------------------------------
def render_song(s, seconds, song=None):
    out = os.path.join(s.directory, "song.wav")
    subprocess.run(["wine", s.tools.xm, "render", "--seconds", str(int(seconds) + 1), song or s.tools.song, out],
                   env=s.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    with open(out, "rb") as f:
        data = f.read()[44:]
    return struct.unpack("<%dh" % (len(data) // 2), data)


# What a busy machine's sound server may lose: a share of the song heard, at most 0.1 s at a time.
DROPPED_SHARE = 0.03


def expect_song_in_order(captured, played, song):
    """From second 2 of the song on, the recording is the song in order. A sound server on a busy
    machine now and then drops a few frames or plays a moment of silence instead: after each such
    glitch the song picks up again a little further on, never behind (a stale ring block would be)
    and never far ahead (a block played too early would be). `played` is the number of samples
    recorded before the viewer was told to end; the last second before it is left out."""
    captured_bytes = struct.pack("<%dh" % len(captured), *captured)
    song_bytes = struct.pack("<%dh" % len(song), *song)

    def find(haystack, needle, start, stop):
        at = start
        while True:
            at = haystack.find(needle, at, stop + len(needle))
            if at < 0 or at % 4 == 0:
                return at // 2 if at >= 0 else -1
            at += 1

    check(max((abs(v) for v in captured), default=0) > 1000, "the recording is silent")
    j = 2 * RATE * 2  # samples
    i = find(captured_bytes, song_bytes[2 * j:2 * j + 3200], 0, len(captured_bytes))
    check(i >= 0, "second 2 of the song is not in the recording")
    end = played - 2 * RATE
    check(end - i > 8 * RATE * 2, "only %.1f s of song recorded" % ((end - i) / 2 / RATE))
    # A busy machine glitches more the longer it is heard. A late block puts silence in and takes
    # nothing out; what is dropped is held to a share of the song, which a ring that loses or skips
    # whole blocks exceeds many times over.
    allowed = int(DROPPED_SHARE * (end - i))
    glitches = dropped = 0
    while i < end and j < len(song):
        step = min(4096, end - i)
        if captured_bytes[2 * i:2 * (i + step)] == song_bytes[2 * j:2 * (j + step)]:
            i, j = i + step, j + step
            continue
        if captured[i] == song[j]:
            i, j = i + 1, j + 1
            continue
        while i < end and captured[i] == 0:
            i += 1  # silence put in
        # 200 frames: a busy server's glitches may come as close as a few hundred frames apart.
        needle = captured_bytes[2 * i:2 * i + 800]
        # A sample or two before the glitch may already differ; at most 0.1 s may be dropped.
        again = find(song_bytes, needle, 2 * max(0, j - 16), 2 * (j + RATE // 5))
        check(again >= 0, "the recording leaves the song at second %.3f of it" % (j / 2 / RATE))
        glitches += 1
        dropped += max(0, again - j)
        check(dropped <= allowed, "the recording drops more than %.2f s of the song" % (allowed / 2 / RATE))
        j = again
    print("the recording is the song from second 2 to %.1f with %d glitches, %.3f s dropped" %
          (j / 2 / RATE, glitches, dropped / 2 / RATE))


# --- the cases ------------------------------------------------------------------------------
def case_question_no_shows_plane_then_document(t):
    with Session(t) as s:
        s.record()
        s.start_viewer()
        expect_box(s, "<3", QUESTION, ["&Yes", "&No"], "question")
        s.answer("<3", "&No")
        window = viewer_window(s)
        expect_windowed(window)
        reveal = watch_reveal(s, window)
        # Second 2 of the song and 8 s after it, and the last 2 s left out of the check.
        s.wait_for_song(14)
        asked_to_end = time.monotonic()
        end_with(s, "Escape")
        captured = s.stop_recording()
        # Counted back from the end: the recorder starts a moment after it is launched.
        played = len(captured) - int((time.monotonic() - asked_to_end) * RATE) * 2
        print("document after %.1f s of plane; %.1f s recorded" % (reveal, len(captured) / 2 / RATE))
        expect_song_in_order(captured, played, render_song(s, played / 2 / RATE))


def case_fullscreen_refused_warns_then_windowed(t):
    with Session(t, 1024, 768) as s:
        s.start_viewer()
        s.answer("<3", "&Yes")
        expect_box(s, "Warning", REFUSED, ["OK"], "warning")
        s.answer("Warning", "OK")
        expect_windowed(viewer_window(s))
        end_with(s, "Escape")


def case_fullscreen_accepted(t):
    with Session(t, 720, 480) as s:
        s.start_viewer()
        s.answer("<3", "&Yes")
        window = viewer_window(s)
        check(window["style"] & ~WS_VISIBLE == FULLSCREEN_STYLE, "style 0x%08X" % window["style"])
        check(window["outer"] == [0, 0, 720, 480], "outer rectangle %r" % window["outer"])
        check(s.probe("box", "Warning") is None, "a warning came up")
        frame = wait_for("the first frame", lambda: (lambda p: p if dark_share(p) < 0.99 else None)(
            s.pixels(0, 0, 720, 480)))
        check(plane_only(frame), "the screen does not show the plane (dark %.3f, %d colours)"
              % (dark_share(frame), len(set(frame))))
        end_with(s, "Escape")


def case_alt_f4_closes(t):
    with Session(t) as s:
        s.start_viewer()
        s.answer("<3", "&No")
        window = viewer_window(s)
        wait_for("the first frames", lambda: plane_only(s.pixels(*window["origin"], 720, 480)))
        end_with(s, "alt+F4")


def case_no_sound_device_still_reveals(t):
    with Session(t, sound=False) as s:
        s.start_viewer()
        s.answer("<3", "&No")
        window = viewer_window(s)
        reveal = watch_reveal(s, window)
        print("document after %.1f s of plane, with no sound device" % reveal)
        end_with(s, "Escape")


def solid_bar_at_top(pixels):
    """An 80-column line of full blocks at the top of the document: one bright bar from x = 9 to
    488 on one of the first rows of the window (`pixels` are its 720 x 480)."""
    def bright(x, y):
        return sum(pixels[y * 720 + x]) > 300
    return any(all(bright(x, y) for x in range(9, 489, 4)) and not bright(489, y) for y in range(0, 12))


def case_packed_copy_shows_its_document_and_plays_its_song(t):
    song = os.environ["ZARVIK_PACK_SONG"]
    with Session(t) as s:
        document = os.path.join(s.directory, "bar.nfo")
        with open(document, "wb") as f:
            f.write(b"\xdb" * 80 + b"\r\n" + b"a reader of one's own\r\n")
        copy = os.path.join(s.directory, "my-reader.exe")
        packing = subprocess.run(["wine", t.reader, "--pack", copy, "--document", document, "--song", song],
                                 env=s.env, stdin=subprocess.DEVNULL, capture_output=True, timeout=WAIT)
        check(packing.returncode == 0 and os.path.exists(copy), "--pack failed (%d)" % packing.returncode)
        os.remove(document)
        s.record()
        s.start_viewer(program=copy)
        s.answer("<3", "&No")
        window = viewer_window(s)
        watch_reveal(s, window)
        wait_for("the packed document at rest", lambda: solid_bar_at_top(s.pixels(*window["origin"], 720, 480)))
        s.wait_for_song(14)  # the song may cue early: enough of it to hear
        asked_to_end = time.monotonic()
        end_with(s, "Escape")
        captured = s.stop_recording()
        played = len(captured) - int((time.monotonic() - asked_to_end) * RATE) * 2
        expect_song_in_order(captured, played, render_song(s, played / 2 / RATE, song))


class Tools:
    def __init__(self, reader, probe, xm, song):
        self.reader, self.probe, self.xm, self.song = (os.path.abspath(p) for p in (reader, probe, xm, song))
        bin_dir = os.path.dirname(self.reader)
        self.prefix = os.environ.get("WINEPREFIX") or os.path.join(os.path.dirname(bin_dir), "wine-prefix")


def main():
    if len(sys.argv) != 6:
        print(__doc__)
        return 2
    return run_case(globals(), sys.argv, Tools)


if __name__ == "__main__":
    sys.exit(main())
