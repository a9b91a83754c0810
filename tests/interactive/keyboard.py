#!/usr/bin/env python3
"""Drives the run-time selections of the real program through a pseudo-terminal.

The source starts with an error line, so that pass 2 waits for a line typed at
the terminal after it. That reply and the keys of a selection are typed
together; the keys are then waiting when the keyboard is next looked at.
"""
import os
import pty
import sys
import tempfile

from prompts import Terminal

SOURCE = " FOO\n" + " NOP\n" * 200 + " END\n"


def run(assembler, args, keys, until):
    """Runs the assembler in a fresh folder; returns its output, status and folder contents."""
    work = tempfile.mkdtemp(prefix="v6809-keys-")
    with open(os.path.join(work, "prog.asm"), "w") as f:
        f.write(SOURCE)
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(work)
        os.execv(assembler, [assembler] + args)
    term = Terminal(fd)
    term.read_until(b"Output Filename : prog.obj")  # pass 2 begins
    term.read_until(b"***** ILLEGAL MNEMONIC *****")
    os.write(fd, b"\r" + keys)
    out = term.read_until(until)
    while True:  # the rest, up to the end of the program
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
    _, status = os.waitpid(pid, 0)
    return out, os.WEXITSTATUS(status), work


def check(condition, message, out):
    if not condition:
        raise AssertionError(f"{message}; output {out[-600:]!r}")


def main():
    assembler = os.path.abspath(sys.argv[1])

    out, status, work = run(assembler, ["prog", "-T"], b"\x1bC\r", b"Assembly Terminated By Operator")
    check(out.rstrip(b"\r\n").endswith(b"Assembly Terminated By Operator"), "C: the stop message is not last", out)
    check(b"Lines Assembled" not in out, "C: a summary followed the stop", out)
    check(not os.path.exists(os.path.join(work, "prog.obj")), "C: the object file is still there", out)

    out, status, work = run(assembler, ["prog", "-N"], b"\x1bD\r", b"Lines Assembled")
    selection = out.index(b"Enter Run Time Selection")
    check(b"Esc  N = No Output" in out[selection:], "D: the command list was not shown again", out)
    with open(os.path.join(work, "prog.lst"), "rb") as f:
        listing = f.read()
    check(b"\t NOP\r\n" in listing and b"Lines Assembled" in listing, "D: the listing did not go to the disk", out)
    check(status == 1, f"D: exit status {status}", out)

    # The source has an error: only --keep-object keeps the object of the run.
    out, status, work = run(assembler, ["prog", "-T", "--keep-object"], b"\x1bP\r", b"Lines Assembled")
    selection = out.index(b"Enter Run Time Selection")
    check(b"Esc  N = No Output" not in out[selection:], "P: something changed", out)
    check(b"  202   00C8" in out, "P: the listing did not go on to the terminal", out)
    check(os.path.exists(os.path.join(work, "prog.obj")), "P: no object file", out)

    out, status, work = run(assembler, ["prog", "-T"], b"xyz", b"Lines Assembled")
    check(b"Enter Run Time Selection" not in out, "other keys: a selection was asked for", out)
    check(status == 1, f"other keys: exit status {status}", out)
    print("run-time selections taken")
    return 0


if __name__ == "__main__":
    sys.exit(main())
