#!/usr/bin/env python3
"""Gives every source file of a batched build its own entry in the build folder's
compile_commands.json.

CMake lists the batches it compiles (Unity/unity_*.cxx), not the files in them, so that
clangd, clang-tidy and the state check would find no flags for most files. Each batch's entry
is replaced by one per file it includes, with the batch's flags (a batch is compiled with the
flags its files share) and the file in the batch's place; the build runs this after CMake has
written the database.

Usage: compile_database.py BUILD_FOLDER [STAMP]"""
import json
import os
import re
import shlex
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
BATCH = re.compile(r"[/\\]Unity[/\\]unity_[^/\\]*\.(cxx|c)$")
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def members(batch: str) -> list[str]:
    with open(batch, encoding="utf-8") as f:
        return INCLUDE.findall(f.read())


def split(entry: dict) -> list[dict]:
    """The entries of the files of one batch; the entry itself for any other file."""
    directory = entry.get("directory", "")
    batch = os.path.normpath(os.path.join(directory, entry["file"]))
    if not BATCH.search(batch) or not os.path.exists(batch):
        return [entry]
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    output = entry.get("output")
    if output is None and "-o" in words[:-1]:
        output = words[words.index("-o") + 1]
    # The objects of a target lie below the folder that holds its batches.
    objects = output.split("/Unity/", 1)[0] if output else None
    out = []
    for member in members(batch):
        path = os.path.normpath(os.path.join(os.path.dirname(batch), member))
        own = [path if w in (entry["file"], batch) else w for w in words]
        one = {"directory": directory, "file": path}
        if objects:
            name = objects + "/" + os.path.relpath(path, ROOT) + ".o"
            own = [name if w == output else w for w in own]
            one["output"] = name
        one["command"] = shlex.join(own)
        out.append(one)
    return out


def main(argv: list[str]) -> int:
    if not argv:
        print(__doc__.split("\n\n")[-1])
        return 2
    database = os.path.join(argv[0], "compile_commands.json")
    with open(database, encoding="utf-8") as f:
        entries = json.load(f)
    expanded = [one for entry in entries for one in split(entry)]
    if expanded != entries:
        with open(database + ".tmp", "w", encoding="utf-8") as f:
            json.dump(expanded, f, indent=2)
            f.write("\n")
        os.replace(database + ".tmp", database)
    if len(argv) > 1:
        with open(argv[1], "w", encoding="utf-8"):
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
