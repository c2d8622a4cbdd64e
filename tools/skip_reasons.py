#!/usr/bin/env python3
"""Says why each skipped test of a ctest run was skipped.

    python3 tools/skip_reasons.py RESULTS.xml

RESULTS.xml is what `ctest --output-junit` wrote. ctest reports a skip as
"Skipped" alone; the reason is in the test's own output: GoogleTest's
message after "file:line: Skipped", or a line of a test script that starts
with "SKIP:" or "SKIPPED:" (after the script's name and a colon, if it
gives one). Prints nothing when no test was skipped; the exit status is 0
unless the file cannot be read.
"""

import re
import sys
import xml.etree.ElementTree as ElementTree

GTEST_SKIPPED = re.compile(r"^\S.*:\d+: Skipped$")
GTEST_END = re.compile(r"^\[  SKIPPED \] ")
SCRIPT_SKIP = re.compile(r"^(?:[\w.-]+: )?SKIP(?:PED)?: *(.+)$")


def reasons_in(output):
    """The reasons a test's output gives for its skip, in their order."""
    reasons = []
    lines = output.splitlines()
    at = 0
    while at < len(lines):
        line = lines[at]
        if GTEST_SKIPPED.match(line):
            message = []
            at += 1
            while at < len(lines) and not GTEST_END.match(lines[at]):
                if lines[at].strip():
                    message.append(lines[at].strip())
                at += 1
            if message:
                reasons.append(" ".join(message))
            continue
        script = SCRIPT_SKIP.match(line)
        if script:
            reasons.append(script.group(1).strip())
        at += 1
    return reasons


def skipped_tests(results):
    """(name, reasons) of each skipped test in a ctest JUnit file's text."""
    skipped = []
    for case in ElementTree.fromstring(results).iter("testcase"):
        if case.find("skipped") is None:
            continue
        output = case.findtext("system-out") or ""
        skipped.append((case.get("name"), reasons_in(output)))
    return skipped


def summary(results):
    """The lines to print after the run."""
    skipped = skipped_tests(results)
    if not skipped:
        return []
    lines = ["Skipped tests, and why:"]
    for name, reasons in skipped:
        lines.append(f"    {name}: {'; '.join(reasons) or 'it gave no reason'}")
    return lines


def main():
    if len(sys.argv) != 2:
        print("usage: skip_reasons.py RESULTS.xml", file=sys.stderr)
        return 2
    try:
        with open(sys.argv[1], encoding="utf-8", errors="replace") as results:
            lines = summary(results.read())
    except (OSError, ElementTree.ParseError) as error:
        print(f"skip_reasons: {sys.argv[1]}: {error}", file=sys.stderr)
        return 1
    if lines:
        print()
        print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
