#!/usr/bin/env python3
"""Drives v6809run's ACIA from a pseudo-terminal.

The program (bytes below, at $1000) prompts with ">", echoes what the ACIA
at $A000 receives and, at a CR, writes it to the exit port at $A010. Typed keys must reach it
one at a time, unechoed by the terminal, Enter as CR; the terminal must be as
it was after the run, whether it ends by itself or by a signal. The argument
is the assembler; v6809run is beside it.
"""
import os
import pty
import signal
import sys
import tempfile
import termios

from prompts import Terminal

# LDA #'>' ; STA >$A001 ; LOOP: LDA >$A000 ; BITA #1 ; BEQ LOOP ; LDB >$A001 ;
# STB >$A001 ; CMPB #$0D ; BNE LOOP ; STB >$A010
ECHO = bytes.fromhex("863E" "B7A001" "B6A000" "8501" "27F9" "F6A001" "F7A001" "C10D" "26EF" "F7A010")


def modes(attrs):
    return {"ICANON": bool(attrs[3] & termios.ICANON), "ECHO": bool(attrs[3] & termios.ECHO),
            "ICRNL": bool(attrs[0] & termios.ICRNL), "IXON": bool(attrs[0] & termios.IXON)}


def start(run, work):
    """Forks a child on a pseudo-terminal that starts v6809run and, when it
    has ended, reports its status and whether the terminal came back."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(work)
        before = modes(termios.tcgetattr(0))
        program = os.fork()
        if program == 0:
            os.execv(run, [run, "--load", "$1000", "echo.bin", "--start", "$1000", "--acia", "$A000",
                           "--exit", "$A010"])
        os.write(1, f"PID {program}\n".encode())
        _, status = os.waitpid(program, 0)
        after = modes(termios.tcgetattr(0))
        os.write(1, f"STATUS {status} RESTORED {after == before} {after}\nEND\n".encode())
        os._exit(0)
    term = Terminal(fd)
    line = term.read_until(b"\n")
    return fd, term, int(line.split()[1])


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def main():
    run = os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "v6809run")
    with tempfile.TemporaryDirectory(prefix="v6809-serial-") as work:
        with open(os.path.join(work, "echo.bin"), "wb") as f:
            f.write(ECHO)

        fd, term, program = start(run, work)
        term.read_until(b">")
        os.write(fd, b"ab\r")
        out = term.read_until(b"END")
        check(out.startswith(b"ab\r"), f"the keys were not echoed once each, or Enter was no CR: {out!r}")
        check(b"STATUS 3328 " in out, f"not ended by the exit port with status 13: {out!r}")  # 13 << 8
        check(b"RESTORED True" in out, f"the terminal was not restored: {out!r}")

        fd, term, program = start(run, work)
        term.read_until(b">")
        os.write(fd, b"x")
        term.read_until(b"x")
        os.kill(program, signal.SIGTERM)
        out = term.read_until(b"END")
        check(f"STATUS {signal.SIGTERM} ".encode() in out, f"not ended by SIGTERM: {out!r}")
        check(b"RESTORED True" in out, f"the terminal was not restored after a signal: {out!r}")
    print("the ACIA reads a terminal in byte mode, and the terminal is restored")
    return 0


if __name__ == "__main__":
    sys.exit(main())
