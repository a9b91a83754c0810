#!/usr/bin/env python3
"""The simulator's speed through the whole of v6809run: bench/crc.asm (the
CRC-16 of CCITT over 32 KB, a bit at a time, 100 times) is assembled, linked
and run with --registers; the best of several runs gives emulated 6809
instructions and cycles a second. The CRC the program leaves in D is checked
against the same CRC computed here, so that a fast but wrong simulator gives
no figure.

    run_sim_bench.py --bin build [--runs 5] [--work build/bench]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def crc16_ccitt_of_pattern():
    # The bytes the program fills $0000-$7FFF with: each address's low byte.
    crc = 0xFFFF
    for address in range(0x8000):
        crc ^= (address & 0xFF) << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) & 0xFFFF if crc & 0x8000 else (crc << 1) & 0xFFFF
    return crc


def run(args, cwd):
    done = subprocess.run(args, cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(args)} gave status {done.returncode}:\n{done.stdout}{done.stderr}")
    return done.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True, help="the folder of v6809, v6809link and v6809run")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--work", default=None)
    a = parser.parse_args()
    tools = {name: os.path.abspath(os.path.join(a.bin, name)) for name in ("v6809", "v6809link", "v6809run")}
    work = os.path.abspath(a.work or os.path.join(a.bin, "bench"))
    os.makedirs(work, exist_ok=True)
    shutil.copy(os.path.join(HERE, "crc.asm"), work)
    run([tools["v6809"], "-q", "crc", "-N"], work)
    run([tools["v6809link"], "-o", "crc.s19", "crc"], work)

    best = None
    for _ in range(a.runs):
        start = time.perf_counter()
        out = run([tools["v6809run"], "crc.s19", "--registers"], work)
        seconds = time.perf_counter() - start
        best = seconds if best is None else min(best, seconds)
    fields = dict(re.findall(r"(\w+)=([0-9A-F]+)", out))
    crc = int(fields["A"] + fields["B"], 16)
    if crc != crc16_ccitt_of_pattern():
        sys.exit(f"v6809run left CRC ${crc:04X} in D, not ${crc16_ccitt_of_pattern():04X}: no figure")
    instructions, cycles = int(fields["INSTRUCTIONS"]), int(fields["CYCLES"])
    print(f"v6809run crc.s19: {instructions} instructions, {cycles} cycles, best of {a.runs} runs {best:.3f} s")
    print(f"  {instructions / best / 1e6:.1f} million emulated instructions a second "
          f"({cycles / best / 1e6:.1f} MHz of 6809 cycles), the whole process")


if __name__ == "__main__":
    main()
