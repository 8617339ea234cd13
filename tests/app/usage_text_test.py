"""Both programs' --help is what the README shows, their --version is the project's version (and
zarvik-xm's the mixer's path, which ZARVIK_SIMD caps), and
the viewer's misuse ends with one line of reason, the usage line and status 2, before any window.

usage: usage_text_test.py README.md VERSION zarvik-reader zarvik-xm"""

import os
import re
import subprocess
import sys

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(program, *args):
    # No display: a misused option must answer before anything would open a window.
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    return subprocess.run([program, *args], capture_output=True, text=True, env=env, timeout=60)


def readme_block(readme, command):
    """The indented block that follows the line '    $ COMMAND' in the README, dedented."""
    lines = readme.splitlines()
    start = lines.index("    $ " + command) + 1
    block = []
    for line in lines[start:]:
        if line and not line.startswith("    "):
            break
        block.append(line[4:])
    while block and not block[-1]:
        block.pop()
    return "\n".join(block) + "\n"


def main(readme_path, version, reader, xm):
    with open(readme_path, encoding="utf-8") as f:
        readme = f.read()
    for program, name in ((reader, "zarvik-reader"), (xm, "zarvik-xm")):
        shown = run(program, "--help")
        check(shown.returncode == 0 and shown.stderr == "", "%s --help: status %d, %r"
              % (name, shown.returncode, shown.stderr))
        check(shown.stdout == readme_block(readme, name + " --help"),
              "%s --help differs from the README:\n%s" % (name, shown.stdout))
        said = run(program, "--version")
        first = said.stdout.split("\n")[0] + "\n"
        check(said.returncode == 0 and first == "%s %s\n" % (name, version),
              "%s --version said %r" % (name, said.stdout))
        check(said.stdout == first or name == "zarvik-xm", "%s --version said %r" % (name, said.stdout))

    # zarvik-xm --version names the mixer's path: the widest the processor has, or less under
    # ZARVIK_SIMD; a value it does not know caps nothing.
    def mixer(simd):
        env = dict(os.environ)
        env.pop("ZARVIK_SIMD", None)
        if simd is not None:
            env["ZARVIK_SIMD"] = simd
        said = subprocess.run([xm, "--version"], capture_output=True, text=True, env=env, timeout=60)
        lines = said.stdout.split("\n")
        check(said.returncode == 0 and len(lines) == 3 and lines[2] == "" and lines[1].startswith("mixer: "),
              "ZARVIK_SIMD=%s zarvik-xm --version said %r" % (simd, said.stdout))
        return lines[1][len("mixer: "):] if len(lines) > 1 else None
    order = ["none", "sse2", "avx2"]
    widest = mixer(None)
    check(widest in order, "zarvik-xm --version names no known path: %r" % widest)
    if widest in order:
        for cap in order:
            want = order[min(order.index(cap), order.index(widest))]
            check(mixer(cap) == want, "ZARVIK_SIMD=%s: %r, not %r" % (cap, mixer(cap), want))
        check(mixer("avx512") == widest and mixer("") == widest, "an unknown ZARVIK_SIMD capped the path")

    # The README's key table and the help's keys say the same.
    rows = readme[readme.index("| key | does |\n|---|---|\n") + 25:].split("\n\n")[0]
    table = re.findall(r"^\| (.+?) \| (.+?) \|$", rows, re.M)
    help_text = run(reader, "--help").stdout
    keys = help_text[help_text.index("\nkeys:\n") + 7:]
    help_keys = [tuple(re.split(r"\s{2,}", line.strip(), maxsplit=1)) for line in keys.splitlines() if line]
    check(table == help_keys, "README keys %r, --help keys %r" % (table, help_keys))

    usage = "usage: zarvik-reader [--fullscreen | --fullscreen=desktop | --window] [--mute] [--utf8 | --cp437] [--tabs N] [--scale N] [--] [FILE]\n"
    for args, reason in ((["--bogus"], "unknown option '--bogus'"),
                         (["--window", "--fullscreen", "a.nfo"], "options '--window' and '--fullscreen' exclude each other"),
                         (["a.nfo", "--mute=1"], "option '--mute' takes no value"),
                         (["--fullscreen=wide"], "option '--fullscreen' takes no value other than 'desktop'")):
        misuse = run(reader, *args)
        check(misuse.returncode == 2, "%r: status %d" % (args, misuse.returncode))
        check(misuse.stdout == "", "%r: wrote %r to standard output" % (args, misuse.stdout))
        check(misuse.stderr == "zarvik-reader: %s\n%s" % (reason, usage), "%r: said %r" % (args, misuse.stderr))

    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
