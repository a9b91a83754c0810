#!/usr/bin/env python3
"""Reads real v6809 output with the editor patterns of doc/editors.md.

The VS Code problem matcher is taken from the page's JSON block and applied
line by line, with Node.js when it is installed (VS Code's own regular
expressions), else with Python's. The Vim errorformat is taken from the
page's ":set errorformat=" line and given to Vim itself, which fills its
quickfix list from the output. Both must find exactly the problems worked
out below from the sources, and nothing in the listing lines around them.

    editor_patterns.py V6809 doc/editors.md

Exit status 77 (skipped) when Vim is missing and all else passed.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SOURCES = {
    "main.asm": " NOP\n INCLUDE part.inc\nM MACRO\n LDQ\n ENDM\n\tM\n FCB 1 + 2\n",
    "part.inc": " LDA NOSUCH\n",
}

# (file, line, column, severity, message), in the order of the output.
EXPECTED = [
    ("part.inc", 1, 6, "error", "UNDEFINED SYMBOL 'NOSUCH'"),
    ("main.asm", 6, 2, "error", "ILLEGAL MNEMONIC 'LDQ' (in expansion of M)"),
    ("main.asm", 7, 8, "warning",
     "the operand ends at the blank before '+ 2', which is taken as commentary; write 1+2, "
     "or use SPACES ON [-Wblank-ends-operand]"),
]

NODE_MATCHER = """
const fs = require('fs');
const p = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const re = new RegExp(p.regexp);
const found = [];
for (const line of fs.readFileSync(process.argv[3], 'latin1').split(/\\r?\\n/)) {
  const m = re.exec(line);
  if (m) found.push([m[p.file], Number(m[p.line]), Number(m[p.column]), m[p.severity], m[p.message]]);
}
console.log(JSON.stringify(found));
"""


def page_parts(page):
    text = open(page, encoding="utf-8").read()
    block = re.search(r"```json\n(.*?)```", text, re.S)
    task = json.loads(block.group(1))["tasks"][0]
    efm = re.search(r"^\s*:set errorformat=(.*)$", text, re.M).group(1).strip()
    return task["problemMatcher"], efm


def vscode(matcher, output_file, work):
    pattern = matcher["pattern"]
    if shutil.which("node"):
        script = os.path.join(work, "matcher.js")
        with open(script, "w") as f:
            f.write(NODE_MATCHER)
        with open(os.path.join(work, "pattern.json"), "w") as f:
            json.dump(pattern, f)
        run = subprocess.run(["node", script, os.path.join(work, "pattern.json"), output_file],
                             stdout=subprocess.PIPE, check=True, timeout=60)
        return [tuple(entry) for entry in json.loads(run.stdout)]
    regexp = re.compile(pattern["regexp"])
    found = []
    for line in open(output_file, encoding="latin-1").read().splitlines():
        m = regexp.search(line)
        if m:
            found.append((m.group(pattern["file"]), int(m.group(pattern["line"])),
                          int(m.group(pattern["column"])), m.group(pattern["severity"]),
                          m.group(pattern["message"])))
    return found


def vim(efm, output_file, work):
    result = os.path.join(work, "quickfix.txt")
    show = ("call writefile(map(getqflist(), "
            "'bufname(v:val.bufnr).\"\\t\".v:val.lnum.\"\\t\".v:val.col.\"\\t\".v:val.type.\"\\t\".v:val.text'), "
            f"'{result}')")
    subprocess.run(["vim", "-N", "-u", "NONE", "-i", "NONE", "-es",
                    "-c", "set errorformat=" + efm, "-c", "cd " + work, "-c", "cgetfile " + output_file,
                    "-c", show, "-c", "qall!"],
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=False, timeout=60)
    found = []
    for line in open(result, encoding="latin-1").read().splitlines():
        name, lnum, col, kind, message = line.split("\t", 4)
        found.append((name, int(lnum), int(col), {"e": "error", "w": "warning"}.get(kind, kind), message))
    return found


def main():
    assembler, page = os.path.abspath(sys.argv[1]), sys.argv[2]
    matcher, efm = page_parts(page)
    with tempfile.TemporaryDirectory(prefix="v6809-editors-") as work:
        for name, text in SOURCES.items():
            with open(os.path.join(work, name), "w") as f:
                f.write(text)
        # What the editor reads: the listing on standard output and the lines on standard error.
        run = subprocess.run([assembler, "-q", "--diagnostics", "main", "-N"], cwd=work,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        output = os.path.join(work, "output.txt")
        with open(output, "wb") as f:
            f.write(run.stdout)
        ok = run.returncode == 1
        if not ok:
            print(f"exit status {run.returncode}, expected 1")
        if not run.stdout.decode("latin-1").rstrip("\n").endswith("2 error(s), 1 warning(s)"):
            print("the output does not end with the count:\n" + run.stdout.decode("latin-1"))
            ok = False
        for editor, found in (("VS Code", vscode(matcher, output, work)),
                              ("Vim", vim(efm, output, work) if shutil.which("vim") else None)):
            if found is None:
                print(f"{editor}: not installed, its pattern is not checked")
                continue
            if found != EXPECTED:
                print(f"{editor} found:\n" + "\n".join(map(repr, found)) +
                      "\nexpected:\n" + "\n".join(map(repr, EXPECTED)))
                ok = False
    if not ok:
        return 1
    return 0 if shutil.which("vim") else 77


if __name__ == "__main__":
    sys.exit(main())
