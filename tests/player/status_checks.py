"""What the zarvik-xm play tests share (terminal_test.py here, tests/win32/xm_console_test.py):
the status line's format, and checks that are counted rather than stopping at the first."""

import re

STATUS = re.compile(r"^(?P<title>.{20}) +(?P<min>\d+):(?P<sec>\d\d)  pos +(?P<pos>\d+) row +(?P<row>\d+)  "
                    r"L(?P<left>[#.]{8}) R(?P<right>[#.]{8})  vol +(?P<vol>\d+) ?(?P<paused>paused)?$")

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return condition
