#!/usr/bin/env python3
"""Runs the example programs and the CPU test of tests/run with the real
v6809, v6809link and v6809run, and checks what each prints, leaves in memory
and the status it ends with. Every program in examples/ must have a case here.

    run_programs.py --bin build --examples examples --tests tests/run [--only NAME]

The expected texts, registers and cycle counts are worked out by hand from
the programs and the datasheet's cycle counts (see the comments of each
case). Prints "N passed, N failed" and a unified diff for each failure.
"""
import argparse
import difflib
import os
import shutil
import subprocess
import sys
import tempfile

# hello.asm and serial.asm linked at $E000: 37 cycles to the first greeting,
# 230 a greeting (LEAX 9, LBSR 9, 7 characters of 27, the end of the string
# 14, INC 6, BRA 3). The 435th begins at 99857; its fifth character's STA
# would begin at 100002, past the limit: 434 greetings and HELL, PC at the
# STA of PUTS ($E02A), 56 instructions a greeting, 8 before the first, 35 in
# the last.
HELLO_OUT = "HELLO\r\n" * 434 + "HELL\n" + \
    "PC=E02A A=4F B=02 DP=00 X=E035 Y=0000 U=0000 S=7FFE CC=50 CYCLES=100002 INSTRUCTIONS=24347\n"

# memcopy.asm with START called: CODE at its ORG $1000, DATA (TABLE, NAME,
# BUFFER) from $0000. LDX 3, LDY 4, LDB 2, six rounds of LDA ,X+ 6, STA ,Y+
# 6, DECB 2, BNE 3, RTS 5: 116 cycles, 28 instructions. DECB leaves Z.
MEMCOPY_REGS = "PC=0000 A=06 B=00 DP=00 X=0006 Y=0010 U=0000 S=8000 CC=54 CYCLES=116 INSTRUCTIONS=28\n"

# UDIV16 of 1000 by 7 called alone: 29 cycles in, 66 for each of the four 1
# bits of the quotient 142, 55 for each of the twelve 0 bits, 21 out; the
# last SUBD borrows (N, C), LEAY ends at 0 (Z).
DIVIDE_REGS = "PC=0000 A=00 B=8E DP=00 X=0006 Y=0000 U=0000 S=8000 CC=5D CYCLES=974 INSTRUCTIONS=196\n"

CASES = [
    {"name": "hello",
     "sources": ["examples/hello", "examples/serial"],
     "link": ["--base", "0xE000", "-o", "hello.s19", "hello", "serial"],
     "run": ["--acia", "$A000", "--max-cycles", "100000", "--registers", "hello.s19"],
     "stdout": HELLO_OUT,
     "stderr": "v6809run: stopped at $E02A after 100002 cycles, the limit of --max-cycles\n",
     "status": 2},
    # Ends with SWI through the zero vector: the message copied to $0400 and
    # $5A as hexadecimal behind it; TOTAL ($0013, DATA from $0000) holds 1+2+3+$100.
    {"name": "demo",
     "sources": ["examples/demo"],
     "run": ["demo.obj", "--dump", "$0400-$040C", "--dump", "$0013-$0014"],
     "stdout": "0400: 48 45 4C 4C 4F 2C 20 36 38 30 39 35 41\n0013: 01 06\n",
     "status": 0},
    {"name": "memcopy-call",
     "sources": ["examples/memcopy"],
     "run": ["memcopy.obj", "--call", "START", "--set", "S=$8000", "--poke", "0=1,2,3,4,5,6",
             "--registers", "--dump", "$000A-$000F"],
     "stdout": MEMCOPY_REGS + "000A: 01 02 03 04 05 06\n",
     "status": 0},
    {"name": "memcopy-json",
     "sources": ["examples/memcopy"],
     "run": ["memcopy.obj", "--call", "START", "--set", "S=$8000", "--json", "--dump", "$000A-$000F"],
     "stdout": '{"pc":0,"a":96,"b":0,"dp":0,"x":6,"y":16,"u":0,"s":32768,"cc":84,'
               '"ram":[[10,16],[11,32],[12,48],[13,64],[14,80],[15,96]],'
               '"cycles":116,"instructions":28,"stop":"return","status":0}\n',
     "status": 0},
    {"name": "divide-call",
     "sources": ["examples/divide"],
     "run": ["divide.obj", "--call", "UDIV16", "--set", "D=1000,X=7,S=$8000", "--registers"],
     "stdout": DIVIDE_REGS,
     "status": 0},
    # The unit test of UDIV16 passes; with the unsigned BLO made a signed BLT
    # it fails at case 3, $FFFF / $FFFF, where $0001 - $FFFF counts as 1 - -1.
    {"name": "divide-test",
     "sources": ["examples/divide_test", "examples/divide"],
     "run": ["--console", "$FF00", "--exit", "$FF01", "--max-cycles", "100000", "divide_test.obj", "divide.obj"],
     "stdout": "PASS\r\n",
     "status": 0},
    {"name": "divide-test-broken",
     "sources": ["examples/divide_test", "examples/divide"],
     "change": ("divide", "BLO     ?SMALL", "BLT     ?SMALL"),
     "run": ["--console", "$FF00", "--exit", "$FF01", "--max-cycles", "100000", "divide_test.obj", "divide.obj"],
     "stdout": "FAIL 03\r\n",
     "status": 3},
    # The prompt, H echoed and answered with the help text, D echoed and
    # eight bytes of $C000 (zeros) dumped; then the input ends and GETC waits.
    {"name": "monitor",
     "sources": ["examples/monitor"],
     "files": ["examples/acia.inc"],
     "run": ["--acia", "$FF00", "--max-cycles", "200000", "monitor.obj"],
     "stdin": "HD",
     "stdout": ">HD=DUMP G=GO H=HELP\r\n>D0000000000000000>",
     "stderr_start": "v6809run: stopped at ",
     "status": 2},
    # The 2K ROM image, read-only, started through its reset vector: the
    # greeting, then the echo of its input.
    {"name": "romboot",
     "sources": ["examples/romboot"],
     "link": ["--format", "raw", "-o", "romboot.rom", "romboot"],
     "run": ["--load", "$F800", "romboot.rom", "--rom", "$F800-$FFFF", "--strict", "--acia", "$E000",
             "--max-cycles", "200000"],
     "stdin": "abc",
     "stdout": "HELLO\r\nabc",
     "stderr_start": "v6809run: stopped at ",
     "status": 2},
    {"name": "cputest",
     "sources": ["tests/cputest"],
     "run": ["--console", "$FF00", "--exit", "$FF01", "--firq-every", "3000", "--max-cycles", "10000000",
             "cputest.obj"],
     "stdout": "PASS\r\n",
     "status": 0},
]


def source_path(args, name):
    folder, base = name.split("/")
    return os.path.join(args.examples if folder == "examples" else args.tests, base)


def run_case(args, case, work):
    """Returns a list of failure texts, empty when the case passed."""
    tools = {t: os.path.abspath(os.path.join(args.bin, t)) for t in ("v6809", "v6809link", "v6809run")}
    for f in case.get("files", []):
        shutil.copy(source_path(args, f), work)
    for s in case["sources"]:
        shutil.copy(source_path(args, s) + ".asm", work)
    if "change" in case:
        name, old, new = case["change"]
        path = os.path.join(work, name + ".asm")
        with open(path) as f:
            text = f.read()
        if old not in text:
            return [f"{name}.asm has no {old!r} to change"]
        with open(path, "w") as f:
            f.write(text.replace(old, new))
    for s in case["sources"]:
        base = s.split("/")[1]
        done = subprocess.run([tools["v6809"], "-q", base, "-N"], cwd=work, capture_output=True)
        if done.returncode != 0:
            return [f"{base}.asm did not assemble:\n" + done.stdout.decode("latin-1")]
    if "link" in case:
        done = subprocess.run([tools["v6809link"]] + case["link"], cwd=work, capture_output=True)
        if done.returncode != 0:
            return ["the link failed:\n" + done.stderr.decode("latin-1")]
    try:
        done = subprocess.run([tools["v6809run"]] + case["run"], cwd=work, input=case.get("stdin", "").encode(),
                              capture_output=True, timeout=120)
    except subprocess.TimeoutExpired:
        return ["v6809run did not finish within 120 seconds"]
    out, err = done.stdout.decode("latin-1"), done.stderr.decode("latin-1")
    faults = []
    if done.returncode != case["status"]:
        faults.append(f"exit status {done.returncode}, expected {case['status']}\n")
    if out != case["stdout"]:
        faults.append("standard output differs:\n" + "".join(
            difflib.unified_diff(case["stdout"].splitlines(True), out.splitlines(True), "expected", "actual")))
    if "stderr" in case and err != case["stderr"]:
        faults.append(f"standard error: {err!r}, expected {case['stderr']!r}\n")
    if "stderr_start" in case and not err.startswith(case["stderr_start"]):
        faults.append(f"standard error: {err!r}, expected it to begin {case['stderr_start']!r}\n")
    if "stderr" not in case and "stderr_start" not in case and err:
        faults.append(f"standard error: {err!r}, expected nothing\n")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--tests", required=True)
    parser.add_argument("--only")
    args = parser.parse_args()
    cases = [c for c in CASES if args.only in (None, c["name"])]
    if not cases:
        sys.exit(f"no case {args.only}")
    failed = 0
    uncovered = 0
    if args.only is None:
        covered = {s.split("/")[1] for c in CASES for s in c["sources"] if s.startswith("examples/")}
        for name in sorted(os.listdir(args.examples)):
            if name.endswith(".asm") and name[:-4] not in covered:
                print(f"examples/{name} is run by no case")
                uncovered += 1
    for case in cases:
        with tempfile.TemporaryDirectory(prefix="v6809-run-") as work:
            faults = run_case(args, case, work)
        if faults:
            failed += 1
            print(f"--- {case['name']}: FAILED")
            for fault in faults:
                sys.stdout.write(fault if fault.endswith("\n") else fault + "\n")
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failed or uncovered else 0


if __name__ == "__main__":
    sys.exit(main())
