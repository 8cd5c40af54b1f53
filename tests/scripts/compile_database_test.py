#!/usr/bin/env python3
"""The build folder's compile_commands.json gives every source file of the program and of the
tests an entry of its own (not the batch it is compiled in), with flags that reach the
program's headers. Usage: compile_database_test.py BUILD_FOLDER SOURCE_FOLDER"""
import json
import os
import sys


def main(build: str, source: str) -> int:
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    listed = {}  # file -> the commands of its entries (a file two targets compile has two)
    for e in entries:
        path = os.path.normpath(os.path.join(e.get("directory", ""), e["file"]))
        listed.setdefault(path, []).append(e.get("command", " ".join(e.get("arguments", []))))
    problems = [f"a batch has an entry of its own: {path}" for path in listed if "/Unity/unity_" in path]
    wanted = 0
    for top in ("src", "tests"):
        for dirpath, _, files in os.walk(os.path.join(source, top)):
            if os.path.relpath(dirpath, source).startswith(("tests/data", "tests/scripts")):
                continue
            for name in files:
                if not name.endswith(".cpp"):
                    continue
                path = os.path.join(dirpath, name)
                wanted += 1
                commands = listed.get(path)
                if commands is None:
                    problems.append(f"no entry: {os.path.relpath(path, source)}")
                elif not any("-I" + os.path.join(source, "src") in c for c in commands):
                    problems.append(f"no flags that reach src/: {os.path.relpath(path, source)}")
    for line in problems:
        print(line)
    print(f"{wanted} source files, {len(problems)} without an entry of their own")
    return 1 if problems or wanted == 0 else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
