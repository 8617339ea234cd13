#!/usr/bin/env python3
"""zarvik-xm play on a pseudo-terminal: the status line, every key, and the terminal's settings
put back after q, Escape and an interrupt. Usage: terminal_test.py ZARVIK_XM MODULE.xm"""
import os
import re
import signal
import subprocess
import sys
import termios
import threading
import time

from status_checks import STATUS, check, failures

HANG_GUARD = 30  # seconds; only so that a broken run ends instead of hanging


class Player:
    def __init__(self, program, module, *options, columns=None):
        self.master, self.slave = os.openpty()
        if columns:
            import fcntl
            import struct
            fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
        self.settings = termios.tcgetattr(self.slave)
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")

        def controlling_terminal():
            import fcntl
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen([program, "play", *options, module], stdin=self.slave, stdout=self.slave,
                                        stderr=self.slave, env=env, start_new_session=True,
                                        preexec_fn=controlling_terminal)
        self.output = b""
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            try:
                data = os.read(self.master, 4096)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.output += data

    def statuses(self):
        """Every status line drawn so far, parsed."""
        with self.lock:
            text = self.output.decode("ascii", "replace")
        found = []
        for piece in re.split(r"[\r\n]", text):
            piece = piece.replace("\x1b[K", "")
            match = STATUS.match(piece)
            if match:
                found.append(match)
        return found

    def wait_status(self, what, condition):
        """The first status line drawn from now on that meets the condition."""
        seen = len(self.statuses())
        deadline = time.monotonic() + HANG_GUARD
        while time.monotonic() < deadline:
            lines = self.statuses()
            for line in lines[seen:]:
                if condition(line):
                    return line
            time.sleep(0.02)
        check(False, "no status line with " + what + "; last: " + (lines[-1].group(0) if lines else "none"))
        return None

    def key(self, keys):
        os.write(self.master, keys)

    def finish(self):
        try:
            status = self.process.wait(HANG_GUARD)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = self.process.wait()
            check(False, "the player did not end")
        after = termios.tcgetattr(self.slave)
        check(after[3] == self.settings[3], "the terminal's local modes (echo, line editing) are put back")
        # With the last slave closed the reader gets what the player wrote last, then an error:
        # the whole output is read before it is judged.
        os.close(self.slave)
        self.reader.join(HANG_GUARD)
        check(not self.reader.is_alive(), "the terminal's output did not end")
        os.close(self.master)
        return status


def seconds(line):
    return int(line.group("min")) * 60 + int(line.group("sec"))


def main(program, module):
    p = Player(program, module)
    first = p.wait_status("the title and full volume",
                          lambda s: s.group("title").strip() == "dali4" and s.group("vol") == "25")
    if first is None:
        return
    check(first.group("paused") is None, "not paused at start")
    p.wait_status("sound on both sides", lambda s: "#" in s.group("left") and "#" in s.group("right"))

    # Space pauses: the time stands still (whole seconds, watched for longer than one).
    p.key(b" ")
    paused = p.wait_status("paused", lambda s: s.group("paused"))
    if paused:
        time.sleep(0.3)
        at = seconds(p.statuses()[-1])
        time.sleep(1.5)
        check(seconds(p.statuses()[-1]) == at, "the time stands still while paused")
        p.wait_status("silent levels", lambda s: s.group("left") == "........")
    p.key(b" ")
    resumed = p.wait_status("resumed", lambda s: s.group("paused") is None)
    if resumed:
        p.wait_status("time moving again", lambda s: seconds(s) > seconds(resumed))

    # Volume: - and + step one level, 25 at most, 0 at least.
    p.key(b"--")
    p.wait_status("vol 23", lambda s: s.group("vol") == "23")
    p.key(b"+++")
    p.wait_status("vol 25 again", lambda s: s.group("vol") == "25")
    p.key(b"-" * 30)
    p.wait_status("vol 0", lambda s: s.group("vol") == "0")
    p.key(b"+" * 25)
    p.wait_status("vol 25 once more", lambda s: s.group("vol") == "25")

    # Right and left go to the next and previous song position, also when pressed quickly twice
    # before the first move is heard.
    p.key(b"\x1b[C")
    p.wait_status("position 1", lambda s: s.group("pos") == "1")
    p.key(b"\x1b[C\x1b[C")
    p.wait_status("position 3", lambda s: s.group("pos") == "3")
    p.key(b"\x1b[D")
    p.wait_status("position 2", lambda s: s.group("pos") == "2")

    p.key(b"q")
    check(p.finish() == 0, "q quits with status 0")
    check(p.output.endswith(b"\n"), "the status line is ended")

    p = Player(program, module)
    p.wait_status("a status line", lambda s: True)
    p.key(b"\x1b")
    check(p.finish() == 0, "Escape quits with status 0")

    # Ctrl-C: the terminal sends the interrupt; the player ends and puts the terminal back.
    p = Player(program, module)
    p.wait_status("a status line", lambda s: True)
    p.key(b"\x03")
    check(p.finish() == 130, "an interrupt ends the player with status 130")

    p = Player(program, module, "--paused")
    start = p.wait_status("paused at start", lambda s: s.group("paused"))
    if start:
        check(seconds(start) == 0 and start.group("pos") == "0" and start.group("row") == "0",
              "no time or position while paused at start: " + start.group(0))
    p.key(b" ")
    p.wait_status("playing after space", lambda s: s.group("paused") is None and s.group("row") != "0")
    p.key(b"q")
    check(p.finish() == 0, "q quits")

    # On a narrow terminal the line is cut short of the last column, so that it never wraps.
    p = Player(program, module, "--paused", columns=40)
    deadline = time.monotonic() + HANG_GUARD
    while time.monotonic() < deadline and p.output.count(b"\r") < 3:
        time.sleep(0.02)
    p.key(b"q")
    check(p.finish() == 0, "q quits on 40 columns")
    drawn = [piece for piece in p.output.decode("ascii", "replace").split("\r") if piece.endswith("\x1b[K")]
    check(len(drawn) >= 2, "status lines drawn on 40 columns: %r" % p.output[:200])
    for piece in drawn:
        check(piece == "dali4                 0:00  pos   0 row\x1b[K", "cut to 39 columns: %r" % piece)


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    main(sys.argv[1], sys.argv[2])
    if failures:
        sys.exit(1)
    print("all checks passed")
