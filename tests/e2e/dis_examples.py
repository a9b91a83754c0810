#!/usr/bin/env python3
"""Disassembles the linked example programs with the real v6809dis and
assembles the text again: the bytes must come back, with the labels of a
symbol file where it names them.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def run(args, cwd):
    done = subprocess.run(args, cwd=cwd, capture_output=True)
    if done.returncode != 0 or done.stderr:
        sys.stderr.write(f"{' '.join(args)} gave status {done.returncode}\n")
        sys.stderr.write(done.stdout.decode("latin-1") + done.stderr.decode("latin-1"))
        sys.exit(1)
    return done.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--assembler", required=True)
    parser.add_argument("--linker", required=True)
    parser.add_argument("--disassembler", required=True)
    parser.add_argument("examples")
    a = parser.parse_args()
    assembler, linker, disassembler = (os.path.abspath(p) for p in (a.assembler, a.linker, a.disassembler))
    failed = False
    with tempfile.TemporaryDirectory() as work:
        for name in ("hello", "serial", "romboot"):
            shutil.copy(os.path.join(a.examples, name + ".asm"), work)
            run([assembler, "-q", name, "-N"], work)
        run([linker, "--base", "0xE000", "--format", "raw", "-o", "hello.rom", "hello", "serial"], work)
        run([linker, "--format", "raw", "-o", "romboot.rom", "romboot"], work)
        with open(os.path.join(work, "boot.sym"), "w") as f:
            f.write("RESET EQU $F800\nACIA EQU $E000\n")
        for rom, start, extra in (("hello.rom", "0xE000", []), ("romboot.rom", "$F800", ["--symbols", "boot.sym"])):
            text = run([disassembler, "--start", start] + extra + [rom], work)
            back = "back_" + rom.replace(".rom", "")
            with open(os.path.join(work, back + ".asm"), "wb") as f:
                f.write(text)
            run([assembler, "-q", back, "-N"], work)
            run([linker, "--format", "raw", "-o", back + ".rom", back], work)
            with open(os.path.join(work, rom), "rb") as f:
                expected = f.read()
            with open(os.path.join(work, back + ".rom"), "rb") as f:
                actual = f.read()
            if actual != expected:
                failed = True
                first = next((i for i in range(min(len(expected), len(actual))) if expected[i] != actual[i]), None)
                print(f"{rom}: {len(actual)} bytes back, expected {len(expected)}; first difference at {first}")
                sys.stdout.write(text.decode("latin-1"))
            if extra and b"\nRESET   LDS" not in text:
                failed = True
                print("romboot.rom: the symbol RESET does not label its line")
                sys.stdout.write(text.decode("latin-1"))
        for option, start in (("--help", b"Usage: v6809dis"), ("--version", b"v6809dis ")):
            if not run([disassembler, option], work).startswith(start):
                failed = True
                print(f"v6809dis {option} does not begin with {start!r}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
