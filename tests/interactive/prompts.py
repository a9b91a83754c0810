#!/usr/bin/env python3
"""Answers the set-up prompts of the real program through a pseudo-terminal.

Each prompt must be on the terminal before the program waits for its answer,
so the answers are written only after their prompt has been read.
"""
import os
import pty
import select
import sys
import tempfile
import time


class Terminal:
    """The program's side of the pseudo-terminal, read up to expected texts."""

    def __init__(self, fd):
        self.fd = fd
        self.pending = b""

    def read_until(self, text, timeout=10.0):
        end = time.time() + timeout
        while text not in self.pending:
            left = end - time.time()
            if left <= 0:
                raise AssertionError(f"no {text!r} within {timeout}s; got {self.pending!r}")
            ready, _, _ = select.select([self.fd], [], [], left)
            if not ready:
                continue
            try:
                chunk = os.read(self.fd, 4096)
            except OSError:
                chunk = b""
            if not chunk:
                raise AssertionError(f"the program ended before {text!r}; got {self.pending!r}")
            self.pending += chunk
        cut = self.pending.index(text) + len(text)
        seen, self.pending = self.pending[:cut], self.pending[cut:]
        return seen


def main():
    assembler = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="v6809-pty-") as work:
        with open(os.path.join(work, "prog.asm"), "w") as f:
            f.write(" NOP\n")
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(work)
            os.execv(assembler, [assembler])
        term = Terminal(fd)
        steps = [
            (b"Listing Destination  (N, T, D, E, L, P, <CR> = N) : ", b"x\r"),
            (b"Illegal Listing Destination", None),
            (b"Listing Destination  (N, T, D, E, L, P, <CR> = N) : ", b"d\r"),
            (b"Generate Cross Reference ? (Y/N  <CR> = No) : ", b"\r"),
            (b"Input  Filename : ", b"prog\r"),
            (b"Output Filename : ", b"\r"),
        ]
        for prompt, answer in steps:
            term.read_until(prompt)
            if answer is not None:
                os.write(fd, answer)
        out = term.read_until(b"Lines Assembled :  1")
        _, status = os.waitpid(pid, 0)
        if os.WEXITSTATUS(status) != 0:
            raise AssertionError(f"exit status {os.WEXITSTATUS(status)}; output {out!r}")
        for name in ("prog.obj", "prog.lst"):
            if not os.path.exists(os.path.join(work, name)):
                raise AssertionError(f"{name} was not written")
    print("prompts answered in order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
