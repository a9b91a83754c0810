#!/usr/bin/env python3
"""Checks that the includes of src/ run one way, from the top layer down.

A file may include headers of its own layer and of the layers below it. The
one exception is the assembly context, core/Assembler.h, which gathers the
state structs of every subsystem.
"""
import os
import re
import sys

LAYERS = [
    ["driver"],
    ["assembler"],
    ["cpu6809", "directives", "macros", "object", "listing", "link", "sim"],
    ["symbols", "expr", "source"],
    ["core"],
    ["platform", "isa"],
]
# Folders that stand on a few others only: the instruction set on nothing, the
# simulator on the instruction set and the platform, and on the linker and the
# object reader for the object files it loads (never on the assembler).
ONLY = {"isa": {"isa"}, "sim": {"sim", "isa", "platform", "link", "object"}}
LAYER = {folder: depth for depth, folders in enumerate(LAYERS) for folder in folders}
CONTEXT = "core/Assembler.h"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def main():
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    faults = []
    for folder in sorted(os.listdir(src)):
        if folder not in LAYER:
            faults.append(f"src/{folder}/ belongs to no layer")
            continue
        for name in sorted(os.listdir(os.path.join(src, folder))):
            path = f"{folder}/{name}"
            with open(os.path.join(src, folder, name), encoding="utf-8") as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                target = included.split("/")[0]
                if target not in LAYER:
                    faults.append(f"{path} includes {included}, which is in no layer")
                elif LAYER[target] < LAYER[folder] and path != CONTEXT:
                    faults.append(f"{path} includes {included} from a layer above its own")
                elif folder in ONLY and target not in ONLY[folder]:
                    faults.append(f"{path} includes {included}, which {folder}/ may not use")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
