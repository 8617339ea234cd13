"""A reader of one's own end to end: zarvik-reader --pack writes a copy with a document and a song
inside; the copy, run in a real window, shows that document and plays that song: on SDL's disk
driver sample for sample as zarvik-xm renders it, and on a PulseAudio null sink as its sound card
in order, glitches of a busy server allowed. A damaged payload leaves the plain reader. One case
per run:
pack_e2e.py CASE x11probe show_box zarvik-reader zarvik-reader-faults zarvik-xm song.xm"""

import contextlib
import os
import signal
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "win32"))

from harness import Session, check, run_case, wait_for, WAIT
from reader_smoke import expect_song_in_order
from scene_e2e import H, shape, start, solid_top_line, write_bar_document
from sound_e2e import expect_song_as_rendered, use_disk_device
from viewer_e2e import Tools

RATE = 48000


class PackTools(Tools):
    def __init__(self, probe, show_box, viewer, faults, xm, song):
        super().__init__(probe, show_box, viewer, faults)
        self.xm, self.song = xm, song


@contextlib.contextmanager
def session(t):
    """A harness session for a packed copy (its folder goes when the case passes)."""
    with Session(t) as s:
        # A packed copy is the product: its leak check would report what the GL driver held when it
        # was unloaded, as the harness says of the product viewer.
        s.env["ASAN_OPTIONS"] = ":".join(filter(None, [s.env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        yield s


class Sound:
    """A private PulseAudio server with a null sink, and a recorder on its monitor."""

    def __init__(self, s):
        self.s = s
        runtime = os.path.join(s.directory, "pulse")
        os.makedirs(runtime)
        socket = os.path.join(runtime, "native")
        quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self.server = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
             "-L", "module-native-protocol-unix socket=%s auth-anonymous=1" % socket,
             "-L", "module-null-sink sink_name=sink rate=48000 format=s16le channels=2"],
            env=dict(s.env, HOME=runtime, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=runtime,
                     DBUS_SESSION_BUS_ADDRESS="disabled:"), **quiet)
        s.groups.append(self.server)
        s.env.update(PULSE_SERVER="unix:" + socket, SDL_AUDIODRIVER="pulseaudio")
        wait_for("the sound server", lambda: subprocess.run(["pactl", "info"], env=s.env, **{
            k: v for k, v in quiet.items() if k != "start_new_session"}).returncode == 0)
        self.capture = os.path.join(s.directory, "capture.raw")
        self.recorder = subprocess.Popen(
            ["parec", "-d", "sink.monitor", "--format=s16le", "--rate=48000", "--channels=2", "--raw",
             "--latency-msec=20"], env=s.env, stdout=open(self.capture, "wb"), **{
                k: v for k, v in quiet.items() if k != "stdout"})
        s.groups.append(self.recorder)
        wait_for("the recording to begin", lambda: os.path.getsize(self.capture) > 0)

    def heard(self):
        """Seconds recorded since the sound began."""
        with open(self.capture, "rb") as f:
            data = f.read()
        return len(data.lstrip(b"\0")) / (RATE * 4)

    def stop(self):
        self.recorder.send_signal(signal.SIGINT)
        self.recorder.wait()
        with open(self.capture, "rb") as f:
            data = f.read()
        return struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2])


def pack(s, t, out, *arguments, packer=None):
    result = subprocess.run([packer or t.viewer, "--pack", out, *arguments], env=s.env, capture_output=True, text=True,
                            cwd=s.directory, timeout=WAIT)
    check(result.returncode == 0, "--pack failed: %s" % result.stderr)
    os.chmod(out, 0o755)
    return result.stdout


def write_one_position_song(path, rows=16, channels=2):
    """An XM module of one empty pattern, played round: it never reaches song position 1."""
    header = (b"Extended Module: " + b"one position".ljust(20, b"\0") + b"\x1a" + b"e2e".ljust(20, b"\0") +
              struct.pack("<H", 0x0104))
    # Header size, song length, restart, channels, patterns, instruments, linear table, tempo, BPM.
    header += struct.pack("<IHHHHHHHH", 276, 1, 0, channels, 1, 0, 1, 6, 125) + bytes(256)
    cells = b"\x80" * (rows * channels)  # every cell packed empty
    with open(path, "wb") as f:
        f.write(header + struct.pack("<IBHH", 9, 0, rows, len(cells)) + cells)


def render(s, t, seconds):
    out = os.path.join(s.directory, "song.wav")
    subprocess.run([t.xm, "render", "--seconds", str(int(seconds) + 1), t.song, out], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out, "rb") as f:
        data = f.read()[44:]
    return struct.unpack("<%dh" % (len(data) // 2), data)


def packed_copy_run(t, listen):
    with session(t) as s:
        document = os.path.join(s.directory, "bar.nfo")
        write_bar_document(document)
        copy = os.path.join(s.directory, "my-reader")
        # Without the sound server the copy carries its document alone: this fast song's cue row
        # passes before the flash's sixteen updates are done when frames come a few a second, and
        # then the reveal waits for the song to come round. Heard, it runs alone.
        said = pack(s, t, copy, "--document", document, *(("--song", t.song) if listen else ()))
        check(said.strip() == "wrote " + copy, "--pack said %r" % said)
        os.remove(document)  # nothing is read from it any more

        sound = Sound(s) if listen else None
        v = start(s, t, binary=copy)
        v.keys("F2")  # a two-line document stays at the top only without automatic scrolling
        v.wait_revealed()
        v.wait_at_rest(solid_top_line)
        if sound:
            # Second 2 on, less the last second, must hold more than 8 s of song: 14 s heard.
            wait_for("14 s of the song on the sound server", lambda: sound.heard() >= 14, timeout=4 * WAIT)
        asked_to_end = time.monotonic()
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")
        if sound:
            captured = sound.stop()
            played = len(captured) - int((time.monotonic() - asked_to_end) * RATE) * 2
            expect_song_in_order(captured, played, render(s, t, played / 2 / RATE))


def case_packed_copy_plays_its_song_as_rendered(t):
    # On SDL's disk driver, which takes no glitches from a sound server: the packed song sample
    # for sample.
    with session(t) as s:
        copy = os.path.join(s.directory, "my-reader")
        pack(s, t, copy, "--song", t.song)
        capture = use_disk_device(s)
        v = start(s, t, binary=copy)
        expect_song_as_rendered(t, capture, "the packed song")
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


def case_packed_copy_shows_its_document(t):
    packed_copy_run(t, listen=False)


def case_packed_copy_plays_its_song(t):
    packed_copy_run(t, listen=True)


def case_readme_still_comes_before_the_packed_document(t):
    with session(t) as s:
        document = os.path.join(s.directory, "art.nfo")
        with open(document, "wb") as f:
            f.write(b"packed, and never shown\n")
        copy = os.path.join(s.directory, "my-reader")
        pack(s, t, copy, "--document", document)
        write_bar_document(os.path.join(s.directory, "readme.nfo"))
        v = start(s, t, binary=copy)
        v.keys("F2")  # a two-line document stays at the top only without automatic scrolling
        v.wait_revealed()
        v.wait_at_rest(solid_top_line)
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


def case_damaged_payload_runs_the_plain_reader(t):
    with session(t) as s:
        document = os.path.join(s.directory, "bar.nfo")
        write_bar_document(document)
        copy = os.path.join(s.directory, "my-reader")
        pack(s, t, copy, "--document", document)
        size = os.path.getsize(t.viewer)
        with open(copy, "r+b") as f:  # one byte of the packed document changed
            f.seek(size + 3)
            byte = f.read(1)
            f.seek(size + 3)
            f.write(bytes([byte[0] ^ 0x55]))
        v = start(s, t, binary=copy)
        v.wait_revealed()
        # The built-in document fills the screen below its first lines at every moment of the show;
        # the packed one has two lines.
        v.wait_shows("the built-in document over the screen", lambda shot: len(shape(shot, 40, H)) > 2000)
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


def case_song_that_never_reaches_the_cue_reveals_with_its_first_row(t):
    with session(t) as s:
        song = os.path.join(s.directory, "one-position.xm")
        write_one_position_song(song)
        copy = os.path.join(s.directory, "my-reader")
        # A copy of the test build, whose notes say where the song stood at the reveal.
        said = pack(s, t, copy, "--song", song, packer=t.faults)
        check("never reaches position 1, row 15" in said, "--pack said %r" % said)
        v = start(s, t, binary=copy)
        v.wait_revealed()
        note = wait_for("the reveal's note", lambda: next((l for l in s.trace() if l.startswith("revealed at ")), None))
        check(note.startswith("revealed at 0:"), "%s: not by the song's first row" % note)
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


if __name__ == "__main__":
    sys.exit(run_case(globals(), sys.argv, PackTools))
