#!/usr/bin/env python3
"""Prints the include matrix between the folders of src/ and fails on an include that goes
up or sideways against the floors: a folder includes only its own headers and those of lower
floors. App (app/app.h) and the plain state headers (*_state.h) may be included from
anywhere, since App aggregates every subsystem's state."""
import os
import re
import sys

FLOORS = {
    "platform": 1, "ui": 2, "shared": 3, "dirwindows": 4, "requesters": 4, "fileops": 5,
    "archives": 5, "commands": 6, "mainwindow": 7, "configedit": 7, "tools": 7, "gui": 8, "app": 9,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def allowed(source: str, target: str) -> bool:
    folder = target.split("/", 1)[0]
    if folder not in FLOORS or folder == source:
        return True
    if target == "app/app.h" or target.endswith("_state.h"):
        return True
    return FLOORS[folder] < FLOORS[source]


def main() -> int:
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    matrix: dict[tuple[str, str], int] = {}
    bad: list[str] = []
    for dirpath, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".inc")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            source = rel.split("/", 1)[0]
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    folder = target.split("/", 1)[0]
                    if folder not in FLOORS:
                        continue
                    matrix[(source, folder)] = matrix.get((source, folder), 0) + 1
                    if not allowed(source, target):
                        bad.append(f"src/{rel}:{number}: {source} (floor {FLOORS[source]}) includes {target}")
    folders = sorted(FLOORS, key=lambda d: (FLOORS[d], d))
    width = max(len(d) for d in folders)
    print("includes from (rows) into (columns)".ljust(width))
    print(" " * width + " " + " ".join(d[:5].rjust(5) for d in folders))
    for s in folders:
        print(s.ljust(width) + " " + " ".join(str(matrix.get((s, t), "")).rjust(5) for t in folders))
    for line in bad:
        print(line)
    if bad:
        print(f"{len(bad)} include(s) against the floors")
        return 1
    print("no include against the floors")
    return 0


if __name__ == "__main__":
    sys.exit(main())
