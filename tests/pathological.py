#!/usr/bin/env python3
"""Feeds the real assembler inputs nobody should write, and some that arrive by
mistake: each run must end in its message within seconds, in a bounded address
space, and a run that stops early must not leave an object file that looks
complete.

usage: pathological.py ASSEMBLER DUMP
"""
import os
import random
import resource
import subprocess
import sys
import tempfile
import time

SECONDS = 10
SANITIZED_SECONDS = 120  # the sanitizers make a run ten times slower or more
# Address space a run may take. The sanitizers reserve terabytes of shadow
# memory, so a sanitized build runs without the limit.
MEMORY = 256 << 20


def run(assembler, work, args, memory, seconds):
    """Exit status, standard output and error, and seconds of one run, in at most
    `memory` bytes of address space (none when it is 0)."""
    def limit():
        if memory:
            resource.setrlimit(resource.RLIMIT_AS, (memory, memory))

    start = time.monotonic()
    try:
        done = subprocess.run([assembler] + args, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=seconds * 2, preexec_fn=limit)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"no end within {seconds * 2} s")
    return done.returncode, done.stdout, done.stderr, time.monotonic() - start


def object_complete(dump, work):
    path = os.path.join(work, "prog.obj")
    if not os.path.exists(path):
        return False
    return subprocess.run([dump, path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def binary():
    rng = random.Random(6809)
    return bytes(rng.randrange(256) for _ in range(200000)) + b"\0" * 5000 + b"\x1a" * 100 + b"\xff" * 5000


# name, source, arguments, exit status, a text that must be on standard output, object complete.
# A failed run keeps its object file only with --keep-object: those that end
# normally must still have written it whole.
CASES = [
    ("1 MB on one line", lambda: b" FCB " + b"1," * 500000 + b"1\n", ["-q", "--keep-object", "prog", "-ET"], 1,
     b"LINE TOO LONG", True),
    ("100,000 nested parentheses", lambda: b" FDB " + b"(" * 100000 + b"1" + b")" * 100000 + b"\n",
     ["-q", "--keep-object", "prog", "-ET"], 1, b"LINE TOO LONG", True),
    ("10,000 operators", lambda: b" FDB 1" + b"+1" * 10000 + b"\n", ["-q", "--keep-object", "prog", "-ET"], 1,
     b"LINE TOO LONG", True),
    ("a 30,000-deep IF nest", lambda: b" IF 1\n" * 30000 + b" NOP\n" + b" ENDIF\n" * 30000,
     ["-q", "--keep-object", "prog", "-ET"], 1, b"NESTED CONDITIONAL ASSEMBLY UNBALANCE", True),
    ("a macro that calls itself forever", lambda: b"R MACRO\n R\n ENDM\n R\n",
     ["-q", "--keep-object", "prog", "-ET"], 1, b"MACRO STACK OVERFLOW", False),
    ("a macro argument of 10,000 characters", lambda: b"M MACRO A\n FCB A\n ENDM\n M " + b"1" * 10000 + b"\n",
     ["-q", "--keep-object", "prog", "-ET"], 1, b"LINE TOO LONG", True),
    ("a FCB of 1,000 items", lambda: b" FCB " + b"7," * 999 + b"7\n", ["-q", "--keep-object", "prog", "-ET"], 1,
     b"LINE TOO LONG", True),
    ("binary bytes", binary, ["-q", "--keep-object", "prog", "-ET"], 1, b"*****", True),
    ("a 50 MB source",
     lambda: b"* a line of commentary, as most lines of a real program have\n LDA #1 ; and one of code\n" * 600000,
     ["-q", "prog", "-N"], 0, b"", True),
]


def main():
    assembler, dump = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with open(assembler, "rb") as f:
        sanitized = b"__asan" in f.read()
    memory = 0 if sanitized else MEMORY
    allowed = SANITIZED_SECONDS if sanitized else SECONDS
    failures = []
    for name, source, args, status, text, complete in CASES:
        with tempfile.TemporaryDirectory(prefix="v6809-patho-") as work:
            with open(os.path.join(work, "prog.asm"), "wb") as f:
                f.write(source())
            try:
                code, out, err, seconds = run(assembler, work, args, memory, allowed)
            except AssertionError as e:
                failures.append(f"{name}: {e}")
                continue
            problems = []
            if code != status:
                problems.append(f"exit status {code}, expected {status}")
            if text and text not in out:
                problems.append(f"{text!r} not on standard output")
            if seconds > allowed:
                problems.append(f"{seconds:.1f} s")
            if object_complete(dump, work) != complete:
                problems.append("the object file is " + ("not " if complete else "") + "complete")
            if err:
                problems.append(f"standard error: {err[:200]!r}")
            print(f"{name}: {seconds:.2f} s" + ("" if not problems else " -- " + "; ".join(problems)))
            if problems:
                failures.append(name)
    if failures:
        print("failed: " + ", ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
