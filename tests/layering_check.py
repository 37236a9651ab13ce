#!/usr/bin/env python3
"""Fails when a source file includes a layer it must not.

The layers, from the bottom: common (the platform seam and the text
helpers) includes nothing else of ours, codec (the block codec and the
stream) nothing but the file helpers' read and write hooks; the archive
format (archive/format: container, stored names, self-extractor layout)
includes codec and common; the extraction routine
(archive/Extract) includes the format too; the archive operations
(archive/) include all of these. A program (manager, stub, builder,
installer, tools/qsp, tools/ztkreg) includes the layers below it and its own
folder, never another program. The stub expands through archive/Extract.h
alone, so that it links no encoder; the builder reaches the operations for
the recovery of an interrupted add (archive/AppendNote.h). Tests, fuzz
targets and benchmarks may include anything.

Usage: layering_check.py [source root]
"""
import os
import re
import sys

CORE = ["codec/", "common/"]
FORMAT = CORE + ["archive/format/"]
EXTRACT = FORMAT + ["archive/Extract."]
OPERATIONS = EXTRACT + ["archive/"]
PROGRAM = ["resources/"]  # the programs' resource identifiers
RULES = [  # folder or file prefix, the include prefixes it may use besides its own
    # The stream reads and writes through the file helpers' hooks (made
    # faults, stop requests): that header alone.
    ("codec/", ["common/FileHelpers.h"]),
    ("common/", []),
    ("resources/", []),
    ("archive/format/", FORMAT),
    ("archive/Extract.", FORMAT),
    ("archive/", OPERATIONS),
    ("stub/", FORMAT + ["archive/Extract.h"] + PROGRAM),
    ("manager/", OPERATIONS + PROGRAM),
    ("builder/", FORMAT + ["archive/AppendNote.h"] + PROGRAM),
    ("installer/", CORE + PROGRAM),
    ("tools/qsp/", OPERATIONS + PROGRAM),
    ("tools/ztkreg/", CORE + PROGRAM),
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def rule_of(path):
    """The first rule whose prefix the path starts with: (prefix, allowed)."""
    for prefix, allowed in RULES:
        if path.startswith(prefix):
            return prefix, allowed
    return None, None


def may_include(path, target):
    own, allowed = rule_of(path)
    layer, _ = rule_of(target)
    if layer == own:
        return True  # its own folder (or its own header)
    for prefix in allowed:
        # A header named whole, or a folder whose own rule is that folder's
        # (archive/ does not open archive/format/ to whoever may use the former).
        if prefix.endswith(".h") and target == prefix:
            return True
        if not prefix.endswith(".h") and target.startswith(prefix) and layer == prefix:
            return True
    return False


def check(root):
    faults = []
    for prefix, _ in RULES:
        folder = prefix if prefix.endswith("/") else os.path.dirname(prefix)
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h", ".c")):
                    continue
                path = os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/")
                if rule_of(path)[0] != prefix:
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = match.group(1)
                        # Only our own files: a path from the root that exists.
                        if "/" not in target or not os.path.exists(os.path.join(root, target)):
                            continue
                        if not may_include(path, target):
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
