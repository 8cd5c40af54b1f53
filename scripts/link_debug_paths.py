#!/usr/bin/env python3
"""Names the source folder in a linked program's debug information, where the compiler wrote
a stand-in for it (CMakeLists.txt: `-fdebug-prefix-map=<source folder>/=<stand-in>/`).

The objects name their source folder by the same stand-in in every clone, so that ccache
gives one clone's objects to another; the program, linked in each clone anew, gets the real
folder here. The stand-in is longer than any folder it stands for, and is written over in
place with the folder and as many "/" as make up the length ("/home/me/zarvik//////build"
is the same folder as "/home/me/zarvik/build"): no offset in the file moves. Then gdb finds
each object's .dwo file by the compilation folder, and the sources by their folders, from
whatever folder it is started in.

Usage: link_debug_paths.py PROGRAM SOURCE_FOLDER STAND_IN"""
import mmap
import os
import sys


def name_source_folder(program: str, folder: str, stand_in: str) -> int:
    """Writes the folder over every stand-in in the program; the number written."""
    old = stand_in.encode()
    new = os.path.normpath(folder).encode()
    if len(new) > len(old):
        print(f"{program}: the source folder's path is longer than {len(old)} bytes; "
              f"gdb finds the debug information only when started in the source folder", file=sys.stderr)
        return 0
    new += b"/" * (len(old) - len(new))
    count = 0
    with open(program, "r+b") as f, mmap.mmap(f.fileno(), 0) as image:
        at = image.find(old)
        while at >= 0:
            image[at:at + len(old)] = new
            count += 1
            at = image.find(old, at + len(old))
    return count


def main(argv: list[str]) -> int:
    if len(argv) != 4:
        print(__doc__.rsplit("\n\n", 1)[-1], file=sys.stderr)
        return 2
    name_source_folder(argv[1], argv[2], argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
