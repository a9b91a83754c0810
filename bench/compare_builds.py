#!/usr/bin/env python3
"""Two builds of v6809 compared byte for byte: every fixture of tests/e2e and
generated programs (bench/genprog.py, with and without macros and
conditionals, both styles, several seeds), each in several listing modes. For
every run the exit status, standard output, standard error and every file the
run leaves (object, listing) must be the same; the date of page headings is
masked. Use it to show that a change of the code changes no output:

    compare_builds.py --reference OLD/v6809 --candidate build/v6809 [--seeds 4]
                      [--lines 3000] [--keep DIR]

Prints one line per difference and a count at the end; the exit status is 1
when anything differs.
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
FIXTURES = os.path.join(ROOT, "tests", "e2e")
DATE = re.compile(rb"(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                  rb"[ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}")

# Listing modes every input is assembled in besides its own command line.
MODES = [["-q", "{name}", "-N"], ["-q", "{name}", "out", "-DX"], ["{name}", "out", "-T"],
         ["-q", "--diagnostics", "{name}", "-ET"], ["-q", "{name}", "-LT"], ["{name}", "-N"],
         ["-q", "{name}", "out", "--cycles", "-DX"]]


def masked(data):
    return DATE.sub(b"Ddd Mmm dd yyyy hh:mm", data)


def run(assembler, inputs, args, stdin, work):
    """Runs one build in a fresh copy of the inputs; returns what it left."""
    os.makedirs(work)
    for source, target in inputs:
        if os.path.isdir(source):
            shutil.copytree(source, work, dirs_exist_ok=True)
        else:
            shutil.copy(source, os.path.join(work, target))
    before = set(os.listdir(work))
    try:
        p = subprocess.run([assembler] + args, cwd=work, input=stdin, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=120)
        outcome = {"status": p.returncode, "stdout": masked(p.stdout), "stderr": p.stderr}
    except subprocess.TimeoutExpired:
        outcome = {"status": "timeout", "stdout": b"", "stderr": b""}
    for f in sorted(set(os.listdir(work)) - before):
        path = os.path.join(work, f)
        if os.path.isfile(path):
            with open(path, "rb") as h:
                outcome["file " + f] = masked(h.read())
    return outcome


def compare(opts, label, inputs, args, stdin, counter):
    counter[0] += 1
    work = os.path.join(opts.work, "run%d" % counter[0])
    a = run(opts.reference, inputs, args, stdin, os.path.join(work, "reference"))
    b = run(opts.candidate, inputs, args, stdin, os.path.join(work, "candidate"))
    differs = [k for k in sorted(set(a) | set(b)) if a.get(k) != b.get(k)]
    if differs:
        print("%s %s: %s differ (%s)" % (label, shlex.join(args), ", ".join(differs), work))
        return 1
    if not opts.keep:
        shutil.rmtree(work)
    return 0


def fixtures():
    for f in sorted(os.listdir(FIXTURES)):
        if not f.endswith(".asm"):
            continue
        name = f[:-4]
        base = os.path.join(FIXTURES, name)
        inputs = [(base + ".asm", name + ".asm")]
        if os.path.isdir(base + ".files"):
            inputs.append((base + ".files", None))
        stdin = b""
        if os.path.exists(base + ".stdin"):
            with open(base + ".stdin", "rb") as h:
                stdin = h.read()
        own = ["-q", name, "-T"]
        if os.path.exists(base + ".args"):
            with open(base + ".args") as h:
                own = shlex.split(h.read())
        yield name, inputs, own, stdin


def programs(opts, folder):
    for seed in range(1, opts.seeds + 1):
        for style in ("code", "comments"):
            for extra in ([], ["--macros", "--conditionals"]):
                name = "gen%d%s%s" % (seed, style, "mc" if extra else "")
                path = os.path.join(folder, name + ".asm")
                subprocess.run([sys.executable, os.path.join(HERE, "genprog.py"), "--lines", str(opts.lines),
                                "--style", style, "--seed", str(seed), "-o", path] + extra, check=True)
                yield name, [(path, name + ".asm")], None, b""


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--reference", required=True, help="the assembler the output must match")
    p.add_argument("--candidate", required=True, help="the assembler under test")
    p.add_argument("--seeds", type=int, default=4, help="generated programs per style and option set")
    p.add_argument("--lines", type=int, default=3000, help="lines of each generated program")
    p.add_argument("--keep", help="keep every run's files in this folder (else only differing runs)")
    opts = p.parse_args()
    opts.reference = os.path.abspath(opts.reference)
    opts.candidate = os.path.abspath(opts.candidate)

    with tempfile.TemporaryDirectory(prefix="v6809-compare-") as temp:
        opts.work = os.path.abspath(opts.keep) if opts.keep else os.path.join(temp, "runs")
        generated = os.path.join(temp, "programs")
        os.makedirs(generated)
        counter = [0]
        failures = 0
        cases = list(fixtures()) + list(programs(opts, generated))
        for name, inputs, own, stdin in cases:
            runs = ([own] if own else []) + [[w.format(name=name) for w in mode] for mode in MODES]
            for args in runs:
                failures += compare(opts, name, inputs, args, stdin, counter)
        print("%d runs, %d differ" % (counter[0], failures))
        if failures and not opts.keep:
            print("(the differing runs are lost with the temporary folder: use --keep DIR)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
