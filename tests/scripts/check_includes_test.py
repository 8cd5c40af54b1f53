#!/usr/bin/env python3
"""The include check on small source trees of its own: a table of single includes, each in a
file of one folder, and whether the check must refuse it; then the script as the test command
runs it, on a tree with one offence and on one without.

Usage: check_includes_test.py [script] (default: the repository's scripts/check_includes.py)."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.normpath(os.path.join(HERE, "..", "..", "scripts", "check_includes.py"))

# (file below src/, the include line, whether the check refuses it)
CASES = [
    # System headers: the platform floor speaks to the system, nobody else does.
    ("platform/files.cpp", "#include <unistd.h>", False),
    ("platform/files.cpp", "#include <sys/stat.h>", False),
    ("platform/sub/deep.cpp", "#include <dlfcn.h>", False),
    ("shared/companion/tar.cpp", "#include <unistd.h>", True),
    ("shared/companion/tar.cpp", "#include <sys/stat.h>", True),
    ("shared/text.cpp", "#include <iconv.h>", True),
    ("fileops/copy.cpp", "#include <fcntl.h>", True),
    ("dirwindows/read.h", "#include <dirent.h>", True),
    ("app/main.cpp", "#include <dlfcn.h>", True),
    ("gui/app.cpp", "#include <sys/socket.h>", True),
    ("gui/app.cpp", "  #  include <linux/fs.h>", True),
    ("tools/x.cpp", "#include <netinet/in.h>", True),
    ("tools/x.cpp", "#include <pthread.h>", True),
    ("tools/x.cpp", "#include <poll.h>", True),
    ("tools/x.cpp", "#include <mntent.h>", True),
    # The C and C++ standards' headers and other libraries are everyone's.
    ("shared/companion/tar.cpp", "#include <cerrno>", False),
    ("shared/x.cpp", "#include <locale.h>", False),
    ("shared/x.cpp", "#include <errno.h>", False),
    ("shared/x.cpp", "#include <stdio.h>", False),
    ("gui/app.cpp", "#include <csignal>", False),
    ("shared/x.cpp", "#include <zlib.h>", False),
    ("gui/app.cpp", "#include <QWidget>", False),
    ("shared/x.cpp", "#include <string_view>", False),
    # Not an include: a comment, and a name that only looks like a system header's.
    ("shared/x.cpp", "// #include <unistd.h>", False),
    ("shared/x.cpp", "#include <my_unistd.h>", False),
    ("shared/x.cpp", "#include <system/stat.h>", False),
    # The floors, as before: down is fine, up or sideways is not; App and state headers are.
    ("shared/x.cpp", '#include "platform/filesystem.h"', False),
    ("platform/x.cpp", '#include "shared/strings.h"', True),
    ("fileops/x.cpp", '#include "archives/read_archive.h"', True),
    ("fileops/x.cpp", '#include "app/app.h"', False),
    ("shared/x.cpp", '#include "dirwindows/dirwindows_state.h"', False),
    # A system header in quotes is found where <> finds it, unless the folder holds one of
    # that name.
    ("shared/x.cpp", '#include "unistd.h"', True),
    ("fileops/copy.cpp", '#include "sys/stat.h"', True),
    ("fileops/copy.cpp", '#include "strings.h"', True),
    ("platform/files.cpp", '#include "unistd.h"', False),
    ("shared/x.cpp", '#include "strings.h"', False),
    # A header is known by where it lies, however the include reaches it.
    ("fileops/x.cpp", '#include "../mainwindow/x.h"', True),
    ("fileops/sub/x.cpp", '#include "../../mainwindow/x.h"', True),
    ("fileops/sub/x.cpp", '#include "../../archives/read_archive.h"', True),
    ("fileops/x.cpp", '#include "../platform/filesystem.h"', False),
    ("fileops/sub/x.cpp", '#include "../work_list.h"', False),
    ("shared/x.cpp", '#include "../../tests/support/temp_dir.h"', True),
    ("shared/x.cpp", '#include "/home/me/zarvik/src/mainwindow/x.h"', True),
    ("platform/x.cpp", '#include "/usr/include/unistd.h"', True),
    ("shared/x.cpp", "#include </usr/include/unistd.h>", True),
]
# Headers every tree of the table holds.
HEADERS = ["shared/strings.h", "mainwindow/x.h", "fileops/work_list.h"]


def load_check():
    spec = importlib.util.spec_from_file_location("check_includes", SCRIPT)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def write_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


class IncludeCheck(unittest.TestCase):
    def test_each_include_of_the_table(self):
        check = load_check().check
        for rel, line, refused in CASES:
            with self.subTest(file=rel, line=line), tempfile.TemporaryDirectory() as root:
                write_tree(root, {h: "#pragma once\n" for h in HEADERS} |
                           {rel: "#pragma once\n" + line + "\n#include <string>\n"})
                _, bad = check(root)
                if refused:
                    self.assertEqual(len(bad), 1, bad)
                    self.assertTrue(bad[0].startswith(f"src/{rel}:2: "), bad)
                else:
                    self.assertEqual(bad, [])

    def test_the_script_fails_on_an_offence_and_names_it(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {
                "platform/file.cpp": "#include <unistd.h>\n#include <fcntl.h>\n",
                "shared/companion/tar_members.cpp": '#include "platform/filesystem.h"\n#include <algorithm>\n',
            })
            run = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertIn("no include against the floors", run.stdout)

            write_tree(root, {"shared/companion/tar_members.cpp": "#include <algorithm>\n#include <sys/stat.h>\n"})
            run = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
            self.assertIn("src/shared/companion/tar_members.cpp:2: shared includes the system header <sys/stat.h>",
                          run.stdout)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        SCRIPT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
