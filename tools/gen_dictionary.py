#!/usr/bin/env python3
"""Writes engine/otp_dictionary.cpp, the RFC 2289 dictionary as 2048 slots
of 4 bytes, from engine/otp_dictionary.txt, its words one per line in index
order.

    python3 tools/gen_dictionary.py          writes engine/otp_dictionary.cpp
    python3 tools/gen_dictionary.py --check  exit status 1 unless it is up to date

The words are checked before anything is written: 2048 distinct upper-case
words, the 571 words of 1 to 3 letters first and the 1477 words of 4 letters
after them, each group ascending by its bytes. The output is committed; the
build never runs this script, a test runs it with --check.
"""

import pathlib
import string
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
WORD_LIST = ROOT / "engine" / "otp_dictionary.txt"
OUTPUT = ROOT / "engine" / "otp_dictionary.cpp"

SHORT_WORDS = 571
WORDS = 2048
PER_LINE = 4


def check(words):
    if len(words) != WORDS:
        return f"{len(words)} words, expected {WORDS}"
    if len(set(words)) != WORDS:
        return "the words are not distinct"
    for index, word in enumerate(words):
        if not word or any(c not in string.ascii_uppercase for c in word):
            return f"word {index} {word!r} is not 1 to 4 upper-case letters"
        short = index < SHORT_WORDS
        if short != (len(word) <= 3) or len(word) > 4:
            return f"word {index} {word!r} has the wrong length for its index"
    for group in (words[:SHORT_WORDS], words[SHORT_WORDS:]):
        if group != sorted(group):
            return "a group of words is not in ascending order"
    return None


def slot(word):
    letters = [f"'{c}'" for c in word] + ["0"] * (4 - len(word))
    return "{" + ",".join(letters) + "}"


def generate(words):
    lines = [
        "// The RFC 2289 dictionary: 2048 words, index order. Generated from",
        "// engine/otp_dictionary.txt by tools/gen_dictionary.py; do not edit.",
        '#include "engine/otp_put.h"',
        "",
        "// clang-format off",
        "const char otp_dictionary[2048][4] = {",
    ]
    for first in range(0, WORDS, PER_LINE):
        row = words[first:first + PER_LINE]
        lines.append(f"    /* {first:4} */ " + ", ".join(slot(w) for w in row) + ",")
    lines += ["};", "// clang-format on", ""]
    return "\n".join(lines)


def main():
    arguments = sys.argv[1:]
    if arguments not in ([], ["--check"]):
        sys.exit(f"usage: {sys.argv[0]} [--check]")
    with open(WORD_LIST, encoding="ascii") as source:
        words = [line.strip() for line in source if line.strip()]
    fault = check(words)
    if fault:
        sys.exit(f"{WORD_LIST}: {fault}")
    text = generate(words)
    if arguments == ["--check"]:
        if OUTPUT.read_text(encoding="ascii") != text:
            sys.exit(f"{OUTPUT} is not what {WORD_LIST} gives: run {sys.argv[0]}")
        return
    OUTPUT.write_text(text, encoding="ascii")


if __name__ == "__main__":
    main()
