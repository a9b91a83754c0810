#!/usr/bin/env python3
"""The wait for Enter after an error line of pass 2, through a pseudo-terminal.

With a person at the terminal (standard input and output both the terminal)
and no -q, the run waits after the error line and then lists every later line
to the terminal. With -q it does not wait, and lists only the error lines.
"""
import os
import pty
import select
import sys
import tempfile
import time

from prompts import Terminal

SOURCE = " NOP\n FOO\n NOP\n NOP\n"
ERROR = b"        ***** ILLEGAL MNEMONIC *****"


def start(assembler, args):
    work = tempfile.mkdtemp(prefix="v6809-pause-")
    with open(os.path.join(work, "prog.asm"), "w") as f:
        f.write(SOURCE)
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(work)
        os.execv(assembler, [assembler] + args)
    return pid, fd, work


def rest(fd):
    """Everything the program still writes, up to its end."""
    out = b""
    while True:
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
    return out


def ended_within(pid, seconds):
    end = time.time() + seconds
    while time.time() < end:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done == pid:
            return status
        time.sleep(0.02)
    return None


def check(condition, message, out):
    if not condition:
        raise AssertionError(f"{message}; output {out!r}")


def main():
    assembler = os.path.abspath(sys.argv[1])

    # -q: the error line of pass 2, and the run ends without a key typed.
    pid, fd, work = start(assembler, ["-q", "prog", "-N"])
    term = Terminal(fd)
    out = term.read_until(ERROR)
    status = ended_within(pid, 10)
    check(status is not None, "-q: the run waits after the error line", out)
    out += term.pending + rest(fd)
    check(b"    2   0001                     FOO\r\n" in out, "-q: the error line is missing", out)
    check(b"NOP" not in out, "-q: lines without error were listed", out)
    check(os.WEXITSTATUS(status) == 1, f"-q: exit status {os.WEXITSTATUS(status)}", out)
    check(not os.path.exists(os.path.join(work, "prog.obj")), "-q: the failed run left its object file", out)

    # Without -q: the run waits for Enter, then lists the rest to the terminal.
    pid, fd, work = start(assembler, ["prog", "-N"])
    term = Terminal(fd)
    term.read_until(b"Output Filename : prog.obj")  # pass 2 begins
    term.read_until(ERROR)
    check(ended_within(pid, 0.5) is None, "the run did not wait after the error line", term.pending)
    ready, _, _ = select.select([fd], [], [], 0.2)
    check(not ready or b"NOP" not in os.read(fd, 4096), "lines were listed before Enter", b"")
    os.write(fd, b"\r")
    out = term.read_until(b"Lines Assembled")
    check(b"    3   0001   12                NOP\r\n" in out, "the next line was not listed after Enter", out)
    rest(fd)
    os.waitpid(pid, 0)
    print("the pause waits for a person only")
    return 0


if __name__ == "__main__":
    sys.exit(main())
