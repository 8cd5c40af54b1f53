#!/usr/bin/env python3
"""Prints the include matrix between the folders of src/ and fails on an include that goes
up or sideways against the floors: a folder includes only its own headers and those of lower
floors. App (app/app.h) and the plain state headers (*_state.h) may be included from
anywhere, since App aggregates every subsystem's state.

It also fails on a POSIX or Linux system header included outside src/platform/, the one
floor that speaks to the system: the headers of the C and C++ standards are everyone's, but
<unistd.h>, <fcntl.h>, <sys/...>, <dirent.h>, <dlfcn.h> and their kind are the platform's,
also when named in quotes ("unistd.h", which the compiler finds where it finds <unistd.h>).
A header is known by where it lies, also when the include climbs to it ("../mainwindow/x.h");
an include by absolute path, or one that leads out of src/, is refused wherever it stands.

Usage: check_includes.py [source folder] (default: the src/ beside this script's folder)."""
import os
import re
import sys

FLOORS = {
    "platform": 1, "ui": 2, "shared": 3, "dirwindows": 4, "requesters": 4, "fileops": 5,
    "archives": 5, "commands": 6, "mainwindow": 7, "configedit": 7, "tools": 7, "gui": 8, "app": 9,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>')

# Folders of headers that belong to the system interface as a whole.
SYSTEM_FOLDERS = ("sys/", "linux/", "asm/", "asm-generic/", "bits/", "gnu/", "arpa/", "net/", "netinet/",
                  "netpacket/", "scsi/", "mtd/", "rdma/", "sound/", "video/", "xen/")
# Headers of POSIX that the C standard does not have, and those of Linux and its C library.
SYSTEM_HEADERS = frozenset("""
    aio.h cpio.h dirent.h dlfcn.h fcntl.h fmtmsg.h fnmatch.h ftw.h glob.h grp.h iconv.h langinfo.h
    libgen.h monetary.h mqueue.h ndbm.h netdb.h nl_types.h poll.h pthread.h pwd.h regex.h sched.h
    search.h semaphore.h spawn.h strings.h stropts.h syslog.h tar.h termios.h trace.h ulimit.h
    unistd.h utime.h utmpx.h wordexp.h
    alloca.h byteswap.h elf.h endian.h err.h error.h execinfo.h features.h fts.h getopt.h ifaddrs.h
    link.h malloc.h mcheck.h mntent.h paths.h pty.h shadow.h sysexits.h ucontext.h utmp.h
    """.split())


def allowed(source: str, target: str) -> bool:
    folder = target.split("/", 1)[0]
    if folder not in FLOORS or folder == source:
        return True
    if target == "app/app.h" or target.endswith("_state.h"):
        return True
    return FLOORS[folder] < FLOORS[source]


def is_system_header(header: str) -> bool:
    """True for a POSIX or Linux header that only the platform floor may include."""
    header = header.strip()
    return header.startswith(SYSTEM_FOLDERS) or header in SYSTEM_HEADERS


def project_header(root: str, rel: str, target: str):
    """The header below root that a quoted include names, as the compiler looks for it (beside
    the including file, then from root): its path below root, or None where it names none
    there. A path that climbs out of root names the place it climbs to ("../x.h")."""
    here = os.path.dirname(rel)
    for base in (here, ""):
        candidate = os.path.normpath(os.path.join(base, target)).replace(os.sep, "/")
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    if "/../" in "/" + target:
        # Not there (yet): where the path leads from the including file.
        return os.path.normpath(os.path.join(here, target)).replace(os.sep, "/")
    return None


def check(root: str):
    """The include matrix between the folders below root, and a line for each offence."""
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
                    system = SYSTEM_INCLUDE.match(line)
                    quoted = INCLUDE.match(line)
                    if not system and not quoted:
                        continue
                    target = (system or quoted).group(1).strip()
                    where = f"src/{rel}:{number}: {source}"
                    # A path from the root of one machine holds in no other clone.
                    if target.startswith("/"):
                        bad.append(f"{where} includes {target} by its absolute path")
                        continue
                    header = project_header(root, rel, target) if quoted else None
                    if header is None and quoted and target.split("/", 1)[0] in FLOORS:
                        header = target  # a header of a folder, named from src/
                    if header is None:
                        # A quoted name found nowhere in the tree is looked for where <> looks.
                        if source != "platform" and is_system_header(target):
                            shown = f"<{target}>" if system else f'"{target}"'
                            bad.append(f"{where} includes the system header {shown}, which only platform/ may")
                        continue
                    if header.startswith("../"):
                        bad.append(f"{where} includes {target}, which lies outside src/")
                        continue
                    folder = header.split("/", 1)[0]
                    if folder not in FLOORS:
                        continue
                    matrix[(source, folder)] = matrix.get((source, folder), 0) + 1
                    if not allowed(source, header):
                        bad.append(f"{where} (floor {FLOORS[source]}) includes {target}")
    return matrix, bad


def main(argv: list[str]) -> int:
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    matrix, bad = check(root)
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
    sys.exit(main(sys.argv))
