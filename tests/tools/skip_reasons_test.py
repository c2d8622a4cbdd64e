#!/usr/bin/env python3
"""The reasons printed for skipped tests, from results written as ctest
writes them: GoogleTest's skip messages, test scripts' SKIP lines, a skip
that gives no reason, and tests that ran."""

import pathlib
import sys
import unittest
from xml.sax.saxutils import escape

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
import skip_reasons  # noqa: E402


def gtest_output(name, message_lines):
    """What a GoogleTest program prints for one test that calls GTEST_SKIP."""
    return "\n".join([
        "Running main() from ./googletest/src/gtest_main.cc",
        f"Note: Google Test filter = {name}",
        f"[ RUN      ] {name}",
        "/src/tests/platform/profile/profile_test.cpp:219: Skipped",
        *message_lines,
        f"[  SKIPPED ] {name} (0 ms)",
        "[  PASSED  ] 0 tests.",
        "[  SKIPPED ] 1 test, listed below:",
        f"[  SKIPPED ] {name}",
    ]) + "\n"


def case(name, output, skipped):
    # A test's element as ctest writes it; a skipped one carries a mark.
    mark = '<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>' if skipped else ""
    status = "notrun" if skipped else "run"
    return (f'<testcase name="{name}" classname="{name}" time="0.1" status="{status}">'
            f"{mark}<system-out>{escape(output)}</system-out></testcase>")


def results(*cases):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="(empty)">'
            + "".join(cases) + "</testsuite>\n")


CASES = [
    # (case, test name, its output, skipped, the reason the summary gives or None)
    ("GoogleTest's message", "ProfileTest.Unreadable",
     gtest_output("ProfileTest.Unreadable", ["root reads every file; the FIFO stands in"]), True,
     "root reads every file; the FIFO stands in"),
    ("a message over two lines", "T.Split",
     gtest_output("T.Split", ["the first half", "", "the second half"]), True,
     "the first half the second half"),
    ("GoogleTest's skip without a message", "T.Bare", gtest_output("T.Bare", []), True,
     "it gave no reason"),
    ("a script's lines, each with its name", "e2e.secret_memory",
     "secret_memory: scan 1: ok\n"
     "secret_memory: SKIPPED: undumpable: ptrace_scope?\n"
     "secret_memory: SKIPPED: the memory scans: cannot read /proc/1/mem\n", True,
     "undumpable: ptrace_scope?; the memory scans: cannot read /proc/1/mem"),
    ("a script's bare SKIP line", "e2e.run", "checking\nSKIP: no xdotool on this machine\n",
     True, "no xdotool on this machine"),
    ("a skip whose output says nothing", "e2e.run", "", True, "it gave no reason"),
    ("a test that ran, whatever it printed", "T.Ran",
     "SKIP: not really\n" + gtest_output("T.Ran", ["x"]).replace("[  SKIPPED ]", "[       OK ]"),
     False, None),
]


class SkipReasons(unittest.TestCase):
    def test_cases(self):
        for label, name, output, skipped, reason in CASES:
            with self.subTest(label):
                lines = skip_reasons.summary(results(case(name, output, skipped)))
                if reason is None:
                    self.assertEqual(lines, [])
                else:
                    self.assertEqual(lines, ["Skipped tests, and why:", f"    {name}: {reason}"])

    def test_every_skip_in_the_order_run(self):
        lines = skip_reasons.summary(results(
            case("A", gtest_output("A", ["first"]), True),
            case("B", "ran\n", False),
            case("C", "SKIPPED: second\n", True)))
        self.assertEqual(lines, ["Skipped tests, and why:", "    A: first", "    C: second"])


if __name__ == "__main__":
    unittest.main()
