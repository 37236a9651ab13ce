#!/usr/bin/env python3
"""Fails when a source file includes a layer it must not.

The layers, from the bottom: codec (the block codec and the stream) and
common (the platform seam) include nothing else of ours; the archive format
(archive/format: container, stored names, self-extractor layout) includes
codec and common; the archive operations (archive/) include the format too;
a program (manager, stub, builder, installer, tools/qsp, tools/ztkreg)
includes the layers below it and its own folder, never another program. The
stub expands through archive/Extract.h alone, so that it links no encoder.
Tests, fuzz targets and benchmarks may include anything.
"""
import os
import re
import sys

CORE = ["codec/", "common/"]
FORMAT = CORE + ["archive/format/"]
OPERATIONS = FORMAT + ["archive/"]
RULES = [  # folder, the include prefixes it may use besides its own folder
    ("codec/", ["codec/"]),
    ("common/", ["common/"]),
    ("archive/format/", FORMAT),
    ("archive/", OPERATIONS),
    ("stub/", FORMAT + ["archive/Extract.h", "resources/"]),
    ("manager/", OPERATIONS + ["resources/"]),
    ("builder/", FORMAT + ["resources/"]),
    ("installer/", CORE + ["resources/"]),
    ("tools/qsp/", OPERATIONS),
    ("tools/ztkreg/", CORE),
]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_rule(path):
    for folder, allowed in RULES:
        if path.startswith(folder):
            return folder, allowed
    return None, None


def ours(target, root):
    return "/" in target and os.path.exists(os.path.join(root, target))


def check(root):
    faults = []
    for folder, _ in RULES:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.relpath(os.path.join(base, name), root)
                own, allowed = folder_rule(path)
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match or not ours(match.group(1), root):
                            continue
                        target = match.group(1)
                        if target.startswith(own) and folder_rule(target)[0] == own:
                            continue
                        if not any(target.startswith(prefix) and
                                   (prefix.endswith(".h") or folder_rule(target)[0] == prefix
                                    or prefix == "resources/")
                                   for prefix in allowed):
                            faults.append(f"{path}:{number}: may not include {target}")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = check(os.path.abspath(root))
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layering faults" if faults else "layering kept")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
