"""A drop that runs the viewer out of memory, in a real window: the address space is capped a
little above what the running viewer holds, then a document of a million lines is dropped. The
drop is refused, the shown document stays, no box comes, and the viewer goes on taking drops.
One case per run: drop_memory_e2e.py CASE x11probe show_box zarvik-reader zarvik-reader-faults
xdnd_drop.py"""

import os
import resource
import sys
import time

from drop_e2e import Tools, drop
from harness import Session, check, run_case, wait_for
from scene_e2e import shape, solid_top_line, start, write_bar_document
from viewer_e2e import vm_size


def case_drop_out_of_memory_keeps_the_document(t):
    with Session(t) as s:
        path = os.path.join(s.directory, "art.nfo")
        write_bar_document(path)
        # One allocator arena for all threads: a thread's own arena reserves address space before
        # the cap is taken, room the reading could fill without running out.
        s.env["MALLOC_ARENA_MAX"] = "1"
        v = start(s, t, arguments=(path,), binary=t.faults)
        wait_for("the file's bar at the top", lambda: solid_top_line(v.shot()))
        v.keys("F2")
        before = shape(v.settled(), 0, 24)
        # A million 40-byte lines need about 45 MB, their text and 4 bytes a line: far above the
        # room left under the cap.
        huge = os.path.join(s.directory, "huge.nfo")
        with open(huge, "wb") as file:
            file.write((b"x" * 39 + b"\n") * 1000000)
        _, hard = resource.prlimit(s.viewer.pid, resource.RLIMIT_AS)
        cap = vm_size(s.viewer.pid) + (16 << 20)
        resource.prlimit(s.viewer.pid, resource.RLIMIT_AS, (cap, hard))
        drop(s, v, huge)
        wait_for("the drop to be read", lambda: "drop not read" in s.trace())
        resource.prlimit(s.viewer.pid, resource.RLIMIT_AS, (hard, hard))
        for _ in range(5):
            after = shape(v.shot(), 0, 24)
            check(len(before & after) >= 0.95 * max(len(before), len(after)),
                  "the document changed after a drop that ran out of memory")
            time.sleep(0.2)
        check(s.viewer.poll() is None, "the viewer ended")
        check(not s.boxes_seen("Fatal Error"), "a Fatal Error box came")
        # Still taking drops: with the room back, a small file replaces the document.
        other = os.path.join(s.directory, "other.nfo")
        with open(other, "wb") as file:
            file.write(b"another file\r\n")
        drop(s, v, other)
        wait_for("the next drop shown", lambda: "drop shown" in s.trace())
        wait_for("the bar gone", lambda: not solid_top_line(v.shot()))
        v.keys("Escape")
        check(s.wait_exit() == 0, "exit code not 0")


if __name__ == "__main__":
    sys.exit(run_case(globals(), sys.argv, Tools))
