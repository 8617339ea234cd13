"""End-to-end harness: a private X server per test, the viewer started in a process group of
its own, its windows and message boxes watched and answered from outside as a user would.
The Windows smoke test (tests/win32/reader_smoke.py) runs its cases with the same pieces."""

import collections
import os
import select
import shutil
import signal
import socket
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


# The test build's note of the show ("view shown resting manual top 0 flash 7"): flash is the
# flash's opacity in tenths while it runs, else None.
View = collections.namedtuple("View", "shown gliding auto top flash")


def parse_view(line):
    words = line.split()
    if len(words) < 6 or words[0] != "view":
        return None
    flash = int(words[7]) if len(words) >= 8 and words[6] == "flash" else None
    return View(words[1] == "shown", words[2] == "gliding", words[3] == "auto", int(words[5]), flash)


def read_notes(path):
    """The notes in the trace file at `path` (the test build's ZARVIK_TRACE, or a log that a test's
    stand-in program appends to), one a line; none while the file does not exist."""
    try:
        with open(path) as file:
            return file.read().splitlines()
    except FileNotFoundError:
        return []


def glide_rows(notes):
    """The rows line 0 stood on once shown, from the first "drop shown" in `notes` on until the
    text came to rest; None while the drop has not been shown or the text still glides."""
    if "drop shown" not in notes:
        return None
    rows = []
    for view in filter(None, map(parse_view, notes[notes.index("drop shown"):])):
        if view.shown:
            rows.append(view.top)
            if not view.gliding:
                return rows
    return None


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


def wait_agreed(what, judge, take, timeout=WAIT):
    """Takes pictures with `take` until two in a row get the same true judgement from `judge`;
    returns the second. One picture may catch a frame in passing; two that agree do not."""
    last = [None]

    def agreed():
        picture = take()
        verdict = judge(picture)
        previous, last[0] = last[0], verdict
        return picture if verdict and verdict == previous else None
    return wait_for(what, agreed, timeout)


def start_x_server(width, height, timeout=WAIT):
    """A private Xvfb of that size on a display number of its own choosing: (process, ":N")."""
    read_end, write_end = os.pipe()
    # What the server says goes to a file without a name, read only when it fails to start.
    with tempfile.TemporaryFile() as log:
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log, start_new_session=True)
        os.close(write_end)
        text = b""
        deadline = time.monotonic() + timeout
        while not text.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read_end, 64) if ready else b""
            if not chunk:
                os.close(read_end)
                state = "still running" if server.poll() is None else "ended with %d" % server.returncode
                if server.poll() is None:  # nobody else knows of it yet
                    os.killpg(server.pid, signal.SIGKILL)
                    server.wait()
                log.seek(0)
                said = log.read()[-2000:].decode(errors="replace").strip()
                raise Failure("Xvfb did not report a display (%s after %.0f s); it said: %s"
                              % (state, timeout - max(0.0, deadline - time.monotonic()), said or "nothing"))
            text += chunk
    os.close(read_end)
    return server, ":" + text.decode().strip()


class Session:
    """One X server of the given size and the programs a test runs on it."""

    def __init__(self, tools, width=1024, height=768):
        self.tools = tools
        self.directory = tempfile.mkdtemp(prefix="zarvik-e2e-")
        self.keep = False  # set when a case fails: the folder is its evidence
        self.groups = []
        self.appearances = []  # (id, name, width, height) of each window shown since the viewer started
        self._present = set()
        self.viewer = None
        self.trace_path = os.path.join(self.directory, "trace")
        try:
            self._start_server(width, height)
        except BaseException:
            if getattr(self, "server", None) is not None:
                self._stop_server()
            shutil.rmtree(self.directory, ignore_errors=True)  # nothing in it yet
            raise

    # --- the X server -------------------------------------------------------------------
    def _start_server(self, width, height):
        self.server = None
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
        """Ends every program and the X server; the folder goes unless a failure keeps it."""
        for process in self.groups:
            try:
                os.killpg(process.pid, signal.SIGKILL)  # the program and its forked box children
            except ProcessLookupError:
                pass
            process.wait()
        self._stop_server()
        if self.keep:
            print("evidence kept in " + self.directory)
        else:
            shutil.rmtree(self.directory, ignore_errors=True)

    def _stop_server(self):
        # Asked first, so it removes its socket and lock file itself; one killed (as a test may
        # kill it) leaves them, and they are removed here.
        try:
            os.killpg(self.server.pid, signal.SIGTERM)
            self.server.wait(timeout=WAIT)
        except ProcessLookupError:
            pass
        except subprocess.TimeoutExpired:
            os.killpg(self.server.pid, signal.SIGKILL)
        self.server.wait()
        number = self.display.lstrip(":")
        lock = "/tmp/.X%s-lock" % number
        try:
            with open(lock) as file:
                if int(file.read().strip() or 0) == self.server.pid:
                    os.remove(lock)
        except (OSError, ValueError):
            pass
        # Another server may have taken the number since: its socket answers, and stays.
        path = "/tmp/.X11-unix/X" + number
        client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            client.connect(path)
        except ConnectionRefusedError:
            try:
                os.remove(path)
            except FileNotFoundError:
                pass
        except OSError:
            pass
        finally:
            client.close()

    def __enter__(self):
        return self

    def __exit__(self, kind, value, traceback):
        self.keep = self.keep or kind is not None
        if kind is not None and self.viewer is not None:
            # What the viewer wrote (sanitizer reports among it) tells why a case failed.
            states = threads_of(self.viewer.pid) + threads_of(self.server.pid)
            if self.viewer.poll() is None:
                os.killpg(self.viewer.pid, signal.SIGKILL)
            print("viewer output:\n" + self.output()[-6000:])
            print("notes: %r" % self.trace())
            print("threads of the viewer and the X server when the case failed:\n" + states)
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
            wait_for("the box to show the expected text", matches)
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
        return read_notes(self.trace_path)

    def wait_trace(self, line):
        return wait_for('the note "%s"' % line, lambda: line in self.trace())

    def views(self, trace=None):
        """Every note of the show, in order (the test build writes them)."""
        return [v for v in map(parse_view, self.trace() if trace is None else trace) if v]

    def view(self):
        views = self.views()
        return views[-1] if views else None

    def wait_view(self, what, condition, timeout=WAIT):
        """Waits until the show's latest note meets `condition`; returns that note."""
        def met():
            view = self.view()
            return view if view and condition(view) else None
        return wait_for(what, met, timeout)

    def boxes_seen(self, caption):
        """Boxes with this caption shown since the viewer started. Every wait lists the windows
        and a box stays until answered, so none goes uncounted."""
        return [entry for entry in self.appearances if entry[1] == caption]


def threads_of(pid):
    """One line per thread: its name, its state (R running, S sleeping, D in the kernel) and
    where in the kernel it waits, so a stalled program shows what it stalls on."""
    lines = []
    try:
        tasks = sorted(os.listdir("/proc/%d/task" % pid), key=int)
    except OSError:
        return "%d: gone\n" % pid
    for task in tasks:
        base = "/proc/%d/task/%s/" % (pid, task)
        try:
            with open(base + "stat") as file:
                stat = file.read()
            with open(base + "wchan") as file:
                wchan = file.read().strip()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        lines.append("%d/%s %s %s %s" % (pid, task, name, stat[stat.rindex(")") + 2], wchan))
    return "\n".join(lines) + "\n"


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
