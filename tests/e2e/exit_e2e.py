"""The viewer losing its window or its X connection at a random moment after the start-up answer:
while set-up runs (the vsync warning may be open) or during the first frames. Every time it must
end by itself with status 0, without a signal, a sanitizer report or a box left behind.

    exit_e2e.py KIND CYCLES TOOLS...

KIND is one of LOSSES below; ZARVIK_E2E_SEED repeats a run's random moments. With
ZARVIK_E2E_SOAK=1 every cycle runs whatever the earlier ones gave, and the last line counts
the hangs, crashes and other failures (tests/e2e/soak_exit.sh adds them up)."""

import os
import random
import shutil
import signal
import subprocess
import sys
import threading
import time

from harness import Failure, Session, check, wait_for

TITLE = "Zarvik Reader"
# What sanitizers and the C++ runtime print when a run goes wrong at exit.
REPORTS = ("Sanitizer", "runtime error:", "terminate called", "Aborted", "X connection to")


class Hang(Failure):
    pass


class Crash(Failure):
    pass


class Tools:
    def __init__(self, probe, viewer):
        self.probe, self.viewer = probe, viewer


def window_of(s):
    return wait_for("the viewer's window", lambda: (s.mapped(TITLE) or [None])[0])


def kill_client(s):
    """A window manager's force-quit: XKillClient on the viewer's window."""
    window = window_of(s)
    subprocess.run(["xdotool", "windowkill", window.id], env=s.env, stderr=subprocess.DEVNULL)


def destroy_window(s):
    """Another client destroys the window; the viewer's connection stays."""
    window = window_of(s)
    s.probe("destroy", window.id)


def kill_server(s):
    os.killpg(s.server.pid, signal.SIGKILL)
    s.server.wait()


# kind: (what is lost, whether the X server outlives the loss and serves the next cycle)
LOSSES = {
    "windowkill": (kill_client, True),
    "windowdestroy": (destroy_window, True),
    "serverkill": (kill_server, False),
}


class Output:
    """What the viewer writes, read as it comes: a full pipe would stall a chatty viewer."""

    def __init__(self, process):
        self.chunks = []
        self.reader = threading.Thread(target=self._read, args=(process.stdout,), daemon=True)
        self.reader.start()

    def _read(self, stream):
        for chunk in iter(lambda: stream.read1(65536), b""):
            self.chunks.append(chunk)

    def text(self):
        return b"".join(self.chunks).decode(errors="replace")


def ended_quietly(s, process, written, lost_at):
    """Waits for the viewer, then for every process of its group (a box it forked), and returns
    its status, the seconds from the loss to its end, whether a process outlived it, and what it
    wrote. A box left on the screen is a fault: the program it belonged to is gone."""
    try:
        code = wait_for("the viewer to end", lambda: process.poll() is not None and [process.returncode],
                        timeout=30, poll=0.01)[0]
    except Failure:
        raise Hang("the viewer did not end:\n%s\n%s" % (written.text()[-3000:], stacks(process.pid)))
    took = time.monotonic() - lost_at

    left_behind = not wait_for_or_false(lambda: not live_members(process.pid), 5)
    if left_behind:
        os.killpg(process.pid, signal.SIGKILL)
    written.reader.join(timeout=10)
    return code, took, left_behind, written.text()


def stacks(group):
    """Where every thread of the group's processes waits, when a debugger is at hand."""
    if not shutil.which("gdb"):
        return "(no gdb here to show where it waits)"
    text = ""
    for pid in live_members(group):
        result = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt 30"],
                                capture_output=True, text=True, timeout=60)
        # The GL driver's own worker threads only wait for work: left out.
        threads = [t for t in result.stdout.split("\nThread ")[1:] if "llvmpipe" not in t.partition("\n")[0]]
        text += "process %d:\nThread %s\n" % (pid, "\nThread ".join(threads)[-20000:])
    return text


def live_members(group):
    """Processes of the group that still run: a zombie whose parent went waits for whoever
    adopted it, which may take its time, but it shows nothing and holds nothing."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as file:
                fields = file.read().rpartition(")")[2].split()
        except OSError:
            continue
        if int(fields[2]) == group and fields[0] != "Z":
            members.append(int(entry))
    return members


def wait_for_or_false(condition, timeout):
    try:
        return wait_for("", condition, timeout)
    except Failure:
        return False


def box_of(s, process, written, caption):
    """The viewer's box with this caption, once it shows; a viewer that ends or hangs first fails."""
    def shown():
        if process.poll() is not None:
            raise Failure('the viewer ended with %s before its "%s" box:\n%s' %
                          (process.returncode, caption, written.text()[-3000:]))
        return (s.mapped(caption) or [None])[0]
    try:
        return wait_for('the "%s" box' % caption, shown)
    except Failure as failure:
        if process.poll() is not None:
            raise
        raise Failure("%s; the windows: %r\n%s" % (failure, s.windows(), stacks(process.pid)))


def cycle(s, t, rng, lose):
    """One run: answer the question, wait for a random moment, lose, judge the end."""
    process = s.start_viewer(t.viewer)
    written = Output(process)
    question = box_of(s, process, written, "<3")
    subprocess.run(["xdotool", "key", "--window", question.id, "Escape"], env=s.env, stderr=subprocess.DEVNULL)
    if rng.random() < 0.5:
        moment = "set-up"
        time.sleep(rng.uniform(0.0, 0.4))
    else:
        moment = "first frames"
        warning = box_of(s, process, written, "Warning")
        subprocess.run(["xdotool", "key", "--window", warning.id, "Return"], env=s.env, stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0.0, 0.6))
    lose(s)
    code, took, left_behind, output = ended_quietly(s, process, written, time.monotonic())
    what = "during %s" % moment
    if code < 0 or any(r in output for r in REPORTS):
        raise Crash("exit status %s, or a report, %s:\n%s" % (code, what, output[-3000:]))
    check(code == 0, "exit status %s %s:\n%s" % (code, what, output[-3000:]))
    check(not left_behind, "a process of the viewer outlived it %s" % what)
    return moment, took


def close(s):
    """Ends the session's programs and server and removes its folder."""
    s.close()
    shutil.rmtree(s.directory, ignore_errors=True)


def main(argv):
    kind, cycles = argv[1], int(argv[2])
    lose, server_survives = LOSSES[kind]
    t = Tools(*argv[3:])
    seed = int(os.environ.get("ZARVIK_E2E_SEED", time.time_ns() % 1000000))
    rng = random.Random(seed)
    print("%s, %d cycles, seed %d" % (kind, cycles, seed))
    soak = os.environ.get("ZARVIK_E2E_SOAK") == "1"
    moments = {}
    failures = {Hang: 0, Crash: 0, Failure: 0}
    # Seconds from each loss to the viewer's end: reported, not judged (a busy machine).
    ends = []
    s = None
    try:
        for n in range(cycles):
            if s is None:
                s = Session(t)
            try:
                moment, took = cycle(s, t, rng, lose)
                moments[moment] = moments.get(moment, 0) + 1
                ends.append(took)
                if took > 1.0:
                    print("slow end in cycle %d: %.3f s after the loss during %s" % (n + 1, took, moment), flush=True)
            except Failure as failure:
                print("FAILED in cycle %d: %s" % (n + 1, failure), flush=True)
                if not soak:
                    return 1
                failures[type(failure)] += 1
                server_lost = True  # a fresh server and session after any failure
            else:
                server_lost = not server_survives
            if server_lost:
                close(s)
                s = None
    finally:
        if s is not None:
            close(s)
    ends = sorted(ends) or [0.0]
    print("%s: %r; end after the loss: median %.3f s, slowest %.3f s, %d over 1 s" %
          ("passed" if not sum(failures.values()) else "FAILED", moments, ends[len(ends) // 2], ends[-1],
           sum(1 for e in ends if e > 1.0)))
    if soak:
        print("soak %s cycles=%d hangs=%d crashes=%d other=%d slowest=%.3f over1s=%d" %
              (kind, cycles, failures[Hang], failures[Crash], failures[Failure], ends[-1],
               sum(1 for e in ends if e > 1.0)))
    return 1 if sum(failures.values()) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
