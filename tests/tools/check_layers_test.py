#!/usr/bin/env python3
"""The layer check against small trees made for each case: what it lets
through, and what it names when a folder includes past its layer, a
folder's private header or a testing header."""

import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
import check_layers  # noqa: E402

# Headers that every case's tree holds.
HEADERS = ["base/b.h", "platform/api/pmwin.h", "platform/window/backend.h", "digest/d.h",
           "engine/e.h", "settings/s.h", "globals/g.h", "resources/r.h", "app/a.h",
           *check_layers.PRIVATE_HEADERS, "platform/window/shared_memory_testing.h",
           "base/secret_buffer_testing.h"]

CASES = [
    # (case, file, its include line, the fault's text or None)
    ("own folder", "digest/md5.cpp", '#include "digest/d.h"', None),
    ("a layer below", "engine/otp.cpp", '#include "digest/d.h"', None),
    ("standard header", "base/x.cpp", "#include <cstring>", None),
    ("system header", "platform/profile/p.cpp", "#include <fcntl.h>", None),
    ("settings and globals both ways", "globals/g.cpp", '#include "settings/s.h"', None),
    ("command line as the shell", "cli/cli.cpp", '#include "engine/e.h"', None),
    ("Qt in the Qt backend", "platform/backends/qt/q.cpp", "#include <QtWidgets/QWidget>",
     None),
    ("a layer above", "digest/md4.h", '#include "engine/e.h"',
     'digest/md4.h:1: includes "engine/e.h": digest/ may include only digest/, base/'),
    ("the shell into the core", "app/main.cpp", '#include "platform/window/backend.h"',
     'app/main.cpp:1: includes "platform/window/backend.h"'),
    ("the core into the program", "platform/window/w.cpp", '#include "resources/r.h"',
     'platform/window/w.cpp:1: includes "resources/r.h"'),
    ("Qt outside its backend", "platform/window/w.cpp", "#include <QtCore/QString>",
     "platform/window/w.cpp:1: includes <QtCore/QString>: Qt only in platform/backends/qt"),
    ("Qt class header", "app/a.cpp", "#include <QWidget>", "app/a.cpp:1: includes <QWidget>"),
    ("not named from the top", "engine/otp.cpp", '#include "e.h"',
     'engine/otp.cpp:1: includes "e.h": not a file named from the top of the tree'),
    ("the core's state in the core", "platform/window/dialog.cpp",
     '#include "platform/window/window_state.h"', None),
    ("the core's state in a backend", "platform/backends/headless/h.cpp",
     '#include "platform/window/window_state.h"',
     'platform/backends/headless/h.cpp:1: includes "platform/window/window_state.h": '
     "private to platform/window/"),
    ("the core's shared memory in the Qt backend", "platform/backends/qt/q.cpp",
     '#include "platform/window/shared_memory.h"',
     'platform/backends/qt/q.cpp:1: includes "platform/window/shared_memory.h": '
     "private to platform/window/"),
    ("the profile's system calls in the shell", "app/main.cpp",
     '#include "platform/profile/system_calls.h"',
     'app/main.cpp:1: includes "platform/profile/system_calls.h": private to platform/profile/'),
    ("a testing header in the file that defines it", "platform/window/shared_memory.cpp",
     '#include "platform/window/shared_memory_testing.h"', None),
    ("a testing header in a file of its own", "platform/window/shared_memory_testing.cpp",
     '#include "platform/window/shared_memory_testing.h"', None),
    ("a testing header in the tests' driver", "platform/backends/headless/h.cpp",
     '#include "platform/window/shared_memory_testing.h"', None),
    ("a testing header elsewhere in its folder", "platform/window/clipboard.cpp",
     '#include "platform/window/shared_memory_testing.h"',
     'platform/window/clipboard.cpp:1: includes "platform/window/shared_memory_testing.h": '
     "a testing header, for tests and platform/window/shared_memory.cpp"),
    ("a testing header in the program", "settings/s.cpp", '#include "base/secret_buffer_testing.h"',
     'settings/s.cpp:1: includes "base/secret_buffer_testing.h": '
     "a testing header, for tests and base/secret_buffer.cpp"),
]


def make_tree(root, headers):
    for header in headers:
        (root / header).parent.mkdir(parents=True, exist_ok=True)
        (root / header).write_text("#pragma once\n")


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for case, path, include, fault in CASES:
            with self.subTest(case), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                make_tree(root, HEADERS)
                (root / path).parent.mkdir(parents=True, exist_ok=True)
                (root / path).write_text(include + "\n")
                files, faults = check_layers.check_tree(root)
                self.assertEqual(files, len(HEADERS) + (path not in HEADERS))
                if fault is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertTrue(faults[0].startswith(fault), faults[0])

    def test_a_private_header_that_moved(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            make_tree(root, [h for h in HEADERS if h != "platform/window/window_state.h"])
            _, faults = check_layers.check_tree(root)
            self.assertEqual(faults,
                             ["platform/window/window_state.h: a private header that is not there"])


if __name__ == "__main__":
    unittest.main()
