#!/usr/bin/env python3
"""The v6809 benchmark: generated programs of 20,000 and 60,000 lines, assembled
in quiet mode without a listing (-N), with a full disk listing (-D) and with a
disk listing and cross-reference (-DX). Prints one table: the median wall time
of several runs (taking turns with the other runs of the same style), lines per second, machine instructions per source line (both
passes, the whole process, under callgrind when valgrind is installed) and peak
resident memory (GNU time when it is installed); then the ratios that matter:
a listing against none, and 60,000 lines against 20,000.

    run_bench.py --assembler build/v6809 [--runs 11] [--work build/bench]
                 [--macros] [--conditionals] [--xref]

The programs are written once into the work folder by genprog.py; the same
arguments always give the same programs. --macros and --conditionals make the
programs use those directives; --xref measures -DX too, once the cross
reference is listed.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = [20000, 60000]
STYLES = ["code", "comments"]
MODES = [("-q", "-N"), ("-D", "-D"), ("-DX", "-DX")]
GNU_TIME = "/usr/bin/time"


def generate(work, name, args):
    path = os.path.join(work, name + ".asm")
    if not os.path.exists(path):
        subprocess.run([sys.executable, os.path.join(HERE, "genprog.py"), "-o", path] + args, check=True)
    return name


def run_once(assembler, work, name, option):
    """Wall time in seconds of one run, and its exit status."""
    start = time.perf_counter()
    p = subprocess.run([assembler, "-q", name, option], cwd=work, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    return elapsed, p.returncode


def peak_memory(assembler, work, name, option):
    """Peak resident memory in KiB, as GNU time reports it; None without it."""
    if not os.access(GNU_TIME, os.X_OK):
        return None
    p = subprocess.run([GNU_TIME, "-f", "%M", assembler, "-q", name, option], cwd=work,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        return int(p.stderr.decode().strip().splitlines()[-1])
    except (ValueError, IndexError):
        return None


def instructions(assembler, work, name, option):
    if shutil.which("valgrind") is None:
        return None
    out = os.path.join(work, "callgrind.%s%s.out" % (name, option))
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, assembler, "-q", name, option],
                   cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(out) as f:
        for line in f:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    return None


def measure_all(args, jobs):
    """Measures every (name, lines, option) of jobs. The runs take turns, one
    of each job a round, so that a busy moment of the machine falls on all of
    them alike."""
    times = {job: [] for job in jobs}
    failed = {}
    for _ in range(args.runs):
        for job in jobs:
            if job in failed:
                continue
            name, _, option = job
            elapsed, status = run_once(args.assembler, args.work, name, option)
            if status != 0:
                failed[job] = status
            times[job].append(elapsed)
    results = {}
    for job in jobs:
        name, lines, option = job
        if job in failed:
            results[job] = {"failed": failed[job]}
            continue
        results[job] = {
            "wall": statistics.median(times[job]),
            "rss": peak_memory(args.assembler, args.work, name, option),
            "instr": None if args.no_callgrind else instructions(args.assembler, args.work, name, option),
            "lines": lines,
        }
    return results


def row(program, lines, mode, m):
    head = "%-16s %7d  %-4s" % (program, lines, mode)
    if m is None:
        return head + " %10s %12s %12s %9s" % ("n/a", "n/a", "n/a", "n/a")
    if "failed" in m:
        return head + "   fails with exit status %d" % m["failed"]
    per_line = "%.0f" % (m["instr"] / lines) if m["instr"] is not None else "n/a"
    rss = "%.1f" % (m["rss"] / 1024) if m["rss"] is not None else "n/a"
    return head + " %10.1f %12.0f %12s %9s" % (m["wall"] * 1000, lines / m["wall"], per_line, rss)


def ratio(a, b, key):
    if a is None or b is None or "failed" in a or "failed" in b or not a.get(key) or not b.get(key):
        return "n/a"
    return "%.2f" % (a[key] / b[key])


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--assembler", required=True)
    p.add_argument("--runs", type=int, default=11)
    p.add_argument("--work", default="bench-work")
    p.add_argument("--no-callgrind", action="store_true")
    p.add_argument("--macros", action="store_true", help="programs with macro definitions and calls")
    p.add_argument("--conditionals", action="store_true", help="programs with IF/ELSE/ENDIF blocks")
    p.add_argument("--xref", action="store_true", help="measure -DX (the cross-reference listing) as well")
    args = p.parse_args()
    args.extra = (["--macros"] if args.macros else []) + (["--conditionals"] if args.conditionals else [])
    args.suffix = ("m" if args.macros else "") + ("c" if args.conditionals else "")
    args.assembler = os.path.abspath(args.assembler)
    args.work = os.path.abspath(args.work)
    os.makedirs(args.work, exist_ok=True)

    results = {}
    print("%-16s %7s  %-4s %10s %12s %12s %9s" % ("program", "lines", "mode", "median ms", "lines/s",
                                                 "instr/line", "peak MB"))
    for style in STYLES:
        jobs = []
        for lines in SIZES:
            name = generate(args.work, "%s%d%s" % (style, lines, args.suffix),
                            ["--lines", str(lines), "--style", style] + args.extra)
            jobs += [(name, lines, option) for _, option in MODES if option != "-DX" or args.xref]
        measured = measure_all(args, jobs)
        for lines in SIZES:
            for mode, option in MODES:
                m = next((v for (n, l, o), v in measured.items() if l == lines and o == option), None)
                results[(style, lines, mode)] = m
                print(row(style, lines, mode, m), flush=True)
    # Capacity: 60,000 lines with 20,000 labels whose names crowd some hash buckets.
    name = generate(args.work, "labels60000" + args.suffix, ["--lines", "60000", "--labels", "20000"] + args.extra)
    job = (name, 60000, "-N")
    print(row("code, 20k labels", 60000, "-q", measure_all(args, [job])[job]), flush=True)

    print()
    print("listing against none (-D / -q):")
    for style in STYLES:
        for lines in SIZES:
            q, d = results[(style, lines, "-q")], results[(style, lines, "-D")]
            print("  %-8s %5d lines: wall %s, instructions %s" % (style, lines, ratio(d, q, "wall"),
                                                                  ratio(d, q, "instr")))
    print("60,000 lines against 20,000:")
    for style in STYLES:
        for mode, _ in MODES:
            small, large = results[(style, SIZES[0], mode)], results[(style, SIZES[1], mode)]
            print("  %-8s %-3s: wall %s, instructions %s" % (style, mode, ratio(large, small, "wall"),
                                                            ratio(large, small, "instr")))


if __name__ == "__main__":
    main()
