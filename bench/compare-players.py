#!/usr/bin/env python3
"""CPU time of zarvik-xm render against two established players, module by module.

Each player renders each module once through to 48000 Hz 16-bit stereo PCM, one process per
module and player, its user + system CPU time read from the kernel and the bytes it wrote counted.
The rounds interleave the players module by module (in a rotating order), so that a busy machine
slows them alike. A ratio is how many times more CPU the other player takes than ours, taken
within each round; printed is the median over the rounds with its spread (lowest..highest), per
module and over the whole corpus, and the weakest module by its median ratio.

Each player must render the same length. Where one does not (libopenmpt ends some modules early),
the module is marked and its ratios compare CPU per second rendered instead.

The players compared, as Debian packages them (not needed by the tests):
    scripts/install-deps bench        (xmp, openmpt123)
xmp renders with linear interpolation, openmpt123 with its two-tap (linear) filter and without
dithering (which adds about 9 % to its time), both at 48000 Hz like ours. ZARVIK_SIMD=sse2 (or
--simd sse2) caps our mixer's vector path; the path used is printed.

With --instructions each player renders each module once under callgrind instead (valgrind,
also in the bench set), and the ratios are of the instructions each process ran: the same on a
quiet machine and a busy one, where CPU time is not, but blind to what an instruction costs.

usage: bench/compare-players.py ZARVIK_XM [--rounds N] [--simd avx2|sse2|none] [--corpus DIR]
                                [--instructions [--jobs N]] [MODULE.xm ...]
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CORPUS = os.path.join(HERE, "..", "..", "shared", "corpus", "xm")
BYTES_PER_SECOND = 48000 * 4
# Lengths within this much of each other count as the same (players round the end differently).
SAME_LENGTH_SECONDS = 0.25


def commands(zarvik_xm):
    return {
        "zarvik-xm": lambda f: [zarvik_xm, "render", "--once", f, "-"],
        "xmp": lambda f: ["xmp", "--norc", "--nocmd", "-q", "-i", "linear", "-f", "48000", "-c", f],
        "openmpt123": lambda f: ["openmpt123", "--batch", "--quiet", "--no-float", "--samplerate", "48000",
                                 "--channels", "2", "--filter", "2", "--dither", "0", "--stdout", f],
    }


def bytes_written(process):
    """How many bytes `process` wrote to its standard output, read through to the end."""
    written = 0
    while True:
        chunk = process.stdout.read(1 << 20)
        if not chunk:
            return written
        written += len(chunk)


def run(argv, env):
    """(user + system CPU seconds, bytes written) of one run; fails on a failed run."""
    process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL, env=env)
    written = bytes_written(process)
    _, status, usage = os.wait4(process.pid, 0)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit("%s failed with status %d" % (" ".join(argv), code))
    return usage.ru_utime + usage.ru_stime, written


def count_instructions(argv, env, folder):
    """(instructions the process ran, bytes written), from one run under callgrind."""
    log = os.path.join(folder, "%d.log" % id(argv))
    process = subprocess.Popen(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", "--log-file=" + log]
                               + argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                               env=env)
    written = bytes_written(process)
    if process.wait() != 0:
        sys.exit("%s failed under callgrind with status %d" % (" ".join(argv), process.returncode))
    with open(log) as f:
        found = re.search(r"refs:\s*([\d,]+)", f.read())
    if not found:
        sys.exit("callgrind gave no count for " + " ".join(argv))
    return int(found.group(1).replace(",", "")), written


def compare_instructions(players, modules, env, jobs):
    names = list(players)
    ours, others = names[0], names[1:]
    with tempfile.TemporaryDirectory(prefix="compare-players-") as folder:
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            runs = {(m, p): pool.submit(count_instructions, players[p](m), env, folder) for m in modules for p in names}
            counts = {key: run.result() for key, run in runs.items()}
    print("%-32s %9s %9s %9s  %-8s %-8s" % ("module (M instructions)", *names, *("x " + o for o in others)))
    totals = {p: 0.0 for p in names}
    ratios = {o: {} for o in others}
    uneven = []
    for module in modules:
        length = {p: counts[(module, p)][1] / BYTES_PER_SECOND for p in names}
        same = max(length.values()) - min(length.values()) <= SAME_LENGTH_SECONDS
        if not same:
            uneven.append("%s: %s" % (os.path.basename(module),
                                       ", ".join("%s %.2f s" % (p, length[p]) for p in names)))
        for p in names:
            totals[p] += counts[(module, p)][0] * (1.0 if same else length[ours] / max(length[p], 1e-6))
        mine = counts[(module, ours)][0] / max(length[ours], 1e-6)
        for o in others:
            ratios[o][module] = counts[(module, o)][0] / max(length[o], 1e-6) / max(mine, 1e-9)
        print("%-32s %9.1f %9.1f %9.1f  %-8.2f %-8.2f%s" % (
            os.path.basename(module)[:32], *(counts[(module, p)][0] / 1e6 for p in names),
            *(ratios[o][module] for o in others), "" if same else "  * lengths differ"))
    print("%-32s %9.1f %9.1f %9.1f  %-8.2f %-8.2f" % (
        "whole corpus", *(totals[p] / 1e6 for p in names), *(totals[o] / max(totals[ours], 1e-9) for o in others)))
    for o in others:
        weakest = min(modules, key=lambda m: ratios[o][m])
        print("weakest against %s: %s, %.2f" % (o, os.path.basename(weakest), ratios[o][weakest]))
    for line in uneven:
        print("* not the same length (ratios per second rendered): " + line)


def spread(values):
    return "%.2f (%.2f..%.2f)" % (statistics.median(values), min(values), max(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("zarvik_xm", help="the zarvik-xm program to measure")
    parser.add_argument("modules", nargs="*", help="modules (default: every .xm in the corpus)")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--simd", choices=("avx2", "sse2", "none"), help="cap our mixer's vector path")
    parser.add_argument("--corpus", default=DEFAULT_CORPUS)
    parser.add_argument("--instructions", action="store_true", help="count instructions under callgrind instead")
    parser.add_argument("--jobs", type=int, default=1, help="callgrind runs at once (--instructions)")
    args = parser.parse_args()

    env = dict(os.environ)
    if args.simd:
        env["ZARVIK_SIMD"] = args.simd
    zarvik_xm = os.path.abspath(args.zarvik_xm)
    players = commands(zarvik_xm)
    for name in ("xmp", "openmpt123") + (("valgrind",) if args.instructions else ()):
        if shutil.which(name) is None:
            sys.exit("%s is not installed (scripts/install-deps bench)" % name)
    modules = args.modules or sorted(os.path.join(args.corpus, f) for f in os.listdir(args.corpus)
                                     if f.endswith(".xm"))
    if not modules:
        sys.exit("no modules")
    version = subprocess.run([zarvik_xm, "--version"], capture_output=True, text=True, env=env).stdout.split("\n")
    mixer = version[1] if len(version) > 1 else "mixer: ?"
    if args.instructions:
        print("%s, %s, instructions under callgrind" % (version[0], mixer))
        compare_instructions(players, modules, env, max(args.jobs, 1))
        return
    print("%s, %s, %d rounds" % (version[0], mixer, args.rounds))

    names = list(players)
    times = {(m, p): [] for m in modules for p in names}
    lengths = {(m, p): set() for m in modules for p in names}
    for round_number in range(args.rounds):
        for index, module in enumerate(modules):
            shift = (round_number + index) % len(names)
            for player in names[shift:] + names[:shift]:
                seconds, written = run(players[player](module), env)
                times[(module, player)].append(seconds)
                lengths[(module, player)].add(written)

    ours, others = names[0], names[1:]
    print("%-32s %9s %9s %9s  %-20s %-20s" % ("module (median CPU ms)", *names, *("x " + o for o in others)))
    ratios = {(m, o): [] for m in modules for o in others}
    round_totals = {p: [0.0] * args.rounds for p in names}
    uneven = []
    for module in modules:
        length = {p: max(lengths[(module, p)]) / BYTES_PER_SECOND for p in names}
        same = max(length.values()) - min(length.values()) <= SAME_LENGTH_SECONDS
        if not same:
            uneven.append("%s: %s" % (os.path.basename(module),
                                       ", ".join("%s %.2f s" % (p, length[p]) for p in names)))
        for r in range(args.rounds):
            for p in names:
                scale = 1.0 if same else length[ours] / max(length[p], 1e-6)
                round_totals[p][r] += times[(module, p)][r] * scale
            for o in others:
                mine = max(times[(module, ours)][r] / max(length[ours], 1e-6), 1e-9)
                theirs = times[(module, o)][r] / max(length[o], 1e-6)
                ratios[(module, o)].append(theirs / mine)
        print("%-32s %9.1f %9.1f %9.1f  %-20s %-20s%s" % (
            os.path.basename(module)[:32], *(1000 * statistics.median(times[(module, p)]) for p in names),
            *(spread(ratios[(module, o)]) for o in others), "" if same else "  * lengths differ"))
    corpus = {o: [round_totals[o][r] / max(round_totals[ours][r], 1e-9) for r in range(args.rounds)] for o in others}
    print("%-32s %9.1f %9.1f %9.1f  %-20s %-20s" % (
        "whole corpus", *(1000 * statistics.median(round_totals[p]) for p in names), *(spread(corpus[o]) for o in others)))
    for o in others:
        weakest = min(modules, key=lambda m: statistics.median(ratios[(m, o)]))
        print("weakest against %s: %s, %s" % (o, os.path.basename(weakest), spread(ratios[(weakest, o)])))
    for line in uneven:
        print("* not the same length (ratios per second rendered; the corpus total counts that module's "
              "time at our length): " + line)


if __name__ == "__main__":
    main()
