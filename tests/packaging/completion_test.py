#!/usr/bin/env python3
"""The bash completion, sourced into bash with bash-completion as a login
shell has it: a table of command lines and what completing their last word
offers, and every option that `vorlix --help` names completed, so that an
option added to the program without its completion fails here.

    completion_test.py VORLIX COMPLETION_FILE
"""

import pathlib
import re
import subprocess
import sys
import unittest

VORLIX = None
COMPLETION = None
BASH_COMPLETION = pathlib.Path("/usr/share/bash-completion/bash_completion")

# A command line, and the words completing its last word offers (the line
# ends where the cursor is).
CASES = [
    ("a unique prefix", "vorlix --hel", ["--help"]),
    ("a shared prefix", "vorlix --he", ["--help", "--hex"]),
    ("an option and its longer ones", "vorlix --init", ["--init", "--init-algorithm=",
                                                   "--init-count=", "--init-seed="]),
    ("an option's value, =", "vorlix --init-algorithm=", ["md4", "md5", "sha1"]),
    ("an option's value, next word", "vorlix --init-algorithm s", ["sha1"]),
    ("a number: nothing, no file names", "vorlix -n ", []),
    ("a count after =: nothing", "vorlix --count=", []),
    ("a seed: nothing", "vorlix --init-seed ", []),
    ("the challenge's first word", "vorlix otp-", ["otp-md4", "otp-md5", "otp-sha1"]),
    ("after options", "vorlix --hex -n 5 otp-s", ["otp-sha1"]),
    ("after a value taken by =", "vorlix --count=5 otp-md", ["otp-md4", "otp-md5"]),
    ("nothing within the challenge", "vorlix otp-md5 497 ", []),
    ("no options within the challenge", "vorlix otp-md5 497 lo2763 --", []),
    ("no options after --", "vorlix -- -", []),
    ("the challenge after --", "vorlix -- otp-sh", ["otp-sha1"]),
]


def split_line(line):
    """COMP_WORDS as bash makes them: blanks separate words, and '=' (in
    COMP_WORDBREAKS) is a word of its own."""
    words = []
    for word in line.split(" "):
        if "=" in word:
            words.extend(part for part in re.split(r"(=)", word) if part)
        else:
            words.append(word)
    return words


def complete(completion_file, line):
    """What bash's completion of the last word of line offers."""
    words = split_line(line)
    script = f"""
        source {BASH_COMPLETION}
        source "$1"
        # Outside readline's completion compopt fails; what it sets (no
        # blank after "--count=") is readline's business.
        compopt() {{ :; }}
        COMP_LINE=$2 COMP_POINT=${{#2}}
        COMP_WORDS=("${{@:3}}") COMP_CWORD=$(($# - 3))
        function=$(complete -p vorlix | sed -n 's/.*-F \\([^ ]*\\) .*/\\1/p')
        "$function" vorlix "${{COMP_WORDS[COMP_CWORD]}}" "${{COMP_WORDS[COMP_CWORD - 1]}}"
        printf '%s\\n' "${{COMPREPLY[@]}}"
    """
    result = subprocess.run(["bash", "--norc", "--noprofile", "-c", script, "bash",
                             str(completion_file), line, *words],
                            capture_output=True, text=True, timeout=30)
    if result.returncode != 0 or result.stderr:
        raise AssertionError(f"completing {line!r}: status {result.returncode}: "
                             f"{result.stderr}")
    return sorted(w for w in result.stdout.split("\n") if w)


def help_options(vorlix):
    """Every option that `vorlix --help` names: --long (without =VALUE)
    and -x."""
    text = subprocess.run([vorlix, "--help"], capture_output=True, text=True,
                          check=True, timeout=30).stdout
    return sorted(set(re.findall(r"(?<![\w-])(--[0-9A-Za-z][\w-]*|-[A-Za-z])(?![\w-])",
                                 text)))


class Completion(unittest.TestCase):
    def test_cases(self):
        for case, line, expected in CASES:
            with self.subTest(case, line=line):
                self.assertEqual(complete(COMPLETION, line), sorted(expected))

    def test_every_option_of_help_completes(self):
        options = help_options(VORLIX)
        self.assertIn("--help", options)  # the help text was read
        for option in options:
            with self.subTest(option):
                offered = complete(COMPLETION, "vorlix " + option)
                self.assertTrue(option in offered or option + "=" in offered,
                                f"{option} is in vorlix --help but completing it "
                                f"offers {offered}")


if __name__ == "__main__":
    VORLIX, COMPLETION = sys.argv.pop(1), pathlib.Path(sys.argv.pop(1)).resolve()
    unittest.main()
