#!/usr/bin/env python3
"""Pipes the project's per-instruction vectors through one v6809run process:

    vector_lines write | v6809run --step-json - > results
    vector_lines check results

and expects every vector to pass ("N passed, 0 failed"). Then a copy of the
results with the cycles of the first vector one higher must give exactly
one failure, so that a check that passes everything cannot go unnoticed.

    step_vectors.py --vectors build/vector_lines --run build/v6809run
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vectors", required=True)
    parser.add_argument("--run", required=True)
    a = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="v6809-vectors-") as work:
        results = os.path.join(work, "results.jsonl")
        writer = subprocess.Popen([a.vectors, "write"], stdout=subprocess.PIPE)
        with open(results, "wb") as out:
            runner = subprocess.run([a.run, "--step-json", "-"], stdin=writer.stdout, stdout=out,
                                    stderr=subprocess.PIPE, timeout=120)
        writer.stdout.close()
        writer.wait()
        if writer.returncode != 0 or runner.returncode != 0 or runner.stderr:
            print(f"vector_lines write: {writer.returncode}; v6809run --step-json -: {runner.returncode}")
            sys.stdout.write(runner.stderr.decode("latin-1"))
            return 1
        check = subprocess.run([a.vectors, "check", results], capture_output=True, text=True)
        sys.stdout.write(check.stdout)
        report = re.search(r"^(\d+) passed, (\d+) failed$", check.stdout, re.M)
        if check.returncode != 0 or not report or report.group(2) != "0":
            return 1
        total = int(report.group(1))

        with open(results) as f:
            lines = f.read().splitlines(True)
        lines[0] = re.sub(r'"cycles":(\d+)\}$', lambda m: f'"cycles":{int(m.group(1)) + 1}}}', lines[0].rstrip("\n")) + "\n"
        broken = os.path.join(work, "broken.jsonl")
        with open(broken, "w") as f:
            f.writelines(lines)
        check = subprocess.run([a.vectors, "check", broken], capture_output=True, text=True)
        if check.returncode == 0 or f"{total - 1} passed, 1 failed" not in check.stdout:
            print("a result with one cycle too many was not caught:")
            sys.stdout.write(check.stdout)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
