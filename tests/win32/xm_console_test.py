"""zarvik-xm.exe under Wine: raw PCM on standard output is the WAV's data byte for byte, into a
file and through a pipe; the play status line on a console shown on a pseudo-terminal stays on
its line, whole below the width and cut short of it above, with no escape code in sight.

usage: xm_console_test.py wine-run zarvik-xm.exe MODULE.xm"""

import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "player"))
from status_checks import STATUS, check, failures  # noqa: E402

HANG_GUARD = 60  # seconds; only so that a broken run ends instead of hanging
CSI = re.compile(rb"\x1b\[([0-9;?]*)([@-~])")


class Screen:
    """What a terminal shows of the bytes written to it: enough of ECMA-48 for what Wine's console
    writes to a tty. A lone ESC shows as an arrow, the way a Windows console draws it."""

    def __init__(self, rows, columns):
        self.rows, self.columns = rows, columns
        self.lines = [[" "] * columns for _ in range(rows)]
        self.row = self.column = 0
        self.line_feeds = 0  # every time the cursor went down a line, scrolling or not
        self.rest = b""

    def feed(self, data):
        data, self.rest = self.rest + data, b""
        i = 0
        while i < len(data):
            byte = data[i]
            if byte == 0x1B:
                sequence = CSI.match(data, i)
                if sequence:
                    self._control(sequence.group(1).decode(), chr(sequence.group(2)[0]))
                    i = sequence.end()
                    continue
                if i + 1 >= len(data) or (data[i + 1:i + 2] == b"[" and len(data) - i < 16):
                    self.rest = data[i:]  # the rest of it comes with the next read
                    return
                self._put("\u2190")
            elif byte == 0x0D:
                self.column = 0
            elif byte == 0x0A:
                self._line_feed()
            elif byte == 0x08:
                self.column = max(0, self.column - 1)
            elif byte >= 0x20:
                self._put(chr(byte))
            i += 1

    def text(self, row):
        return "".join(self.lines[row]).rstrip()

    def all_text(self):
        return "\n".join(self.text(r) for r in range(self.rows))

    def _line_feed(self):
        self.line_feeds += 1
        if self.row + 1 < self.rows:
            self.row += 1
        else:
            self.lines = self.lines[1:] + [[" "] * self.columns]

    def _put(self, character):
        if self.column >= self.columns:
            self.column = 0
            self._line_feed()
        self.lines[self.row][self.column] = character
        self.column += 1

    def _control(self, parameters, final):
        if parameters.startswith("?"):
            return  # modes such as the cursor's visibility
        numbers = [int(p) if p else 0 for p in parameters.split(";")] if parameters else []
        n = max(numbers[0], 1) if numbers else 1
        line = self.lines[self.row]
        if final == "C":
            self.column = min(self.columns - 1, self.column + n)
        elif final == "D":
            self.column = max(0, self.column - n)
        elif final == "A":
            self.row = max(0, self.row - n)
        elif final == "B":
            self.row = min(self.rows - 1, self.row + n)
        elif final == "G":
            self.column = min(self.columns, n) - 1
        elif final in "Hf":
            self.row = min(self.rows, max(numbers[0] if numbers else 1, 1)) - 1
            self.column = min(self.columns, max(numbers[1] if len(numbers) > 1 else 1, 1)) - 1
        elif final == "K":
            mode = numbers[0] if numbers else 0
            start, end = {0: (self.column, self.columns), 1: (0, self.column + 1)}.get(mode, (0, self.columns))
            for c in range(start, min(end, self.columns)):
                line[c] = " "
        elif final == "X":
            for c in range(self.column, min(self.columns, self.column + n)):
                line[c] = " "
        elif final == "J" and (numbers[0] if numbers else 0) == 2:
            self.lines = [[" "] * self.columns for _ in range(self.rows)]


def standard_output_is_binary(wine_run, program, module, folder):
    wav = os.path.join(folder, "song.wav")
    raw = os.path.join(folder, "song.raw")
    args = [wine_run, program, "render", "--seconds", "10", module]
    rendered = subprocess.run(args + [wav], stdin=subprocess.DEVNULL, capture_output=True)
    if not check(rendered.returncode == 0, "render to a WAV file: " + rendered.stderr.decode(errors="replace")):
        return
    with open(wav, "rb") as f:
        data = f.read()[44:]
    check(len(data) == 1920000, "10 s of 48000 Hz 16-bit stereo are 1,920,000 bytes, not %d" % len(data))
    check(data.count(b"\n") > 1000, "the song's data holds line feeds to be translated")
    with open(raw, "wb") as f:
        to_file = subprocess.run(args + ["-"], stdin=subprocess.DEVNULL, stdout=f, stderr=subprocess.PIPE)
    with open(raw, "rb") as f:
        in_file = f.read()
    piped = subprocess.run(args + ["-"], stdin=subprocess.DEVNULL, capture_output=True)
    for how, run, got in (("into a file", to_file, in_file), ("through a pipe", piped, piped.stdout)):
        check(run.returncode == 0, "render - %s succeeds (status %d: %s)"
              % (how, run.returncode, run.stderr.decode(errors="replace").strip()))
        check(got == data, "render - %s gives the WAV's data (%d bytes, %d expected)" % (how, len(got), len(data)))


class Console:
    """zarvik-xm play on a pseudo-terminal of the given width, read through a Screen."""

    def __init__(self, wine_run, program, module, columns):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))

        def controlling_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        # Wine's own messages go to standard error; the console's output is what the screen shows.
        self.process = subprocess.Popen([wine_run, program, "play", module], stdin=slave, stdout=slave,
                                        stderr=subprocess.DEVNULL, start_new_session=True,
                                        preexec_fn=controlling_terminal)
        os.close(slave)
        self.screen = Screen(24, columns)

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    return
                if not data:
                    return
                self.screen.feed(data)

    def wait(self, what, condition):
        deadline = time.monotonic() + HANG_GUARD
        while time.monotonic() < deadline:
            self.pump(0.05)
            if condition():
                return True
        check(False, "no " + what + " on the screen:\n" + self.screen.all_text())
        return False

    def status_row(self):
        return self.screen.text(self.screen.row)

    def key(self, keys):
        os.write(self.master, keys)

    def finish(self):
        try:
            status = self.process.wait(HANG_GUARD)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            status = self.process.wait()
            check(False, "the player did not end")
        self.pump(0.5)
        os.close(self.master)
        return status


def status_line_stays_on_its_line(wine_run, program, module, columns):
    console = Console(wine_run, program, module, columns)
    whole = columns > 79
    shown = (lambda: console.status_row().startswith("dali4") and
             (" vol " in console.status_row() if whole else len(console.status_row()) >= columns - 1))
    if console.wait("status line at %d columns" % columns, shown):
        line_feeds = console.screen.line_feeds
        console.key(b" ")
        # The paused line is the longest: on 80 columns it is whole and ends in the last but one.
        if whole:
            console.wait("paused status line", lambda: console.status_row().endswith(" paused"))
        console.pump(1.0)
        row = console.status_row()
        check(console.screen.line_feeds == line_feeds,
              "the status line stays on its line at %d columns:\n%s" % (columns, console.screen.all_text()))
        check(len(row) <= columns - 1, "the line ends short of the last column: %r" % row)
        check("\u2190" not in console.screen.all_text() and "[K" not in console.screen.all_text(),
              "no escape code shows:\n" + console.screen.all_text())
        if whole:
            check(STATUS.match(row) is not None and row.endswith("vol 25 paused"), "the paused line whole: %r" % row)
        else:
            check(row.startswith("dali4"), "the line is the status cut short: %r" % row)
    console.key(b"q")
    check(console.finish() == 0, "q quits with status 0 at %d columns" % columns)


def main():
    wine_run, program, module = sys.argv[1:4]
    with tempfile.TemporaryDirectory(prefix="zarvik-xm-console-") as folder:
        standard_output_is_binary(wine_run, program, module, folder)
    for columns in (80, 60):
        status_line_stays_on_its_line(wine_run, program, module, columns)
    if failures:
        print("FAILED: %d checks" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
