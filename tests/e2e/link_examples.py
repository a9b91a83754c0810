#!/usr/bin/env python3
"""Assembles and links the two-file example of README.md, and the boot ROM of
examples/romboot.asm, with the real programs.

The expected S-records and ROM bytes were worked out by hand from the 6809
opcode map and the fix-up rules of README.md: CODE of hello.asm at $E000 (20
bytes), serial.asm's behind it at $E014, DATA at $E030, the reset vector at
$FFFE, PAGE0 (reserved only) at $0000.
"""
import argparse
import difflib
import os
import shutil
import subprocess
import sys
import tempfile

CODE = bytes.fromhex(
    "10CE8000" "BDE014" "0F00" "308D0023" "17000F" "0C00" "20F5"   # hello.asm
    "8603" "B7A000" "8615" "B7A000" "39"                            # ACINIT
    "A680" "270C" "F6A000" "C502" "27F9" "B7A001" "20F0" "39")      # PUTS
DATA = b"HELLO\r\n\0"

# romboot.asm at $F800: the program, the greeting, FILL up to $FFF0, eight vectors.
BOOT = bytes.fromhex(
    "10CE0400" "8603" "B7E000" "8615" "B7E000" "308C2B" "8D06"   # RESET
    "8D1C" "8D0B" "20FA"                                         # ECHO
    "A680" "2704" "8D03" "20F8" "39"                             # PUTS
    "3402" "B6E000" "8502" "27F9" "3502" "B7E001" "39"           # PUTC
    "B6E000" "8501" "27F9" "B6E001" "39")                        # GETC
BOOT += b"HELLO\r\n\0"
BOOT += b"\xff" * (0x7F0 - len(BOOT)) + b"\xf8\x00" * 8

SREC = """S008000068656C6C6FE3
S113E00010CE8000BDE0140F00308D002317000FE8
S113E0100C0020F58603B7A0008615B7A00039A62A
S113E02080270CF6A000C50227F9B7A00120F0391B
S10BE03048454C4C4F0D0A0059
S105FFFEE0001D
S5030005F7
S903E0001C
"""


def run(args, cwd):
    done = subprocess.run(args, cwd=cwd, capture_output=True)
    if done.returncode != 0 or done.stderr:
        sys.stderr.write(f"{' '.join(args)} gave status {done.returncode}\n")
        sys.stderr.write(done.stdout.decode("latin-1") + done.stderr.decode("latin-1"))
        sys.exit(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--assembler", required=True)
    parser.add_argument("--linker", required=True)
    parser.add_argument("examples")
    a = parser.parse_args()
    assembler, linker = os.path.abspath(a.assembler), os.path.abspath(a.linker)
    failed = False
    with tempfile.TemporaryDirectory() as work:
        for name in ("hello", "serial"):
            shutil.copy(os.path.join(a.examples, name + ".asm"), work)
            run([assembler, "-q", name, "-N"], work)
        run([linker, "--base", "0xE000", "-o", "hello.s19", "hello", "serial"], work)
        run([linker, "--base", "0xE000", "--format", "raw", "-o", "hello.rom", "hello", "serial"], work)
        with open(os.path.join(work, "hello.s19")) as f:
            srec = f.read()
        if srec != SREC:
            failed = True
            sys.stdout.writelines(difflib.unified_diff(SREC.splitlines(True), srec.splitlines(True),
                                                       "expected hello.s19", "actual hello.s19"))
        rom = CODE + DATA
        rom += b"\xff" * (0x2000 - 2 - len(rom)) + b"\xe0\x00"
        with open(os.path.join(work, "hello.rom"), "rb") as f:
            actual = f.read()
        if actual != rom:
            failed = True
            first = next((i for i in range(min(len(rom), len(actual))) if rom[i] != actual[i]), None)
            print(f"hello.rom: {len(actual)} bytes, expected {len(rom)}; first difference at {first}")
        shutil.copy(os.path.join(a.examples, "romboot.asm"), work)
        run([assembler, "-q", "romboot", "-N"], work)
        run([linker, "--format", "raw", "-o", "romboot.rom", "romboot"], work)
        with open(os.path.join(work, "romboot.rom"), "rb") as f:
            actual = f.read()
        if actual != BOOT:
            failed = True
            first = next((i for i in range(min(len(BOOT), len(actual))) if BOOT[i] != actual[i]), None)
            print(f"romboot.rom: {len(actual)} bytes, expected {len(BOOT)}; first difference at {first}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
