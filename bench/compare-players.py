#!/usr/bin/env python3
"""CPU time of zarvik-xm render against two established players, module by module.

Each player renders each module once through to 48000 Hz 16-bit stereo PCM thrown away, one
process per module and player, its user + system CPU time read from the kernel. The rounds
interleave the players module by module (in a rotating order), so that a busy machine slows
them alike; the median of the rounds counts. Printed: per module the CPU milliseconds and how
many times more CPU each other player takes than ours, then the same over the whole corpus.

The players compared, as Debian packages them (not needed by the tests):
    sudo apt-get install xmp openmpt123
xmp renders with linear interpolation, openmpt123 with its two-tap (linear) filter, both at
48000 Hz like ours.

usage: bench/compare-players.py ZARVIK_XM [--rounds N] [--corpus DIR] [MODULE.xm ...]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CORPUS = os.path.join(HERE, "..", "..", "shared", "corpus", "xm")


def commands(zarvik_xm):
    return {
        "zarvik-xm": lambda f: [zarvik_xm, "render", "--once", f, "-"],
        "xmp": lambda f: ["xmp", "--norc", "--nocmd", "-q", "-i", "linear", "-f", "48000", "-c", f],
        "openmpt123": lambda f: ["openmpt123", "--batch", "--quiet", "--no-float", "--samplerate", "48000",
                                 "--channels", "2", "--filter", "2", "--stdout", f],
    }


def cpu_seconds(argv):
    """User + system CPU seconds of one run, its output discarded; fails on a failed run."""
    with open(os.devnull, "wb") as sink:
        process = subprocess.Popen(argv, stdout=sink, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit("%s failed with status %d" % (" ".join(argv), process.returncode))
    return usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("zarvik_xm", help="the zarvik-xm program to measure")
    parser.add_argument("modules", nargs="*", help="modules (default: every .xm in the corpus)")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--corpus", default=DEFAULT_CORPUS)
    args = parser.parse_args()

    players = commands(os.path.abspath(args.zarvik_xm))
    for name in ("xmp", "openmpt123"):
        if shutil.which(name) is None:
            sys.exit("%s is not installed (sudo apt-get install xmp openmpt123)" % name)
    modules = args.modules or sorted(os.path.join(args.corpus, f) for f in os.listdir(args.corpus)
                                     if f.endswith(".xm"))
    if not modules:
        sys.exit("no modules")

    names = list(players)
    times = {(m, p): [] for m in modules for p in names}
    for round_number in range(args.rounds):
        for index, module in enumerate(modules):
            shift = (round_number + index) % len(names)
            for player in names[shift:] + names[:shift]:
                times[(module, player)].append(cpu_seconds(players[player](module)))

    medians = {key: statistics.median(values) for key, values in times.items()}
    others = names[1:]
    print("%-48s %10s %10s %10s %8s %8s" % ("module (CPU ms)", *names, *("x " + o for o in others)))
    totals = {p: 0.0 for p in names}
    lowest = {o: None for o in others}
    for module in modules:
        ours = max(medians[(module, names[0])], 1e-6)
        for p in names:
            totals[p] += medians[(module, p)]
        ratios = [medians[(module, o)] / ours for o in others]
        for o, r in zip(others, ratios):
            lowest[o] = r if lowest[o] is None else min(lowest[o], r)
        print("%-48s %10.1f %10.1f %10.1f %8.2f %8.2f" % (
            os.path.basename(module)[:48], *(1000 * medians[(module, p)] for p in names), *ratios))
    print("%-48s %10.1f %10.1f %10.1f %8.2f %8.2f" % (
        "whole corpus", *(1000 * totals[p] for p in names), *(totals[o] / max(totals[names[0]], 1e-6) for o in others)))
    print("lowest per-module ratio: " + ", ".join("%s %.2f" % (o, lowest[o]) for o in others))


if __name__ == "__main__":
    main()
