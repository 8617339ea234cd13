"""The viewer end to end under a private X server: start-up question, window, full screen,
warnings, keys, close requests, fatal errors. One case per run: viewer_e2e.py CASE TOOLS..."""

import os
import resource
import sys
import time

from harness import Failure, Session, check, run_case, wait_for, WAIT

QUESTION = ("question", "Would you like to run in f-f-ffullscreen mode?", "<3")
FULLSCREEN_WARNING = ("warning", "Could not enter in fullscreen mode!", "Warning")
VSYNC_WARNING = ("warning", "Could not activate vsync!", "Warning")
TITLE = "Zarvik Reader"
# The notes of an orderly end, after the last frame.
ORDERLY_END = ["shutdown", "scene deleted", "context deleted", "render thread ended", "window destroyed",
               "application deleted", "exit"]
# The status after a "Fatal Error" box: the program failed, whatever order it ended in.
FATAL_STATUS = 1


def fatal(text):
    return ("error", text, "Fatal Error")


class Tools:
    def __init__(self, probe, show_box, viewer, faults):
        self.probe, self.show_box, self.viewer, self.faults = probe, show_box, viewer, faults


def answer_question(s, picture, key):
    box = s.wait_box("<3")
    s.expect_box_shows(box, picture)
    s.answer(box, key)


def main_window(s):
    return wait_for("the viewer's window", lambda: (s.mapped(TITLE) or [None])[0])


def expect_windowed(window):
    check((window.width, window.height) == (720, 480), "client area is %dx%d" % (window.width, window.height))
    check((window.min_width, window.min_height, window.max_width, window.max_height) == (720, 480, 720, 480),
          "the window can be resized: %r" % window)
    check(window.decorations != 0, "the window has no frame")


def open_windowed(s, binary, fault=None, extra_references=()):
    """Starts the viewer, answers No and the vsync warning; returns the window and the pictures
    of `extra_references`."""
    question = s.reference_box(*QUESTION)
    vsync = s.reference_box(*VSYNC_WARNING)
    extras = [s.reference_box(*r) for r in extra_references]
    s.start_viewer(binary, fault)
    answer_question(s, question, "Escape")
    window = main_window(s)
    box = s.wait_box("Warning")
    s.expect_box_shows(box, vsync)
    s.answer(box, "Return")
    return window, extras


def press_until_exit(s, window, key):
    """The product writes no notes, so it cannot tell when set-up is done: the key is pressed
    until the program ends (presses before set-up are ignored)."""
    def ended():
        if s.viewer.poll() is None:
            s.focus(window)
            s.keys(key)
            for _ in range(10):
                if s.viewer.poll() is not None:
                    break
                time.sleep(0.05)
        return s.viewer.poll() is not None
    wait_for("the viewer to end after " + key, ended)
    return s.wait_exit()


def expect_orderly_end(s, code, status=0):
    check(code == status, "exit code %s, not %s" % (code, status))
    trace = s.trace()
    check(trace[-len(ORDERLY_END):] == ORDERLY_END, "shutdown out of order: %r" % trace)
    check(trace.count("application deleted") == 1, "application deleted %d times" % trace.count("application deleted"))
    check(trace.index("init") < trace.index("frame"), "a frame before init: %r" % trace)


def key_notes(s):
    return [line for line in s.trace() if line.startswith("key ")]


# --- cases -------------------------------------------------------------------------------

def case_question_no_gives_window(t):
    with Session(t) as s:
        question = s.reference_box(*QUESTION)
        vsync = s.reference_box(*VSYNC_WARNING)
        s.start_viewer(t.viewer)
        answer_question(s, question, "Escape")
        window = main_window(s)
        expect_windowed(window)
        box = s.wait_box("Warning")
        s.expect_box_shows(box, vsync)
        s.answer(box, "Return")
        check(s.viewer.poll() is None, "the viewer ended after the vsync warning")
        check(press_until_exit(s, window, "Escape") == 0, "exit code not 0")
        check(len(s.boxes_seen("Warning")) == 1 and not s.boxes_seen("Fatal Error"),
              "unexpected boxes: %r" % s.appearances)


def case_fullscreen_refused_warns_then_windowed(t):
    with Session(t, 1024, 768) as s:
        question = s.reference_box(*QUESTION)
        refused = s.reference_box(*FULLSCREEN_WARNING)
        vsync = s.reference_box(*VSYNC_WARNING)
        s.start_viewer(t.viewer)
        answer_question(s, question, "Return")
        box = s.wait_box("Warning")
        s.expect_box_shows(box, refused)
        check(not s.mapped(TITLE), "a window is shown before the warning is answered")
        s.answer(box, "Return")
        window = main_window(s)
        expect_windowed(window)
        box = s.wait_box("Warning")
        s.expect_box_shows(box, vsync)
        s.answer(box, "Return")
        check(s.screen() == (1024, 768), "the display mode changed")
        check(press_until_exit(s, window, "Escape") == 0, "exit code not 0")
        check(s.screen() == (1024, 768), "the display mode changed")


def case_fullscreen_accepted(t):
    with Session(t, 720, 480) as s:
        question = s.reference_box(*QUESTION)
        vsync = s.reference_box(*VSYNC_WARNING)
        s.start_viewer(t.viewer)
        answer_question(s, question, "Return")
        # The first warning is the vsync one: full screen needed none.
        box = s.wait_box("Warning")
        s.expect_box_shows(box, vsync)
        window = main_window(s)
        check((window.x, window.y, window.width, window.height) == (0, 0, 720, 480),
              "not covering the screen: %r" % window)
        check(window.decorations == 0, "the full-screen window has a frame")
        s.answer(box, "Return")
        check(press_until_exit(s, window, "Escape") == 0, "exit code not 0")
        check(len(s.boxes_seen("Warning")) == 1, "more than one warning")


def case_escape_ends_in_order(t):
    with Session(t) as s:
        window, _ = open_windowed(s, t.faults)
        s.wait_trace("frame")
        s.focus(window)
        s.keys("F1", "Up", "Next")
        s.wheel(window, 4)  # away from the user
        s.wheel(window, 5)
        expected = ["key 70", "key 26", "key 22", "key 26", "key 28"]
        wait_for("the keys to reach the scene", lambda: key_notes(s) == expected)
        s.focus(window)
        s.keys("Escape")
        expect_orderly_end(s, s.wait_exit())
        check(window.id not in [w.id for w in s.windows()], "the window outlived the program")


def case_close_request_ends_in_order(t):
    with Session(t) as s:
        window, _ = open_windowed(s, t.faults)
        s.wait_trace("frame")
        s.request_close(window)
        expect_orderly_end(s, s.wait_exit())


def case_alt_f4_ends_in_order(t):
    with Session(t) as s:
        window, _ = open_windowed(s, t.faults)
        s.wait_trace("frame")
        s.focus(window)
        s.keys("alt+F4")
        expect_orderly_end(s, s.wait_exit())


def case_keys_before_setup_change_nothing(t):
    with Session(t) as s:
        question = s.reference_box(*QUESTION)
        s.start_viewer(t.faults)
        answer_question(s, question, "Escape")
        window = main_window(s)
        box = s.wait_box("Warning")  # the render thread waits in set-up while it is open
        s.focus(window)
        s.keys("Escape", "F1")
        s.wheel(window, 4)
        for note in ("ignored key 1b", "ignored key 70", "ignored wheel"):
            s.wait_trace(note)
        s.answer(box, "Return")
        s.wait_trace("frame")
        check(s.viewer.poll() is None and s.mapped(TITLE), "the early Escape ended the program")
        s.focus(window)
        s.keys("F2")
        wait_for("F2 to reach the scene", lambda: key_notes(s))
        check(key_notes(s) == ["key 71"], "early keys reached the scene: %r" % key_notes(s))
        s.focus(window)
        s.keys("Escape")
        expect_orderly_end(s, s.wait_exit())


def case_close_before_setup_is_kept(t):
    with Session(t) as s:
        question = s.reference_box(*QUESTION)
        s.start_viewer(t.faults)
        answer_question(s, question, "Escape")
        window = main_window(s)
        box = s.wait_box("Warning")
        s.request_close(window)
        s.wait_trace("close kept")
        check(s.viewer.poll() is None and s.mapped(TITLE), "the early close request took the window")
        s.answer(box, "Return")
        expect_orderly_end(s, s.wait_exit())


def case_vsync_missing_warns_and_goes_on(t):
    with Session(t) as s:
        window, _ = open_windowed(s, t.faults, "missing-swap-control")
        s.wait_trace("frame")
        s.focus(window)
        s.keys("F1")
        wait_for("a key to reach the running scene", lambda: key_notes(s) == ["key 70"])
        s.focus(window)
        s.keys("Escape")
        expect_orderly_end(s, s.wait_exit())


def fatal_at_startup(t, fault, message, vsync_first):
    with Session(t) as s:
        question = s.reference_box(*QUESTION)
        vsync = s.reference_box(*VSYNC_WARNING)
        failure = s.reference_box(*fatal(message))
        s.start_viewer(t.faults, fault)
        answer_question(s, question, "Escape")
        main_window(s)
        if vsync_first:
            box = s.wait_box("Warning")
            s.expect_box_shows(box, vsync)
            s.answer(box, "Return")
        box = s.wait_box("Fatal Error")
        s.expect_box_shows(box, failure)
        check(s.mapped(TITLE), "the window is gone while the error shows")
        s.answer(box, "Return")
        code = s.wait_exit()
        check(code == FATAL_STATUS, "exit code %s after the error" % code)
        check(len(s.boxes_seen("Fatal Error")) == 1, "%d error boxes" % len(s.boxes_seen("Fatal Error")))
        check(len(s.boxes_seen("Warning")) == (1 if vsync_first else 0), "unexpected warnings")
        trace = s.trace()
        check("init" not in trace and "shutdown" not in trace, "a scene was made or shut down: %r" % trace)
        check(trace == ["render thread ended", "window destroyed", "application deleted", "exit"],
              "not one orderly end: %r" % trace)


def case_fatal_missing_bitmap(t):
    fatal_at_startup(t, "missing-bitmap", "Can't load bitmap from resource", vsync_first=True)


def case_fatal_missing_buffer_objects(t):
    fatal_at_startup(t, "missing-buffer-objects",
                     "Couldn't load:\tGL_ARB_vertex_buffer_object\nReason:\tNecessary extensions unsupported!",
                     vsync_first=False)


def case_fatal_in_update_shuts_down(t):
    with Session(t) as s:
        window, (failure,) = open_windowed(s, t.faults, "update-throws", [fatal("update failed!")])
        box = s.wait_box("Fatal Error")
        s.expect_box_shows(box, failure)
        check("shutdown" not in s.trace(), "shut down before the error was shown")
        check(s.mapped(TITLE), "the window is gone while the error shows")
        s.answer(box, "Return")
        expect_orderly_end(s, s.wait_exit(), FATAL_STATUS)
        check(len(s.boxes_seen("Fatal Error")) == 1, "more than one error box")


def case_close_while_fatal_error_shows_still_shuts_down(t):
    with Session(t) as s:
        window, (failure,) = open_windowed(s, t.faults, "update-throws", [fatal("update failed!")])
        box = s.wait_box("Fatal Error")
        s.expect_box_shows(box, failure)
        s.request_close(window)
        s.answer(box, "Return")
        expect_orderly_end(s, s.wait_exit(), FATAL_STATUS)


def vm_size(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024
    raise Failure("no VmSize for %d" % pid)


def case_out_of_memory_while_reading_shows_fatal_error(t):
    # A document of a million 40-byte lines needs about 45 MB, its text and 4 bytes a line; the
    # address space is capped while the vsync warning holds set-up, 16 MB above what the viewer
    # holds then, so reading it runs out of memory. One allocator arena for all threads: a
    # thread's own arena reserves 64 MB of address space before the cap is taken, room the
    # reading could fill without running out. The box must still come: what the failed set-up
    # held is released.
    with Session(t) as s:
        failure = s.reference_box(*fatal("std::bad_alloc"))
        path = os.path.join(s.directory, "huge.nfo")
        with open(path, "wb") as file:
            file.write((b"x" * 39 + b"\n") * 1000000)
        s.env["MALLOC_ARENA_MAX"] = "1"
        question = s.reference_box(*QUESTION)
        s.start_viewer(t.faults, arguments=[path])
        answer_question(s, question, "Escape")
        main_window(s)
        box = s.wait_box("Warning")
        cap = vm_size(s.viewer.pid) + (16 << 20)
        resource.prlimit(s.viewer.pid, resource.RLIMIT_AS, (cap, cap))
        s.answer(box, "Return")
        box = s.wait_box("Fatal Error")
        s.expect_box_shows(box, failure)
        s.answer(box, "Return")
        code = s.wait_exit()
        check(code == FATAL_STATUS, "exit code %s after the error" % code)
        trace = s.trace()
        check("init" not in trace and trace[-3:] == ["window destroyed", "application deleted", "exit"],
              "not one orderly end: %r" % trace)


if __name__ == "__main__":
    sys.exit(run_case(globals(), sys.argv, Tools))
