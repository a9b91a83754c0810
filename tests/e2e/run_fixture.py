#!/usr/bin/env python3
"""Runs one end-to-end fixture of tests/e2e against the real programs.

A fixture NAME.asm comes with:
  NAME.lst    expected standard output (page-heading dates masked)
  NAME.dump   expected v6809dump text of the object file (optional)
  NAME.args   the command line, words split as by a shell (default: -q NAME -T)
  NAME.stdin  standard input (default: empty)
  NAME.exit   expected exit status (default: 0)
  NAME.listing  expected content of the disk listing file NAME.lst (dates masked)
  NAME.stderr   expected standard error (default: anything, which is shown)
  NAME.files/ further files copied beside the source (include files)
A fixture may be a link to a program under examples/; one without NAME.lst and
NAME.dump only has to assemble with the expected exit status. A run that fails
must leave no NAME.obj behind, unless its command line says --keep-object.
Every fixture is assembled a second time with -w: warnings go to standard
error only, so standard output, the object file and the disk listing must be
the same bytes with and without them.
A failing fixture prints a unified diff of expected against actual.
"""
import argparse
import difflib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

DATE = re.compile(rb"(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                  rb"[ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}")
MASK = b"Ddd Mmm dd yyyy hh:mm"


def read(path, default=None):
    if not os.path.exists(path):
        return default
    with open(path, "rb") as f:
        return f.read()


def show_diff(what, expected, actual):
    exp = expected.decode("latin-1").splitlines(keepends=True)
    act = actual.decode("latin-1").splitlines(keepends=True)
    sys.stdout.write(f"--- {what} differs\n")
    for line in difflib.unified_diff(exp, act, "expected", "actual"):
        sys.stdout.write(repr(line)[1:-1] + "\n" if "\t" in line or "\f" in line or "\r" in line else line)
    if not line_end(exp) == line_end(act):
        sys.stdout.write("(the last line ends differently)\n")


def line_end(lines):
    return lines[-1][-1:] if lines else ""


def assemble(opts, base, name, work, args, stdin):
    shutil.copy(opts.fixture, os.path.join(work, name + ".asm"))
    extra = base + ".files"
    if os.path.isdir(extra):
        shutil.copytree(extra, work, dirs_exist_ok=True)
    return subprocess.run([opts.assembler] + args, cwd=work, input=stdin,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)


def same_without_warnings(name, work, run, quiet_work, quiet):
    """The run with -w must differ from the first one on standard error only."""
    ok = True
    if DATE.sub(MASK, quiet.stdout) != DATE.sub(MASK, run.stdout):
        show_diff(f"{name}: standard output with -w", DATE.sub(MASK, run.stdout), DATE.sub(MASK, quiet.stdout))
        ok = False
    # Every file both runs wrote (the object file, a disk listing, a make rule).
    # A run that fails for its warnings alone (--warnings-as-errors) leaves no
    # object file, which the one with -w keeps.
    for folder, _, files in os.walk(quiet_work):
        for file in files:
            produced = os.path.relpath(os.path.join(folder, file), quiet_work)
            first, second = read(os.path.join(work, produced)), read(os.path.join(quiet_work, produced))
            if first is not None and DATE.sub(MASK, first) != DATE.sub(MASK, second):
                print(f"{name}: {produced} differs with -w")
                ok = False
    return ok


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--assembler", required=True)
    parser.add_argument("--dump", default="none")
    parser.add_argument("fixture")
    opts = parser.parse_args()

    base = opts.fixture[:-4]
    name = os.path.basename(base)
    args_text = read(base + ".args")
    args = shlex.split(args_text.decode()) if args_text is not None else ["-q", name, "-T"]
    stdin = read(base + ".stdin", b"")
    with tempfile.TemporaryDirectory(prefix="v6809-e2e-") as work, \
            tempfile.TemporaryDirectory(prefix="v6809-e2e-w-") as quiet_work:
        try:
            run = assemble(opts, base, name, work, args, stdin)
            quiet = assemble(opts, base, name, quiet_work, ["-w"] + args, stdin)
        except subprocess.TimeoutExpired:
            print(f"{name}: the assembler did not finish within 60 seconds")
            return 1
        ok = same_without_warnings(name, work, run, quiet_work, quiet)

        expected_status = int((read(base + ".exit", b"0") or b"0").strip())
        if run.returncode != expected_status:
            print(f"{name}: exit status {run.returncode}, expected {expected_status}")
            ok = False
        actual = DATE.sub(MASK, run.stdout)
        expected = read(base + ".lst")
        if expected is not None and expected != actual:
            show_diff(f"{name}: standard output", expected, actual)
            ok = False

        obj_left = os.path.exists(os.path.join(work, name + ".obj"))
        if run.returncode != 0 and obj_left and "--keep-object" not in args:
            print(f"{name}: the failed run left {name}.obj behind")
            ok = False

        expected_dump = read(base + ".dump")
        dump_stderr = b""
        if expected_dump is not None:
            if opts.dump == "none":
                print(f"{name}: no v6809dump to check the object file with")
                return 1
            obj = os.path.join(work, name + ".obj")
            dump = subprocess.run([opts.dump, obj], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
            dump_stderr = dump.stderr
            if dump.stdout != expected_dump:
                show_diff(f"{name}: v6809dump {name}.obj", expected_dump, dump.stdout)
                ok = False
        expected_listing = read(base + ".listing")
        if expected_listing is not None:
            listing = read(os.path.join(work, name + ".lst"))
            if listing is None:
                print(f"{name}: no disk listing file {name}.lst was written")
                ok = False
            elif DATE.sub(MASK, listing) != expected_listing:
                show_diff(f"{name}: disk listing {name}.lst", expected_listing, DATE.sub(MASK, listing))
                ok = False

        # A sanitizer's report fails the fixture whatever the exit status says.
        for stream in (run.stderr, dump_stderr):
            if any(sign in stream for sign in (b"ERROR: AddressSanitizer", b"runtime error:", b"ERROR: LeakSanitizer")):
                print(f"{name}: a sanitizer reported a fault")
                ok = False

        expected_stderr = read(base + ".stderr")
        if expected_stderr is not None:
            if run.stderr != expected_stderr:
                show_diff(f"{name}: standard error", expected_stderr, run.stderr)
                ok = False
        elif run.stderr:
            sys.stdout.write(run.stderr.decode("latin-1"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
