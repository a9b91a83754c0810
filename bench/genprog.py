#!/usr/bin/env python3
"""Writes a realistic 6809 program of a given size for the v6809 benchmark.

The program is a run of modules, each with a block of EQU constants, direct-page
variables, data tables in their own sections and routines that use every
addressing mode, short and long branches and local labels. The same arguments
always give the same text: the generator has its own random number generator
and no other input.

    genprog.py --lines 20000 -o prog.asm
    genprog.py --lines 20000 --style comments -o prog.asm   (a comment on most lines)
    genprog.py --lines 60000 --labels 20000 -o prog.asm     (a denser symbol table)

--macros and --conditionals add macro definitions and calls, and conditional
blocks; they need an assembler that has those directives.
"""
import argparse
import sys

MODULES = ["snd", "gfx", "kbd", "dsk", "ser", "tmr", "mem", "vid", "joy", "prn",
           "net", "clk", "fs", "ui", "irq", "dma", "pia", "acia", "basic", "math"]
VERBS = ["init", "read", "write", "poll", "reset", "copy", "fill", "scan", "send",
         "recv", "draw", "clear", "wait", "test", "load", "save", "find", "sort"]
NOUNS = ["buf", "ptr", "ctl", "stat", "tab", "cnt", "flag", "mode", "head", "tail",
         "line", "char", "word", "key", "row", "col", "sum", "len"]
WORDS = ["the", "buffer", "pointer", "count", "byte", "word", "next", "entry", "table",
         "value", "flag", "status", "register", "loop", "until", "done", "carry", "stack",
         "screen", "key", "line", "offset", "index", "result", "keep", "save", "restore",
         "clear", "set", "test", "mask", "shift", "left", "right", "high", "low", "digit"]
SECTIONS = ["ROMTAB", "STRINGS", "VECTORS", "BSS"]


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


class Program:
    def __init__(self, opts):
        self.o = opts
        self.r = Rand(opts.seed)
        self.lines = []
        self.labels = 0
        self.routines = []    # routines already written: backward calls and long branches
        self.globals = []     # names made public
        self.serial = 0
        self.section_bytes = {}
        self.dp = []
        self.dp_bytes = 0
        self.module_count = 0
        self.near = []

    # --- text helpers -------------------------------------------------------

    def comment_text(self, words_min=3, words_max=8):
        n = words_min + self.r.below(words_max - words_min + 1)
        return " ".join(self.r.pick(WORDS) for _ in range(n))

    def emit(self, label, op, operand="", comment=None):
        """One statement; a comment on most lines in the comment-heavy style."""
        if comment is None:
            percent = 85 if self.o.style == "comments" else 12
            comment = self.comment_text() if self.r.chance(percent) else ""
        if label and not label.startswith("?"):
            self.labels += 1
        if label and self.r.chance(5):
            line = ("\t" if self.r.chance(50) else "  ") + label + ": "
        elif label:
            line = label + ("\t" if len(label) < 8 and self.r.chance(70) else " ")
        else:
            line = "\t" if self.r.chance(70) else "        "
        line += op
        if operand:
            line += ("\t" if self.r.chance(60) else " ") + operand
        if comment:
            line += ("\t" if self.r.chance(50) else "   ") + "; " + comment
        self.lines.append(line.rstrip())

    def comment_block(self, lines):
        for i in range(lines):
            if i == 0 or i == lines - 1:
                self.lines.append("*" + "-" * (30 + self.r.below(40)))
            else:
                self.lines.append("* " + self.comment_text(4, 12))

    def new_name(self, module, kind=None):
        self.serial += 1
        verb = self.r.pick(VERBS)
        noun = kind or self.r.pick(NOUNS)
        return "%s_%s_%s%d" % (module, verb, noun, self.serial)

    # --- blocks -------------------------------------------------------------

    def equ_block(self, module, count):
        """Byte constants (for immediate byte operands) and addresses of an I/O block."""
        r = self.r
        consts, addrs = [], []
        base = self.new_name(module, "base")
        self.emit(base, "EQU", "$%04X" % (0xFF00 + r.below(0x30) * 4))
        addrs.append(base)
        for _ in range(count - 1):
            name = self.new_name(module)
            form = r.below(8)
            if form == 0 or not consts:
                expr = "$%02X" % r.below(256)
            elif form == 1:
                expr = "(1.SHL.%d)-1" % (1 + r.below(7))
            elif form == 2:
                expr = "%s.AND.$%02X" % (r.pick(consts), r.below(256))
            elif form == 3:
                expr = "%%%s" % format(r.below(256), "08b")
            elif form == 4:
                expr = "%dH" % (10 + r.below(80))
            elif form == 5:
                expr = "(%s+%d).AND.$7F" % (r.pick(consts), 1 + r.below(16))
            else:
                expr = "%s+%d*%d" % (base, 1 + r.below(4), 1 + r.below(4))
                self.emit(name, "EQU", expr)
                addrs.append(name)
                continue
            self.emit(name, "EQU", expr)
            consts.append(name)
        if not consts:
            name = self.new_name(module)
            self.emit(name, "EQU", "$%02X" % r.below(256))
            consts.append(name)
        return consts, addrs

    def page0_block(self, module):
        """Direct-page variables while the page has room; later modules share them."""
        if self.dp_bytes < 200:
            self.emit("", "PAGE0", comment="")
            for _ in range(2 + self.r.below(3)):
                name = self.new_name(module, "dp")
                size = 1 + self.r.below(2)
                self.emit(name, "RMB", str(size))
                self.dp.append(name)
                self.dp_bytes += size
            self.emit("", "CODE", comment="")
        return self.dp[-6:]

    def data_block(self, module, consts):
        """Tables in DATA or a section of their own; a section's location starts
        again before it outgrows 16 bits."""
        r = self.r
        sect = "DATA"
        if r.chance(30):
            sect = r.pick(SECTIONS)
            if sect in self.section_bytes:
                self.emit("", sect, comment="")
            else:
                self.emit(sect, "SECTION", comment="")
        else:
            self.emit("", "DATA", comment="")
        if self.section_bytes.get(sect, 0) > 40000:
            self.emit("", "ORG", "0", comment="")
            self.section_bytes[sect] = 0
        size = 0
        tables = []
        for _ in range(2 + r.below(3)):
            name = self.new_name(module, "tab")
            kind = r.below(5)
            if kind == 0:
                n = 4 + r.below(12)
                self.emit(name, "FCB", ",".join("$%02X" % r.below(256) for _ in range(n)))
                size += n
            elif kind == 1:
                n = 2 + r.below(6)
                items = ",".join(r.pick(self.addrs) if r.chance(40) else "$%04X" % r.below(65536)
                                 for _ in range(n))
                self.emit(name, "FDB", items)
                size += 2 * n
            elif kind == 2:
                text = " ".join(r.pick(WORDS) for _ in range(2 + r.below(5))).upper()
                self.emit(name, "FCC", "/%s/" % text)
                size += len(text)
            elif kind == 3:
                n = 8 * (1 + r.below(8))
                self.emit(name, "RMB", str(n))
                size += n
            else:
                self.emit(name, "FCB", "'%s',%d,$%02X" % (r.pick(WORDS)[0].upper(), r.below(100), r.below(256)))
                size += 3
            tables.append(name)
        self.section_bytes[sect] = self.section_bytes.get(sect, 0) + size
        self.emit("", "CODE", comment="")
        return tables

    def operand_line(self, consts, dp, tables):
        """One instruction of a routine body, from every addressing mode."""
        r = self.r
        mode = r.below(22)
        acc = r.pick(["A", "B"])
        op = r.pick(["LD", "ST", "CMP", "ADD", "SUB", "AND", "OR", "EOR", "BIT", "ADC", "SBC"]) + acc
        if op.startswith("ST") and mode in (0, 1):
            op = "LD" + acc
        idx = r.pick(["X", "Y", "U", "S"])
        if mode == 0:
            return op, "#%s" % r.pick(consts)
        if mode == 1:
            return op, "#$%02X" % r.below(256)
        if mode == 2:
            return op, r.pick(dp)
        if mode == 3:
            return op, "<%s" % r.pick(dp)
        if mode == 4:
            return op, r.pick(tables)
        if mode == 5:
            if r.chance(50):
                return op, r.pick(self.addrs)
            return op, ">%s+%d" % (r.pick(tables), r.below(8))
        if mode == 6:
            return op, ",%s" % idx
        if mode == 7:
            return op, "%d,%s" % (r.below(31) - 15, idx)
        if mode == 8:
            return op, "%d,%s" % (r.below(200) - 100, idx)
        if mode == 9:
            return op, "%d,%s" % (200 + r.below(3000), idx)
        if mode == 10:
            return op, ",%s+" % r.pick(["X", "Y", "U"])
        if mode == 11:
            return op, ",%s++" % r.pick(["X", "Y", "U"])
        if mode == 12:
            return op, ",-%s" % r.pick(["X", "Y", "U"])
        if mode == 13:
            return op, "%s,%s" % (r.pick(["A", "B", "D"]), idx)
        if mode == 14:
            return op, "[%d,%s]" % (r.below(100), idx)
        if mode == 15:
            return op, "[%s]" % r.pick(tables)
        if mode == 16:
            return op, "%s,PCR" % r.pick(tables)
        if mode == 17:
            return "LD" + r.pick(["D", "X", "U", "Y", "S"]), "#%s" % r.pick(tables)
        if mode == 18:
            return r.pick(["LEAX", "LEAY", "LEAU"]), "%d,%s" % (r.below(64) - 32, idx)
        if mode == 19:
            return r.pick(["PSHS", "PULS"]), r.pick(["A,B", "X,Y", "D,X,U", "A,B,X,Y,U", "CC,DP"])
        if mode == 20:
            return r.pick(["TFR", "EXG"]), r.pick(["A,B", "X,Y", "D,U", "S,X"])
        return r.pick(["CLRA", "CLRB", "INCA", "DECB", "ASLA", "LSRB", "ROLA", "RORB",
                       "NEGA", "COMB", "TSTA", "ABX", "MUL", "SEX", "DAA", "NOP"]), ""

    def routine(self, module, consts, dp, tables):
        r = self.r
        name = self.new_name(module)
        if self.o.style == "comments":
            self.comment_block(4 + r.below(14))
        elif r.chance(60):
            self.lines.append("* %s: %s" % (name, self.comment_text()))
        if r.chance(25):
            self.emit("", "GLOBAL", name, comment="")
            self.globals.append(name)
        self.emit(name, "PSHS", r.pick(["A,B,X", "X,Y", "D,U", "A,X"]))
        body = 6 + r.below(16)
        local = 0
        i = 0
        while i < body:
            choice = r.below(10)
            if choice == 0 and body - i > 3:
                # A short loop on a local label, branched to from a few lines on.
                local += 1
                label = "?%d" % local
                op, operand = self.operand_line(consts, dp, tables)
                self.emit(label, op, operand)
                for _ in range(1 + r.below(3)):
                    self.emit("", *self.operand_line(consts, dp, tables))
                self.emit("", *r.pick([("DECB", ""), ("LEAX", "-1,X"), ("CMPX", "#%s" % r.pick(tables))]))
                self.emit("", r.pick(["BNE", "BPL", "BHI", "BLO", "BGT", "BCC"]), label)
                i += 4
            elif choice == 1 and self.routines:
                target = r.pick(self.routines[-50:])
                self.emit("", "JSR", target)
            elif choice == 2 and self.near:
                # Relative branches stay within the module's stretch and the one before.
                target = r.pick(self.near)
                self.emit("", r.pick(["LBEQ", "LBNE", "LBCS", "LBRA", "LBGE", "LBSR"]), target)
            elif choice == 3 and self.o.macros and self.routines:
                self.emit("", "%s_save" % module, "%s,%s" % (r.pick(dp), r.pick(consts)))
            else:
                self.emit("", *self.operand_line(consts, dp, tables))
            i += 1
        if local == 0 and r.chance(50):
            self.emit("", "BRA", "?X")
            self.emit("?X", "NOP")
        self.emit("", "PULS", "A,B,X,PC" if r.chance(50) else "X,Y,PC")
        self.routines.append(name)
        self.near.append(name)

    def macro_definition(self, module):
        self.emit("%s_save" % module, "MACRO", "VAR,VAL", comment="")
        self.emit("", "LDA", "#VAL", comment="")
        self.emit("", "STA", "VAR", comment="")
        self.emit("", "ENDM", comment="")

    def conditional(self, consts):
        c = self.r.pick(consts)
        self.emit("", "IF", "%s.AND.1" % c, comment="")
        self.emit("", "LDA", "#%s" % c)
        self.emit("", "ELSE", comment="")
        self.emit("", "LDB", "#%s" % c)
        self.emit("", "ENDIF", comment="")

    def extra_labels(self, module, consts):
        """EQU lines until the program has its share of labels."""
        target = self.o.labels * len(self.lines) / max(self.o.lines, 1)
        while self.labels < target:
            name = self.new_name(module)
            self.emit(name, "EQU", "%s+%d" % (self.r.pick(consts), self.r.below(64)), comment="")
            if self.r.chance(30):
                self.emit("", "GLOBAL", name, comment="")
                self.globals.append(name)

    def module(self, module):
        r = self.r
        self.comment_block(3 + (r.below(20) if self.o.style == "comments" else r.below(3)))
        self.lines.append("")
        consts, addrs = self.equ_block(module, 6 + r.below(12))
        self.addrs = addrs
        if self.o.labels:
            self.extra_labels(module, consts)
        dp = self.page0_block(module)
        # Each module has its own stretch of the 64K address space.
        self.emit("", "ORG", "$%04X" % (0x1000 + (self.module_count % 16) * 0x0C00), comment="")
        self.module_count += 1
        self.near = self.near[-8:] if self.module_count % 16 != 1 else []
        if self.o.macros and module not in self.macros_made:
            self.macro_definition(module)
            self.macros_made.add(module)
        tables = self.data_block(module, consts)
        for _ in range(3 + r.below(6)):
            self.routine(module, consts, dp, tables)
            if self.o.conditionals and r.chance(30):
                self.conditional(consts)
            if self.o.labels:
                self.extra_labels(module, consts)
            if r.chance(40):
                self.lines.append("")
        if r.chance(30):
            tables = self.data_block(module, consts)

    def build(self):
        self.macros_made = set()
        self.comment_block(5)
        self.emit("", "EXTERN", "os_putc,os_getc,os_wait", comment="")
        self.emit("", "SETDP", "$00", comment="")
        limit = self.o.lines - 1
        n = 0
        while len(self.lines) < limit - 400:
            self.module(MODULES[n % len(MODULES)] + ("" if n < len(MODULES) else str(n // len(MODULES))))
            n += 1
        # Fill up to the exact size with plain statements that need no labels.
        while len(self.lines) < limit:
            self.emit("", self.r.pick(["NOP", "CLRA", "INCB", "ABX", "LDA #1", "JSR os_putc"]))
        del self.lines[limit:]
        self.lines.append("\tEND")
        return "\n".join(self.lines) + "\n"


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--lines", type=int, default=20000, help="source lines, END included")
    p.add_argument("--style", choices=["code", "comments"], default="code")
    p.add_argument("--labels", type=int, default=0, help="raise the number of labels to about this")
    p.add_argument("--seed", type=int, default=6809)
    p.add_argument("--macros", action="store_true", help="define and call macros")
    p.add_argument("--conditionals", action="store_true", help="add IF/ELSE/ENDIF blocks")
    p.add_argument("-o", "--output", help="file to write (default: standard output)")
    opts = p.parse_args()
    if opts.lines < 500:
        p.error("--lines must be at least 500")
    text = Program(opts).build()
    if opts.output:
        with open(opts.output, "w", newline="\n") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
