"""End-to-end harness: a private X server per test, the viewer started in a process group of
its own, its windows and message boxes watched and answered from outside as a user would.
The Windows smoke test (tests/win32/reader_smoke.py) runs its cases with the same pieces."""

import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

# Generous, since every wait polls and returns as soon as its condition holds; a loaded machine
# only makes the waits longer, never the tests wrong.
WAIT = float(os.environ.get("ZARVIK_E2E_WAIT", "60"))
POLL = 0.05


class Failure(Exception):
    pass


class Window:
    def __init__(self, line):
        fields, _, self.name = line.partition("\t")
        values = fields.split()
        self.id = values[0]
        (self.mapped, self.x, self.y, self.width, self.height, self.min_width, self.min_height,
         self.max_width, self.max_height, self.decorations) = (int(v) for v in values[1:11])

    def __repr__(self):
        return "%s %r %dx%d+%d+%d%s" % (self.id, self.name, self.width, self.height, self.x, self.y,
                                       "" if self.mapped else " unmapped")


def _same(a, b):
    return (a.id, a.name, a.width, a.height) == (b.id, b.name, b.width, b.height)


def wait_for(what, condition, timeout=WAIT, poll=POLL):
    """Polls `condition` until it returns something true; that value is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(poll)


def start_x_server(width, height, timeout=WAIT):
    """A private Xvfb of that size on a display number of its own choosing: (process, ":N")."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
         "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        start_new_session=True)
    os.close(write_end)
    text = b""
    deadline = time.monotonic() + timeout
    while not text.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(read_end, 64) if ready else b""
        if not chunk:
            os.close(read_end)
            raise Failure("Xvfb did not report a display")
        text += chunk
    os.close(read_end)
    return server, ":" + text.decode().strip()


class Session:
    """One X server of the given size and the programs a test runs on it."""

    def __init__(self, tools, width=1024, height=768):
        self.tools = tools
        self.directory = tempfile.mkdtemp(prefix="zarvik-e2e-")
        self.groups = []
        self.appearances = []  # (id, name, width, height) of each window shown since the viewer started
        self._present = set()
        self.viewer = None
        self.trace_path = os.path.join(self.directory, "trace")
        self._start_server(width, height)

    # --- the X server -------------------------------------------------------------------
    def _start_server(self, width, height):
        self.server, self.display = start_x_server(width, height)
        self.env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER="dummy")
        self.env.pop("SDL_VIDEODRIVER", None)
        wait_for("the X server", lambda: self._probe_ok("screen"))

    def _probe_ok(self, *args):
        return subprocess.run([self.tools.probe, *args], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0

    def probe(self, *args):
        result = subprocess.run([self.tools.probe, *args], env=self.env, capture_output=True, text=True)
        return result.stdout if result.returncode == 0 else None

    def close(self):
        for process in self.groups:
            try:
                os.killpg(process.pid, signal.SIGKILL)  # the program and its forked box children
            except ProcessLookupError:
                pass
            process.wait()
        try:
            os.killpg(self.server.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.server.wait()

    def __enter__(self):
        return self

    def __exit__(self, kind, value, traceback):
        if kind is not None and self.viewer is not None:
            # What the viewer wrote (sanitizer reports among it) tells why a case failed.
            if self.viewer.poll() is None:
                os.killpg(self.viewer.pid, signal.SIGKILL)
            print("viewer output:\n" + self.output()[-6000:])
            print("notes: %r" % self.trace())
        self.close()
        # A passing case leaves nothing behind; a failing one keeps its screenshots and notes.
        if kind is None:
            shutil.rmtree(self.directory, ignore_errors=True)
        else:
            print("the session's files are in " + self.directory)

    # --- windows ------------------------------------------------------------------------
    def windows(self):
        text = self.probe("windows") or ""
        found = [Window(line) for line in text.splitlines() if line]
        present = {(w.id, w.name, w.width, w.height) for w in found if w.mapped}
        self.appearances += sorted(present - self._present)
        self._present = present
        return found

    def mapped(self, name):
        return [w for w in self.windows() if w.mapped and w.name == name]

    def screen(self):
        return tuple(int(v) for v in self.probe("screen").split())

    def image(self, window):
        text = self.probe("image", window.id)
        return tuple(text.split()) if text else None

    def focus(self, window):
        subprocess.run(["xdotool", "windowfocus", window.id], env=self.env, stderr=subprocess.DEVNULL)

    def keys(self, *names):
        """Keys typed on whatever window has the focus (XTEST), as from the keyboard."""
        subprocess.run(["xdotool", "key", *names], env=self.env, stderr=subprocess.DEVNULL, check=True)

    def wheel(self, window, button):
        subprocess.run(["xdotool", "mousemove", "--window", window.id, "100", "100", "click", str(button)],
                       env=self.env, stderr=subprocess.DEVNULL, check=True)

    def request_close(self, window):
        if not self._probe_ok("close", window.id):
            raise Failure("could not send a close request to " + repr(window))

    # --- message boxes ------------------------------------------------------------------
    def wait_box(self, caption):
        """A mapped box with this caption. Boxes are answered one at a time and `answer` waits
        until a box is gone, so the box found is the next one (window ids are reused)."""
        def find():
            boxes = self.mapped(caption)
            return boxes[0] if boxes else None
        return wait_for('a box captioned "%s"' % caption, find)

    def answer(self, box, key):
        """Presses a key in the box (Return: Yes or OK; Escape: No) and waits until it is gone."""
        subprocess.run(["xdotool", "key", "--window", box.id, key], env=self.env, stderr=subprocess.DEVNULL)
        # The next box may come at once with the same window id (a new client reuses the ids
        # the last one freed), so a box is known by its id, caption and size together.
        wait_for("the box %r to go" % box, lambda: not any(_same(w, box) for w in self.windows()))

    def reference_box(self, style, text, caption):
        """What a box with exactly this text and caption looks like on this server: shown by the
        same platform code the viewer uses, captured once drawn, then answered. Call it while no
        other box is open, so nothing overlaps it."""
        process = self.start([self.tools.show_box, style, text, caption])
        box = self.wait_box(caption)
        picture = wait_for("the reference box to be drawn", lambda: self._settled_image(box))
        self.answer(box, "Return")
        process.wait(timeout=WAIT)
        return picture

    def _settled_image(self, window):
        first = self.image(window)
        time.sleep(0.1)
        second = self.image(window)
        # A box is drawn in one pass; before that it is a single colour.
        return first if first and first == second and first[3] == "0" else None

    def expect_box_shows(self, box, picture):
        """Waits until the box shows the reference picture (it is drawn soon after it maps)."""
        last = []

        def matches():
            last[:] = [self.image(box)]
            return last[0] == picture
        try:
            wait_for("the box to show the expected text", matches, timeout=min(WAIT, 20))
        except Failure:
            raise Failure("box %r shows %s, expected %s" % (box, last[0], picture))

    # --- programs -----------------------------------------------------------------------
    def start(self, command, env=None):
        process = subprocess.Popen(command, env=env or self.env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   start_new_session=True, cwd=self.directory)
        self.groups.append(process)
        return process

    def start_viewer(self, binary, fault=None, arguments=()):
        env = dict(self.env, ZARVIK_TRACE=self.trace_path)
        if binary == self.tools.viewer:
            # Under the sanitizers the product's leak check would report what the GL driver
            # held when it was unloaded; the test build, which keeps it loaded, checks leaks.
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        if fault:
            env["ZARVIK_FAULT"] = fault
        self.windows()
        self.appearances = []
        self.viewer = self.start([binary, *arguments], env=env)
        return self.viewer

    def wait_exit(self, timeout=WAIT):
        """Waits for the viewer to end, listing windows meanwhile so no box goes unseen."""
        def ended():
            self.windows()
            return self.viewer.poll() is not None
        wait_for("the viewer to end", ended, timeout)
        return self.viewer.returncode

    def output(self):
        return self.viewer.stdout.read().decode(errors="replace") if self.viewer else ""

    def trace(self):
        try:
            with open(self.trace_path) as file:
                return file.read().splitlines()
        except FileNotFoundError:
            return []

    def wait_trace(self, line):
        return wait_for('the note "%s"' % line, lambda: line in self.trace())

    def boxes_seen(self, caption):
        """Boxes with this caption shown since the viewer started. Every wait lists the windows
        and a box stays until answered, so none goes uncounted."""
        return [entry for entry in self.appearances if entry[1] == caption]


def check(condition, message):
    if not condition:
        raise Failure(message)


def run_case(cases, argv, make_tools):
    """Runs the case named by argv[1] (a function case_NAME in `cases`) with the tools argv
    names after it; prints the outcome and returns the exit status."""
    run = cases.get("case_" + argv[1])
    if run is None:
        print("no case " + argv[1])
        return 2
    try:
        run(make_tools(*argv[2:]))
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    print("passed")
    return 0
