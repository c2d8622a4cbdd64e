#!/usr/bin/env python3
"""The naming check against names of every kind (naming_faults.cpp): it
fails, and reports each wrong name as its kind on its line and nothing
else; without the wrong names it passes; a wrong name in a header of ours
is reported once, however many files include it, and the window system's
own headers are left alone."""

import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK = ROOT / "tools" / "check_naming.py"
FIXTURE = ROOT / "tests" / "tools" / "naming_faults.cpp"
WRONG = re.compile(r"// wrong: (.+)$")
REPORT = re.compile(r"^(?P<file>[^:]+):(?P<line>\d+):\d+: warning: "
                    r"invalid case style for (?P<kind>.+) '(?P<name>[^']+)' "
                    r"\[readability-identifier-naming\]$")


def check(*files):
    return subprocess.run([sys.executable, str(CHECK), *map(str, files)],
                          capture_output=True, text=True)


def reports(result):
    """[(file, line, kind)] of the check's output; fails on any other line."""
    found = []
    for line in result.stdout.splitlines():
        report = REPORT.match(line)
        if report is None:
            raise AssertionError(f"not a wrong name: {line}")
        found.append((pathlib.Path(report["file"]).name, int(report["line"]), report["kind"]))
    return found


class CheckNaming(unittest.TestCase):
    def test_each_wrong_name_is_reported_as_its_kind(self):
        lines = FIXTURE.read_text(encoding="utf-8").splitlines()
        expected = {number: WRONG.search(text).group(1)
                    for number, text in enumerate(lines, start=1) if WRONG.search(text)}
        result = check(FIXTURE)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        reported = {}
        for _, number, kind in reports(result):
            reported.setdefault(number, []).append(kind)
        for number, kind in expected.items():
            with self.subTest(lines[number - 1].strip()):
                self.assertEqual(reported.get(number), [kind])
        for number in sorted(reported.keys() - expected.keys()):
            with self.subTest(lines[number - 1].strip()):
                self.fail(f"line {number} is reported, but its names are right: "
                          f"{reported[number]}")

    def test_without_the_wrong_names_the_check_passes(self):
        lines = FIXTURE.read_text(encoding="utf-8").splitlines(keepends=True)
        with tempfile.TemporaryDirectory() as folder:
            right = pathlib.Path(folder) / "right_names.cpp"
            right.write_text("".join(line for line in lines if not WRONG.search(line)),
                             encoding="utf-8")
            result = check(right)
        self.assertEqual((result.returncode, result.stdout), (0, ""), result.stderr)

    def test_headers(self):
        with tempfile.TemporaryDirectory() as folder:
            tree = pathlib.Path(folder)
            headers = {
                # One of ours, included twice: its wrong name is one report.
                "platform/window/ours.h": "#pragma once\ninline void findWindow() {}\n",
                # The window system's names, as that system spells them.
                "platform/api/system.h": "#pragma once\ntypedef unsigned long ULONG;\n"
                                         "ULONG WinQueryWindow(ULONG hwnd);\n",
            }
            for path, text in headers.items():
                (tree / path).parent.mkdir(parents=True, exist_ok=True)
                (tree / path).write_text(text, encoding="utf-8")
            includes = '#include "platform/window/ours.h"\n#include "platform/api/system.h"\n'
            (tree / "one.cpp").write_text(includes, encoding="utf-8")
            (tree / "two.cpp").write_text(includes, encoding="utf-8")
            result = check(tree / "one.cpp", tree / "two.cpp")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(reports(result), [("ours.h", 2, "function")])


if __name__ == "__main__":
    if shutil.which("clang-tidy") is None:
        print("check_naming_test: SKIP: clang-tidy is not installed (Debian's clang-tidy package)")
        sys.exit(77)
    unittest.main()
