#!/usr/bin/env python3
"""Checks every kind of fix-up against the same program assembled in place.

Each seed makes a program of two or three modules that use every kind of
fix-up: extended addresses, 16-bit immediates, FDB, #< and #>, direct-page
variables with SETDP, 8- and 16-bit index offsets, long branches and n,PCR to
other sections, externals between the modules, LONG and filled blocks. The
program is assembled with relocatable sections and linked at several bases;
for each base the same program is assembled again with an ORG on every section
at the address the linker chose for it (read from the --symbols file) and
linked. The two images must be byte-identical, and every run must succeed.

The same arguments always make the same programs: the generator has its own
random number generator and no other input.

    reloc_differential.py --assembler build/v6809 --linker build/v6809link
    reloc_differential.py ... --programs 5000 --first 1000    (a longer run)
    reloc_differential.py ... --programs 1 --first 17 --keep /tmp/p17
                                                 (one program, its files kept)
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile


class Rand:
    """xorshift64*: the same numbers on every machine and every Python."""

    def __init__(self, seed):
        self.s = (seed * 0x9E3779B97F4A7C15 + 1) & 0xFFFFFFFFFFFFFFFF

    def next(self):
        s = self.s
        s ^= (s >> 12)
        s ^= (s << 25) & 0xFFFFFFFFFFFFFFFF
        s ^= (s >> 27)
        self.s = s
        return (s * 0x2545F4914F6CDD1D) & 0xFFFFFFFFFFFFFFFF

    def below(self, n):
        return (self.next() >> 11) % n

    def pick(self, items):
        return items[self.below(len(items))]

    def chance(self, percent):
        return self.below(100) < percent


# The sections of every module, in the order the linker places them: PAGE0 in
# the direct page, then CODE, DATA and TABLES one after another from the base.
SECTIONS = ["PAGE0", "CODE", "DATA", "TABLES"]


class Program:
    """The modules of one seed, as statements per module and section, with the
    names each module makes public."""

    def __init__(self, seed):
        r = self.r = Rand(seed)
        self.modules = 2 + r.below(2)
        # The direct page: page 0 with PAGE0 placed by the linker, or another
        # page given by SETDP, where PAGE0 keeps an ORG in both forms.
        self.page = 0 if r.chance(60) else 0xB0 + r.below(0x4F)
        self.setdp = self.page != 0 or r.chance(50)
        # Per module: section -> list of (label, operation, operand) and the labels.
        self.body = [{s: [] for s in SECTIONS} for _ in range(self.modules)]
        self.labels = [{s: [] for s in SECTIONS} for _ in range(self.modules)]
        self.publics = [[] for _ in range(self.modules)]
        self.page0_size = [0] * self.modules
        self.make()

    # --- names ----------------------------------------------------------

    def name(self, m, section, k):
        return "%s%d_%d" % (section[0], m + 1, k)

    def define(self, m, section, op, operand):
        k = len(self.labels[m][section])
        label = self.name(m, section, k)
        self.labels[m][section].append(label)
        self.body[m][section].append((label, op, operand))
        return label

    def statement(self, m, section, op, operand=""):
        self.body[m][section].append(("", op, operand))

    # Every label is made before any line refers to it, so that a reference may
    # go backwards, forwards or into another module alike.
    def make(self):
        r = self.r
        code_labels = []
        for m in range(self.modules):
            for _ in range(2 + r.below(4)):
                size = 1 + r.below(2)
                self.define(m, "PAGE0", "RMB", str(size))
                self.page0_size[m] += size
            for _ in range(2 + r.below(3)):
                self.define(m, "DATA", "FCB", ",".join("$%02X" % r.below(256) for _ in range(1 + r.below(4))))
            for _ in range(1 + r.below(3)):
                self.define(m, "TABLES", "FDB", "$%04X" % r.below(0x10000))
            self.labels[m]["CODE"] = [self.name(m, "CODE", k) for k in range(3 + r.below(6))]
            code_labels.append(list(self.labels[m]["CODE"]))
            self.publics[m] = [l for s in SECTIONS for l in self.labels[m][s] if r.chance(50)]
        for m in range(self.modules):
            waiting = code_labels[m]
            for _ in range(12 + r.below(20)):
                if waiting and r.chance(25):
                    self.body[m]["CODE"].append((waiting.pop(0), r.pick(["NOP", "RTS", "CLRA", "INCB"]), ""))
                self.code_line(m)
            for label in waiting:
                self.body[m]["CODE"].append((label, "RTS", ""))
            for _ in range(2 + r.below(4)):
                self.data_line(m)

    def target(self, m, sections=("CODE", "DATA", "TABLES"), external=True):
        """A label and whether it is another module's public."""
        r = self.r
        if external and self.modules > 1 and r.chance(35):
            others = [o for o in range(self.modules) if o != m and
                      any(l[0] in [s[0] for s in sections] for l in self.publics[o])]
            if others:
                o = r.pick(others)
                return r.pick([l for l in self.publics[o] if l[0] in [s[0] for s in sections]]), True
        section = r.pick(list(sections))
        if not self.labels[m][section]:
            section = "DATA"
        return r.pick(self.labels[m][section]), False

    def dp_target(self, m, external=True):
        return self.target(m, ("PAGE0",), external)

    def offset(self, negative=False):
        """A constant added to a label; an address operand takes none below the
        label, which could lie below its section's start."""
        choices = ["", "+1", "+2", "+%d" % self.r.below(300)]
        if negative:
            choices += ["-1", "-%d" % self.r.below(20)]
        return self.r.pick(choices)

    def code_line(self, m):
        r = self.r
        kind = r.below(16)
        if kind == 0:    # extended address
            t, _ = self.target(m)
            self.statement(m, "CODE", r.pick(["JMP", "JSR", "LDA", "STB", "LDX", "INC"]), t + self.offset())
        elif kind == 1:  # 16-bit immediate
            t, _ = self.target(m)
            self.statement(m, "CODE", r.pick(["LDX", "LDY", "LDU", "LDD", "CMPX"]), "#" + t + self.offset())
        elif kind == 2:  # a byte of an address
            t, _ = self.target(m)
            self.statement(m, "CODE", r.pick(["LDA", "LDB", "CMPA", "ORB"]), "#" + r.pick("<>") + t + self.offset())
        elif kind == 3:  # direct page
            t, _ = self.dp_target(m)
            self.statement(m, "CODE", r.pick(["LDA", "STA", "INC", "CLR", "LDX", "ADDB"]), t)
        elif kind == 4:  # an absolute address in the direct page, and one outside it
            low = r.below(256)
            self.statement(m, "CODE", "LDA", "$%04X" % (self.page << 8 | low))
            self.statement(m, "CODE", "LDB", "$%04X" % (((self.page + 1) & 0xFF) << 8 | low))
        elif kind == 5:  # 8-bit index offset: a direct-page label in page 0, or a constant
            if self.page == 0 and r.chance(70):
                t, _ = self.dp_target(m)
                self.statement(m, "CODE", r.pick(["LDA", "STB", "LEAX"]), t + "," + r.pick("XYUS"))
            else:
                self.statement(m, "CODE", "LDA", "%d,%s" % (r.below(256) - 128, r.pick("XYUS")))
        elif kind == 6:  # 16-bit index offset, plain or indirect
            t, _ = self.target(m)
            reg = r.pick("XYUS")
            self.statement(m, "CODE", r.pick(["LDA", "LDD", "STX"]),
                           r.pick(["%s,%s", "[%s,%s]"]) % (t + self.offset(), reg))
        elif kind == 7:  # extended indirect
            t, _ = self.target(m)
            self.statement(m, "CODE", "LDX", "[%s]" % t)
        elif kind == 8:  # long branch, to any section or module
            t, _ = self.target(m)
            self.statement(m, "CODE", r.pick(["LBRA", "LBSR", "LBEQ", "LBNE"]), t)
        elif kind == 9:  # n,PCR to any section or module
            t, _ = self.target(m)
            self.statement(m, "CODE", r.pick(["LEAX", "LEAY", "LDA", "LDY"]),
                           r.pick(["%s,PCR", "[%s,PCR]"]) % t)
        elif kind == 10:  # a short branch back within the section, or to an external
            if r.chance(60):
                self.statement(m, "CODE", r.pick(["BRA", "BNE", "BSR"]), "*-%d" % r.below(20))
            else:
                t, external = self.target(m, ("CODE",))
                self.statement(m, "CODE", r.pick(["BRA", "BEQ", "BSR"]) if external else "LBRA", t)
        elif kind == 11 and self.page == 0:  # a byte of a direct-page address
            t, _ = self.dp_target(m)
            self.statement(m, "CODE", r.pick(["LDA", "LDB"]), "#" + t)
        else:  # an instruction without an operand
            self.statement(m, "CODE", r.pick(["NOP", "RTS", "CLRA", "INCB", "ABX"]))

    def data_line(self, m):
        r = self.r
        section = r.pick(["DATA", "TABLES"])
        kind = r.below(6)
        if kind == 0:
            items = [self.target(m)[0] + self.offset(True) for _ in range(1 + r.below(3))]
            self.statement(m, section, "FDB", ",".join(items))
        elif kind == 1:
            items = [self.target(m)[0] + self.offset(True) for _ in range(1 + r.below(3))]
            self.statement(m, section, "LONG", ",".join(items))
        elif kind == 2:
            items = [r.pick("<>") + self.target(m)[0] for _ in range(1 + r.below(3))]
            self.statement(m, section, "FCB", ",".join(items))
        elif kind == 3:
            self.statement(m, section, "BLKW", "%d,%s" % (1 + r.below(3), self.target(m)[0]))
        elif kind == 4 and self.page == 0:
            self.statement(m, section, "FCB", self.dp_target(m)[0])
        else:
            self.statement(m, section, "FCC", "/%s/" % "".join(r.pick("ABCDEFGH") for _ in range(1 + r.below(6))))

    # --- the source text -------------------------------------------------

    def externals(self, m):
        """The other modules' publics that module m names, by section."""
        used = set()
        for section in SECTIONS:
            for _, _, operand in self.body[m][section]:
                for o in range(self.modules):
                    if o != m:
                        for name in self.publics[o]:
                            if name in split_names(operand):
                                used.add(name)
        return sorted(used)

    def source(self, m, origins):
        """Module m; `origins` gives the ORG of each section or None for none."""
        lines = [" SYMBOLS"]
        if self.setdp:
            lines.append(" SETDP $%02X" % self.page)
        if self.publics[m]:
            lines.append(" GLOBAL " + ",".join(self.publics[m]))
        for name in self.externals(m):
            lines.append(" EXTERN %s%s" % ("PAGE0 " if name[0] == "P" else "", name))
        for section in SECTIONS:
            lines.append(("TABLES SECTION" if section == "TABLES" else " " + section))
            origin = origins.get(section)
            if origin is not None:
                lines.append(" ORG $%04X" % origin)
            # The first byte of every part is labelled, so that the linker's
            # symbol file says where the part went.
            lines.append("START_%s_%d EQU *" % (section, m + 1))
            for label, op, operand in self.body[m][section]:
                lines.append("%s %s %s" % (label, op, operand) if label else " %s %s" % (op, operand))
        lines.append(" END")
        return "\n".join(lines) + "\n"


def split_names(operand):
    word = ""
    names = []
    for c in operand + " ":
        if c.isalnum() or c == "_":
            word += c
        else:
            if word:
                names.append(word)
            word = ""
    return names


class Failure(Exception):
    pass


def run(args, cwd):
    done = subprocess.run(args, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=60)
    if done.returncode != 0 or done.stderr:
        raise Failure("%s gave status %d\n%s%s" % (" ".join(args), done.returncode,
                                                    done.stdout.decode("latin-1")[-3000:],
                                                    done.stderr.decode("latin-1")[-3000:]))


def symbol_file(path):
    symbols = {}
    with open(path) as f:
        for line in f:
            name, equ, value = line.split()
            if equ != "EQU" or not value.startswith("$") or len(value) != 5:
                raise Failure("%s: a line not of the form NAME EQU $XXXX: %r" % (path, line))
            symbols[name] = int(value[1:], 16)
    return symbols


def check_program(seed, assembler, linker, bases, keep):
    """Nothing, or the description of what went wrong."""
    program = Program(seed)
    work = tempfile.mkdtemp(prefix="v6809-diff-")
    try:
        names = ["m%d" % (m + 1) for m in range(program.modules)]
        dp = ["--dp", "$%02X" % program.page]
        # PAGE0 keeps its place in the page SETDP names; a module's part follows the one before.
        def page0_origins(m):
            if program.page == 0:
                return {}
            return {"PAGE0": (program.page << 8) + sum(program.page0_size[:m])}
        for m, name in enumerate(names):
            with open(os.path.join(work, name + ".asm"), "w") as f:
                f.write(program.source(m, page0_origins(m)))
            run([assembler, "-q", name, "-N"], work)
        r = Rand(seed + 7)
        for b in range(bases):
            base = 0x0400 + r.below(0xA000)
            tag = "base $%04X" % base
            run([linker, "--base", "$%04X" % base] + dp + ["--format", "raw", "--symbols", "rel.sym",
                 "-o", "rel.rom"] + names, work)
            placed = symbol_file(os.path.join(work, "rel.sym"))
            fixed = []
            for m, name in enumerate(names):
                origins = {s: placed["START_%s_%d" % (s, m + 1)] for s in SECTIONS}
                fixed.append("f%d" % (m + 1))
                with open(os.path.join(work, fixed[-1] + ".asm"), "w") as f:
                    f.write(program.source(m, origins))
                run([assembler, "-q", fixed[-1], "-N"], work)
            run([linker] + dp + ["--format", "raw", "-o", "fixed.rom"] + fixed, work)
            with open(os.path.join(work, "rel.rom"), "rb") as f:
                rel = f.read()
            with open(os.path.join(work, "fixed.rom"), "rb") as f:
                at = f.read()
            if rel != at:
                first = next((i for i in range(min(len(rel), len(at))) if rel[i] != at[i]), min(len(rel), len(at)))
                raise Failure("%s: the images differ: %d and %d bytes, first difference at byte %d" %
                              (tag, len(rel), len(at), first))
        return None
    except Failure as e:
        return "seed %d: %s" % (seed, e)
    finally:
        if keep:
            shutil.copytree(work, keep, dirs_exist_ok=True)
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--assembler", required=True)
    parser.add_argument("--linker", required=True)
    parser.add_argument("--programs", type=int, default=300, help="how many seeds (default 300)")
    parser.add_argument("--first", type=int, default=1, help="the first seed (default 1)")
    parser.add_argument("--bases", type=int, default=2, help="links of each program (default 2)")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1), help="programs at once (default 4)")
    parser.add_argument("--keep", help="copy the files of the program to this directory (with one program)")
    parser.add_argument("--show", type=int, help="print the modules of this seed and stop")
    a = parser.parse_args()
    if a.show is not None:
        program = Program(a.show)
        for m in range(program.modules):
            sys.stdout.write("* m%d.asm\n" % (m + 1) + program.source(m, {}))
        return 0
    assembler, linker = os.path.abspath(a.assembler), os.path.abspath(a.linker)
    seeds = range(a.first, a.first + a.programs)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        results = list(pool.map(lambda s: check_program(s, assembler, linker, a.bases,
                                                        a.keep if a.programs == 1 else None), seeds))
    failures = [f for f in results if f]
    for f in failures[:10]:
        print(f)
    if len(failures) > 10:
        print("%d more programs failed" % (len(failures) - 10))
    print("%d programs, %d failed" % (len(seeds), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
