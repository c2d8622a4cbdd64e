#!/usr/bin/env python3
"""Whole runs of the built vorlix on its command line: the table of runs
(arguments, standard input, standard output, standard error, status), the
secret asked for on a terminal, and the libraries a run maps.

    command_line_test.py VORLIX [--no-desktop]

--no-desktop: VORLIX is a build without the desktop window.
"""

import fcntl
import os
import pathlib
import re
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import otp_reference as ref  # noqa: E402
import pseudo_terminal  # noqa: E402

VORLIX = None  # set from the command line
DESKTOP = True

USAGE_START = "Usage: vorlix [--md4 | --md5 | --sha1] [-x | --words] [-n COUNT] [-e] [--8bit]\n"
SHORT_WARNING = "vorlix: warning: the secret pass phrase is shorter than 10 characters"


def profile_text(hash_alg, disp_word):
    """A profile as the window leaves it: algorithm and display form."""
    def data(n):
        return "data:" + n.to_bytes(4, "little").hex()
    return (f"[VORLIX]\nHashAlg={data(hash_alg)}\nAppendStr={data(0)}\n"
            f"DispWord={data(disp_word)}\nAutoDecrement={data(0)}\n"
            f"POINT=data:6400000064000000\nParams=text:\n")


def lines(algorithm, seed, phrase, top, count, form, extended=False, raw=False):
    """A list as -n COUNT prints it."""
    out = ""
    for n in range(top, max(top - count, -1), -1):
        v = ref.value(algorithm, seed, phrase, n, raw=raw)
        kind = "word" if form == "words" else "hex"
        out += f"{n}: {ref.extended(kind, v) if extended else ref.form(kind, v)}\n"
    return out


CURRENT = b"This is a test."
NEW = b"A new secret phrase"
RANDOM_SEED = re.compile(r"[a-z]{2}[0-9]{4}")


def secrets(*lines):
    """Standard input of one secret a line."""
    return b"".join(line + b"\n" for line in lines)


def renewal(kind, current, new, secrets=(CURRENT, NEW), raw=False):
    """What vorlix --init prints, as a function of what it printed (for a
    random seed): current is the challenge's (algorithm, seed, sequence),
    new the new sequence's (algorithm, count, seed); a seed of None is
    random, read from the output, and must have the shape servers print
    and differ from the current one."""
    def expected(printed):
        algorithm, count, seed = new
        if seed is None:
            found = re.match(r"init-\w+:[^:]*:\w+ \d+ ([^:]*):", printed)
            seed = found[1] if found else ""
            if not RANDOM_SEED.fullmatch(seed) or seed == current[1].decode().lower():
                seed = f"<a random seed of two letters and four digits, not {seed!r}>"
        return ref.init_response(
            kind, ref.value(current[0], current[1], secrets[0], current[2], raw=raw),
            f"{algorithm.lower()} {count} {seed}",
            ref.value(algorithm, seed.encode(), secrets[1], count, raw=raw)) + "\n"
    return expected


class Runs(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.config = pathlib.Path(self.folder.name) / "config"
        self.config.mkdir()
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        self.env.update(XDG_CONFIG_HOME=str(self.config), HOME=self.folder.name,
                        XDG_RUNTIME_DIR=self.folder.name, LC_ALL="C")

    def tearDown(self):
        self.folder.cleanup()

    def run_vorlix(self, args, stdin="", env=None):
        # A session of its own: no controlling terminal, so the secret
        # comes from standard input.
        if isinstance(stdin, str):
            stdin = stdin.encode()
        return subprocess.run([VORLIX, *args], input=stdin, capture_output=True,
                              env=env or self.env, timeout=60, start_new_session=True)

    def check_runs(self, cases):
        """Runs each case (case, arguments, standard input, profile,
        standard output, standard error pattern, status) in a folder of its
        own; "" for standard error: nothing at all. A standard output that
        is a function gives the one expected from the one printed (where a
        random seed is part of it)."""
        for case, args, stdin, profile, stdout, stderr, status in cases:
            with self.subTest(case, args=args):
                profile_path = self.config / "VORLIX.ini"
                if profile is None:
                    profile_path.unlink(missing_ok=True)
                else:
                    profile_path.write_text(profile)
                run = self.run_vorlix(args, stdin)
                printed = run.stdout.decode()
                self.assertEqual(printed, stdout(printed) if callable(stdout) else stdout)
                if stderr == "":
                    self.assertEqual(run.stderr.decode(), "")
                else:
                    self.assertRegex(run.stderr.decode(), stderr)
                self.assertEqual(run.returncode, status, run.stderr.decode())
                # The command line reads the profile and never writes it.
                if profile is None:
                    self.assertFalse(profile_path.exists(), "the profile was made")
                else:
                    self.assertEqual(profile_path.read_text(), profile)

    def test_table_of_runs(self):
        secret = "This is a test.\n"
        md5_99 = ref.value("MD5", b"test", b"This is a test.", 99)
        sha1_99 = ref.value("SHA1", b"test", b"This is a test.", 99)
        md4_99 = ref.value("MD4", b"test", b"This is a test.", 99)
        mixed = ref.value("MD5", b"TeSt", b"This is a test.", 99)

        cases = [
            # (case, arguments, standard input, profile, standard output,
            #  standard error pattern, status)
            ("server line, one argument", ["otp-md5 99 TeSt ext"], secret, None,
             ref.words(md5_99) + "\n", r"", 0),
            ("server line, words apart", ["otp-md5", "99", "TeSt", "ext"], secret, None,
             ref.words(md5_99) + "\n", r"", 0),
            ("server line with its prompt", ["otp-sha1 99 TeSt, Response:"], secret, None,
             ref.words(sha1_99) + "\n", r"", 0),
            ("plain form keeps the seed's case", ["--md5", "99", "TeSt"], secret, None,
             ref.words(mixed) + "\n", r"", 0),
            ("plain form, MD4 by default", ["99", "test"], secret, None,
             ref.words(md4_99) + "\n", r"", 0),
            ("hex", ["--hex", "otp-md4 99 test"], secret, None, ref.hex_form(md4_99) + "\n",
             r"", 0),
            ("the matching algorithm option", ["--md5", "otp-md5 99 test"], secret, None,
             ref.words(md5_99) + "\n", r"", 0),
            ("the window's choices", ["99", "test"], secret, profile_text(2, 0),
             ref.hex_form(sha1_99) + "\n", r"", 0),
            ("options over the window's choices", ["--md5", "--words", "99", "test"], secret,
             profile_text(2, 0), ref.words(md5_99) + "\n", r"", 0),
            ("a list", ["-n", "4", "otp-md5 99 TeSt"], secret, None,
             lines("MD5", b"test", b"This is a test.", 99, 4, "words"), r"", 0),
            ("a list in hex, -nCOUNT", ["-n3", "--hex", "--sha1", "2 alpha1"], "AbCdEfGhIjK\n",
             None, lines("SHA1", b"alpha1", b"AbCdEfGhIjK", 2, 3, "hex"), r"", 0),
            ("a list stops at 0", ["-n", "10", "1 test"], secret, None,
             lines("MD4", b"test", b"This is a test.", 1, 10, "words"), r"", 0),
            ("-n 1 is a list of one", ["-n", "1", "0 test"], secret, None,
             lines("MD4", b"test", b"This is a test.", 0, 1, "words"), r"", 0),
            ("a CR LF line end", ["otp-md5 99 test"], "This is a test.\r\n", None,
             ref.words(md5_99) + "\n", r"", 0),
            ("no line end", ["otp-md5 99 test"], "This is a test.", None,
             ref.words(md5_99) + "\n", r"", 0),
            ("only the first line", ["otp-md5 99 test"], "This is a test.\nmore\n", None,
             ref.words(md5_99) + "\n", r"", 0),
            ("short secret, with a warning", ["otp-md5 5 seed"], "short\n", None,
             ref.words(ref.value("MD5", b"seed", b"short", 5)) + "\n",
             "^" + re.escape(SHORT_WARNING) + r"[^\n]*\n$", 0),
            ("a challenge after --", ["--", "-0", "seed"], secret, None,
             ref.words(ref.value("MD4", b"seed", b"This is a test.", 0)) + "\n", r"", 0),
            # A server's seed that RFC 2289 does not allow is computed, with
            # a warning; a plain challenge's seed is the user's own.
            ("an otp- seed of 17", ["otp-md5 5 abcdefghij1234567"], secret, None,
             ref.words(ref.value("MD5", b"abcdefghij1234567", b"This is a test.", 5)) + "\n",
             r"^vorlix: warning: the challenge's seed is not 1 to 16 letters and digits[^\n]*\n$",
             0),
            ("an otp- seed with a dash", ["otp-sha1 5 KE-1234"], secret, None,
             ref.words(ref.value("SHA1", b"ke-1234", b"This is a test.", 5)) + "\n",
             r"^vorlix: warning: the challenge's seed is not 1 to 16", 0),
            ("a plain seed of 17", ["5", "abcdefghij1234567"], secret, None,
             ref.words(ref.value("MD4", b"abcdefghij1234567", b"This is a test.", 5)) + "\n",
             r"", 0),
            # Secrets that are slips, not secrets: refused, nothing printed.
            ("no secret", ["otp-md5 99 test"], "", None, "",
             r"^vorlix: no secret pass phrase given\n$", 1),
            ("an empty line", ["otp-md5 99 test"], "\n", None, "",
             r"^vorlix: the secret pass phrase is empty\n$", 1),
            ("an empty line, CR LF", ["otp-md5 99 test"], "\r\n", None, "",
             r"^vorlix: the secret pass phrase is empty\n$", 1),
            ("a NUL first", ["otp-md5 99 test"], "\0secret phrase\n", None, "",
             r"^vorlix: the secret pass phrase holds a NUL byte", 1),
            ("a NUL within", ["otp-md5 99 test"], "This is\0a test.\n", None, "",
             r"^vorlix: the secret pass phrase holds a NUL byte", 1),
            ("a NUL last", ["otp-md5 99 test"], "This is a test.\0", None, "",
             r"^vorlix: the secret pass phrase holds a NUL byte", 1),
            ("secret too long", ["otp-md5 99 test"], "x" * 128 + "\n", None, "",
             r"^vorlix: the secret pass phrase is longer than 127 bytes", 1),
            ("the longest secret", ["otp-md5 99 test"], "x" * 127 + "\n", None,
             ref.words(ref.value("MD5", b"test", b"x" * 127, 99)) + "\n", r"", 0),
            # Challenges that cannot be computed: status 1, with the shapes
            # a challenge has.
            ("no seed", ["499"], secret, None, "",
             r"^vorlix: not a challenge: give it as a server prints it "
             r"\(vorlix otp-md5 499 ke1234\) or as a sequence number and a seed "
             r"\(vorlix 499 ke1234\)\n$", 1),
            ("letters first", ["abc", "def"], secret, None, "", r"^vorlix: not a challenge", 1),
            ("an empty word", [""], secret, None, "", r"^vorlix: not a challenge", 1),
            ("sequence out of range", ["2147483648", "seed"], secret, None, "",
             r"^vorlix: the sequence number must be 0 to 2147483647\n$", 1),
            ("negative sequence", ["--", "-1", "seed"], secret, None, "",
             r"^vorlix: the sequence number", 1),
            ("unknown algorithm", ["otp-sha256 99 test"], secret, None, "",
             r"^vorlix: unknown algorithm: a challenge begins otp-md4, otp-md5 or otp-sha1\n$",
             1),
            # A stored algorithm of no button: the window refuses a plain
            # challenge, and so does the terminal, before it asks for the
            # secret; an option or the challenge's otp- word names one.
            ("stored algorithm out of range", ["99", "test"], secret, profile_text(7, 1), "",
             r"^vorlix: Unknown stored algorithm: give --md4, --md5 or --sha1\.\n$", 1),
            ("out of range, refused before the secret", ["99", "test"], "", profile_text(3, 0),
             "", r"^vorlix: Unknown stored algorithm: give --md4, --md5 or --sha1\.\n$", 1),
            ("out of range, an option names one", ["--md5", "99", "test"], secret,
             profile_text(7, 1), ref.words(md5_99) + "\n", r"", 0),
            ("out of range, the line names one", ["--hex", "otp-sha1 99 test"], secret,
             profile_text(0xFFFFFFFF, 1), ref.hex_form(sha1_99) + "\n", r"", 0),
            # A stored form is words unless it is 0: no number is out of range.
            ("any other stored form is words", ["--md5", "99", "test"], secret,
             profile_text(0, 0xFFFFFFFF), ref.words(md5_99) + "\n", r"", 0),
        ]
        self.check_runs(cases)

    def test_option_spellings(self):
        """Every way an option is written, against the same computation;
        of options that contradict each other, the last one counts."""
        secret = "This is a test.\n"
        md5_99 = ref.value("MD5", b"test", b"This is a test.", 99)
        sha1_99 = ref.value("SHA1", b"test", b"This is a test.", 99)
        md4_99 = ref.value("MD4", b"test", b"This is a test.", 99)
        words, hex_ = ref.words(md5_99) + "\n", ref.hex_form(md5_99) + "\n"
        three = lines("MD5", b"test", b"This is a test.", 99, 3, "words")
        cases = [
            # (case, arguments, standard output)
            ("--hex", ["--hex", "otp-md5 99 test"], hex_),
            ("-x", ["-x", "otp-md5 99 test"], hex_),
            ("--wo", ["--hex", "--wo", "otp-md5 99 test"], words),
            ("--words, then -x", ["--words", "-x", "otp-md5 99 test"], hex_),
            ("-x, then --words", ["-x", "--words", "otp-md5 99 test"], words),
            ("--md5", ["--md5", "99", "test"], words),
            ("--sha", ["--sha", "99", "test"], ref.words(sha1_99) + "\n"),
            ("--md4 then --sha1: SHA-1", ["--md4", "--sha1", "99", "test"],
             ref.words(sha1_99) + "\n"),
            ("--sha1 then --md4: MD4", ["--sha1", "--md4", "99", "test"],
             ref.words(md4_99) + "\n"),
            ("-n 3", ["-n", "3", "otp-md5 99 test"], three),
            ("-n3", ["-n3", "otp-md5 99 test"], three),
            ("--count 3", ["--count", "3", "otp-md5 99 test"], three),
            ("--count=3", ["--count=3", "otp-md5 99 test"], three),
            ("--cou=3", ["--cou=3", "otp-md5 99 test"], three),
            ("-n 5, then -n 3", ["-n", "5", "-n3", "otp-md5 99 test"], three),
            ("-n 03", ["-n", "03", "otp-md5 99 test"], three),
            ("options after the challenge", ["otp-md5", "99", "test", "-n", "3"], three),
            ("options among its words", ["otp-md5", "-n3", "99", "test"], three),
            ("-e", ["-e", "otp-md5 99 test"], ref.extended("word", md5_99) + "\n"),
            ("--extended, hex", ["--extended", "-x", "otp-md5 99 test"],
             ref.extended("hex", md5_99) + "\n"),
            ("--ext, words", ["--ext", "otp-md5 99 test"], ref.extended("word", md5_99) + "\n"),
            ("-xe", ["-xe", "otp-md5 99 test"], ref.extended("hex", md5_99) + "\n"),
            ("-xen3", ["-xen3", "otp-md5 99 test"],
             lines("MD5", b"test", b"This is a test.", 99, 3, "hex", extended=True)),
            ("-e in a list", ["-e", "-n", "3", "otp-md5 99 test"],
             lines("MD5", b"test", b"This is a test.", 99, 3, "words", extended=True)),
        ]
        self.check_runs([(case, args, secret, None, stdout, r"", 0)
                         for case, args, stdout in cases])

    def test_renewals(self):
        """vorlix --init against the independent computation: the current
        secret's passphrase for the challenge, the new parameters, the new
        secret's value for them; each algorithm and form, each option. The
        profile is read for a plain challenge, and never written."""
        three = secrets(CURRENT, NEW, NEW)
        beyond = ("café 漢字 secret".encode(), "nouveau sécret".encode())
        cases = []
        for algorithm, sequence, seed in (("MD4", 498, "ke1234"), ("MD5", 99, "TeSt"),
                                          ("SHA1", 12, "lo2763")):
            for kind, option in (("word", []), ("hex", ["--hex"])):
                cases.append((f"{algorithm}, {kind}, a random seed",
                              ["--init", *option, f"otp-{algorithm.lower()} {sequence} {seed} ext"],
                              three, None,
                              renewal(kind, (algorithm, seed.lower().encode(), sequence),
                                      (algorithm, 499, None)), "", 0))
        md5_99 = ("MD5", b"test", 99)
        cases += [
            # (case, arguments, standard input, profile, standard output,
            #  standard error pattern, status)
            ("a server's line with its prompt", ["--init", "otp-md5 99 TeSt, Response:"], three,
             None, renewal("word", md5_99, ("MD5", 499, None)), "", 0),
            ("a plain challenge: the option's algorithm, the seed as typed",
             ["--init", "--md5", "99", "TeSt"], three, None,
             renewal("word", ("MD5", b"TeSt", 99), ("MD5", 499, None)), "", 0),
            ("a plain challenge: the window's choices", ["--init", "99", "test"], three,
             profile_text(2, 0), renewal("hex", ("SHA1", b"test", 99), ("SHA1", 499, None)), "",
             0),
            ("--words over the window's hex", ["--init", "--words", "99", "test"], three,
             profile_text(1, 0), renewal("word", ("MD5", b"test", 99), ("MD5", 499, None)), "",
             0),
            ("--init-algorithm", ["--init", "--init-algorithm", "sha1", "otp-md5 99 test"], three,
             None, renewal("word", md5_99, ("SHA1", 499, None)), "", 0),
            ("--init-algorithm in upper case, abbreviated", ["--init", "--init-a=MD4", "99 test",
                                                             "--md5"], three, None,
             renewal("word", md5_99, ("MD4", 499, None)), "", 0),
            ("--init-count", ["--init", "--init-count", "9999", "otp-md5 99 test"], three, None,
             renewal("word", md5_99, ("MD5", 9999, None)), "", 0),
            # A server may refuse sequence 0, which is all that count 1 leaves.
            ("--init-count 1, with a warning", ["--init", "--init-c=1", "otp-md5 99 test"], three,
             None, renewal("word", md5_99, ("MD5", 1, None)),
             r"^vorlix: warning: with --init-count 1 the next challenge is sequence 0, which "
             r"servers such as Cyrus SASL refuse as expired[^\n]*\n$", 0),
            ("--init-seed, lower-cased", ["--init", "--init-seed", "AbC123", "otp-md5 99 test"],
             three, None, renewal("word", md5_99, ("MD5", 499, "abc123")), "", 0),
            ("--init-seed of 16", ["--init", "--init-seed=ABCDEFGHIJ123456", "otp-md5 99 test"],
             three, None, renewal("word", md5_99, ("MD5", 499, "abcdefghij123456")), "", 0),
            ("--init-seed of one digit", ["--init", "--init-s=7", "otp-md5 99 test"], three, None,
             renewal("word", md5_99, ("MD5", 499, "7")), "", 0),
            ("the current seed with a letter more", ["--init", "--init-seed=testx",
                                                     "otp-md5 99 test"], three, None,
             renewal("word", md5_99, ("MD5", 499, "testx")), "", 0),
            ("every option, after the challenge's words", ["otp-md5", "99", "test", "-x", "--init",
                                                           "--init-seed=ZZ9", "--init-count=5",
                                                           "--init-algorithm=md4"], three, None,
             renewal("hex", md5_99, ("MD4", 5, "zz9")), "", 0),
            ("of repeated options the last", ["--init", "--init-count=5", "--init-count=7",
                                              "--init-seed=a1", "--init-seed=b2",
                                              "--init-algorithm=md4", "--init-algorithm=sha1",
                                              "otp-md5 99 test"], three, None,
             renewal("word", md5_99, ("SHA1", 7, "b2")), "", 0),
            # The renewal's response is RFC 2243's own form already.
            ("-e changes nothing", ["-e", "--init", "otp-md5 99 test"], three, None,
             renewal("word", md5_99, ("MD5", 499, None)), "", 0),
            ("-xe changes nothing but the form", ["-xe", "--init", "otp-md5 99 test"], three, None,
             renewal("hex", md5_99, ("MD5", 499, None)), "", 0),
            ("a new secret of 10 characters", ["--init", "otp-md5 99 test"],
             secrets(CURRENT, b"0123456789", b"0123456789"), None,
             renewal("word", md5_99, ("MD5", 499, None), (CURRENT, b"0123456789")), "", 0),
            ("CR LF line ends", ["--init", "otp-md5 99 test"],
             three.replace(b"\n", b"\r\n"), None, renewal("word", md5_99, ("MD5", 499, None)),
             "", 0),
            ("a short current secret: the login's warning", ["--init", "otp-md5 99 test"],
             secrets(b"short", NEW, NEW), None,
             renewal("word", md5_99, ("MD5", 499, None), (b"short", NEW)),
             "^" + re.escape(SHORT_WARNING) + r"[^\n]*\n$", 0),
            ("--8bit: both secrets hashed as given", ["--init", "--8bit", "otp-sha1 99 test"],
             secrets(beyond[0], beyond[1], beyond[1]), None,
             renewal("word", ("SHA1", b"test", 99), ("SHA1", 499, None), beyond, raw=True), "",
             0),
            ("the eighth bit cleared: a warning for each secret", ["--init", "otp-sha1 99 test"],
             secrets(beyond[0], beyond[1], beyond[1]), None,
             renewal("word", ("SHA1", b"test", 99), ("SHA1", 499, None), beyond),
             r"^vorlix: warning: the secret pass phrase has characters beyond ASCII[^\n]*\n"
             r"vorlix: warning: the new secret pass phrase has characters beyond ASCII[^\n]*"
             r"--8bit[^\n]*\n$", 0),
            # "é" with the eighth bit cleared is "C)": the same secret to a
            # server that clears it, another one to a server that does not.
            ("the current one but for the eighth bit, with --8bit",
             ["--init", "--8bit", "otp-md5 99 test"],
             secrets(b"cafC) secret", "café secret".encode(), "café secret".encode()), None,
             renewal("word", md5_99, ("MD5", 499, None),
                     (b"cafC) secret", "café secret".encode()), raw=True), "", 0),
        ]
        self.check_runs(cases)

    def test_renewal_refusals(self):
        """A new secret that will not do: the reason alone, status 1,
        nothing printed; one that is short or the current one is refused
        before it is asked for again."""
        cases = [
            # (case, standard input, the line)
            ("the new secrets differ", secrets(CURRENT, NEW, NEW + b" "),
             "the new secret pass phrases differ"),
            ("they differ in letter case", secrets(CURRENT, NEW, NEW.lower()),
             "the new secret pass phrases differ"),
            ("9 characters", secrets(CURRENT, b"012345678"),
             "the new secret pass phrase is shorter than 10 characters, the least RFC 2289 "
             "recommends"),
            ("9 characters in 18 bytes", secrets(CURRENT, "ééééééééé".encode()),
             "the new secret pass phrase is shorter than 10 characters, the least RFC 2289 "
             "recommends"),
            ("the current secret", secrets(CURRENT, CURRENT),
             "the new secret pass phrase is the current one"),
            ("the current one but for the eighth bit, which is cleared",
             secrets(b"cafC) secret", "café secret".encode()),
             "the new secret pass phrase is the current one"),
            ("an empty new secret", secrets(CURRENT, b""), "the new secret pass phrase is empty"),
            ("a NUL in the new secret", secrets(CURRENT, b"A new\0secret phrase"),
             "the new secret pass phrase holds a NUL byte, which no server can take"),
            ("empty again", secrets(CURRENT, NEW, b""), "the new secret pass phrase is empty"),
            ("no new secret", secrets(CURRENT), "no new secret pass phrase given"),
            ("not given again", secrets(CURRENT, NEW), "no new secret pass phrase given"),
            ("no current secret", b"", "no secret pass phrase given"),
            ("a new secret too long", secrets(CURRENT, b"x" * 128),
             "the new secret pass phrase is longer than 127 bytes"),
        ]
        self.check_runs([
            (case, ["--init", "otp-md5 99 test"], stdin, None, "",
             "^" + re.escape(f"vorlix: {line}\n") + "$", 1)
            for case, stdin, line in cases])

    def test_random_seeds(self):
        """A seed that no option gives comes from the system's random
        source: runs do not all give the same one (the table of renewals
        checks its shape)."""
        seeds = set()
        for _ in range(8):
            run = self.run_vorlix(["--init", "otp-md5 99 test"], secrets(CURRENT, NEW, NEW))
            self.assertEqual(run.returncode, 0, run.stderr.decode())
            seeds.add(run.stdout.decode().split(":")[2])
        self.assertGreater(len(seeds), 1, seeds)

    def test_usage_errors(self):
        """One line that says why, one that points to --help; status 2,
        nothing on standard output, no secret asked for."""
        cases = [
            # (case, arguments, the line)
            ("unknown option", ["--md6", "99", "test"], "unknown option '--md6'"),
            ("unknown option with a value", ["--md6=x", "99", "test"], "unknown option '--md6'"),
            ("unknown short option", ["-q", "99", "test"], "unknown option '-q'"),
            ("unknown in a group", ["-xq", "99", "test"], "unknown option '-q'"),
            ("a negative number", ["-1", "seed"],
             "unknown option '-1' (a challenge that begins with '-' goes after --)"),
            ("ambiguous", ["--he", "99", "test"], "option '--he' is ambiguous: --hex, --help"),
            ("ambiguous with =", ["--co=2", "99", "test"],
             "option '--co' is ambiguous: --count, --copy"),
            ("ambiguous algorithm", ["--md", "99", "test"],
             "option '--md' is ambiguous: --md4, --md5"),
            ("a value where none goes", ["--hex=yes", "99", "test"],
             "option '--hex' takes no value"),
            ("a value where none goes, abbreviated", ["--cop=1", "99", "test"],
             "option '--copy' takes no value"),
            ("an option against the challenge", ["--md4", "otp-md5 99 test"],
             "the challenge is for MD5, not MD4"),
            ("against the challenge, the last one counts", ["--md5", "--sha", "otp-md5 99 test"],
             "the challenge is for MD5, not SHA1"),
            ("no challenge", ["--hex"], "no challenge given"),
            ("no challenge after --", ["--hex", "--"], "no challenge given"),
            ("-n without COUNT", ["99", "test", "-n"], "option '-n' needs a COUNT"),
            ("--count without COUNT", ["99", "test", "--count"], "option '--count' needs a COUNT"),
            ("--cou without COUNT", ["99", "test", "--cou"], "option '--count' needs a COUNT"),
            ("COUNT 0", ["-n", "0", "99", "test"], "COUNT must be a number from 1 to 10000, not '0'"),
            ("COUNT not a number", ["--count=x", "99", "test"],
             "COUNT must be a number from 1 to 10000, not 'x'"),
            ("COUNT empty", ["--count=", "99", "test"],
             "COUNT must be a number from 1 to 10000, not ''"),
            ("COUNT with a sign", ["-n", "+3", "99", "test"],
             "COUNT must be a number from 1 to 10000, not '+3'"),
            ("COUNT too large", ["-n", "10001", "99", "test"],
             "COUNT must be a number from 1 to 10000, not '10001'"),
            ("--copy of a list", ["--copy", "-n", "2", "99", "test"],
             "--copy takes one passphrase, not a list of 2"),
            # A renewal's options.
            ("--init, -n", ["--init", "-n", "1", "99", "test"],
             "-n does not go with --init, which prints one response"),
            ("--init-count without --init", ["--init-count=5", "99", "test"],
             "--init-count goes with --init"),
            ("--init-seed, abbreviated, without --init", ["--init-s", "ab12", "99", "test"],
             "--init-seed goes with --init"),
            ("--init ambiguous", ["--ini", "99", "test"],
             "option '--ini' is ambiguous: --init, --init-algorithm, --init-count, --init-seed"),
            ("--init with a value", ["--init=yes", "99", "test"], "option '--init' takes no value"),
            ("--init, no challenge", ["--init"], "no challenge given"),
            ("--init against the challenge's algorithm", ["--init", "--md4", "otp-md5 99 test"],
             "the challenge is for MD5, not MD4"),
            ("--init-algorithm unknown", ["--init", "--init-algorithm=sha256", "99", "test"],
             "ALGORITHM must be md4, md5 or sha1, not 'sha256'"),
            ("--init-algorithm empty", ["--init", "--init-algorithm=", "99", "test"],
             "ALGORITHM must be md4, md5 or sha1, not ''"),
            ("--init-algorithm without one", ["--init", "99", "test", "--init-algorithm"],
             "option '--init-algorithm' needs an ALGORITHM"),
            ("--init-count 0", ["--init", "--init-count=0", "99", "test"],
             "COUNT must be a number from 1 to 9999, not '0'"),
            ("--init-count 10000", ["--init", "--init-count=10000", "99", "test"],
             "COUNT must be a number from 1 to 9999, not '10000'"),
            ("--init-seed with a dash", ["--init", "--init-seed=ke-12", "99", "test"],
             "SEED must be 1 to 16 letters and digits, not 'ke-12'"),
            ("--init-seed of 17", ["--init", "--init-seed=abcdefghij1234567", "99", "test"],
             "SEED must be 1 to 16 letters and digits, not 'abcdefghij1234567'"),
            ("--init-seed beyond ASCII", ["--init", "--init-seed=sémé", "99", "test"],
             "SEED must be 1 to 16 letters and digits, not 'sémé'"),
            ("--init-seed empty", ["--init", "--init-seed=", "99", "test"],
             "SEED must be 1 to 16 letters and digits, not ''"),
            ("the challenge's seed", ["--init", "--init-seed=ke1234", "otp-md5 99 ke1234"],
             "the new seed 'ke1234' is the challenge's seed, letter case aside: servers refuse it"),
            ("the challenge's seed in upper case", ["--init", "--init-seed=KE1234",
                                                    "otp-md5 99 ke1234"],
             "the new seed 'ke1234' is the challenge's seed, letter case aside: servers refuse it"),
            ("a plain challenge's seed, another case", ["--init", "--init-seed=test", "--md5",
                                                        "99", "TeSt"],
             "the new seed 'test' is the challenge's seed, letter case aside: servers refuse it"),
        ]
        self.check_runs([
            (case, args, "This is a test.\n", None, "",
             "^" + re.escape(f"vorlix: {line}\nTry 'vorlix --help'.\n") + "$", 2)
            for case, args, line in cases])

    def test_the_eighth_bit(self):
        """Bytes above 127 lose their eighth bit, with a warning that names
        --8bit, unless --8bit keeps them; against the independent
        computation over the cleared and the raw bytes."""
        warning = (r"^vorlix: warning: %s characters beyond ASCII, which lose their eighth "
                   r"bit, as S/KEY servers expect; --8bit hashes them unchanged, for servers "
                   r"that do \(Cyrus SASL, Heimdal\)\n$")
        secret = "café 漢字 secret".encode()
        cases = []
        for algorithm in ("MD4", "MD5", "SHA1"):
            for form in ("words", "hex"):
                option = ["--hex"] if form == "hex" else []
                for raw in (False, True):
                    v = ref.value(algorithm, b"ke1234", secret, 99, raw=raw)
                    text = ref.words(v) if form == "words" else ref.hex_form(v)
                    cases.append((f"{algorithm}, {form}, {'--8bit' if raw else 'cleared'}",
                                  option + (["--8bit"] if raw else []) +
                                  [f"otp-{algorithm.lower()} 99 ke1234"],
                                  secret, text + "\n",
                                  r"" if raw else warning % "the secret pass phrase has"))
        # The seed, a plain one (kept as typed), and both; a list.
        seed = "sémé".encode()
        for raw in (False, True):
            flag = ["--8bit"] if raw else []
            cases += [
                (f"a seed beyond ASCII, {raw}", flag + ["--md5", "99", seed.decode()],
                 b"This is a test.",
                 ref.words(ref.value("MD5", seed, b"This is a test.", 99, raw=raw)) + "\n",
                 r"" if raw else warning % "the seed has"),
                (f"seed and secret, {raw}", flag + ["--sha1", "99", seed.decode()], secret,
                 ref.words(ref.value("SHA1", seed, secret, 99, raw=raw)) + "\n",
                 r"" if raw else warning % "the seed and the secret pass phrase have"),
                (f"a list, {raw}", flag + ["-n", "3", "otp-md4 99 ke1234"], secret,
                 lines("MD4", b"ke1234", secret, 99, 3, "words", raw=raw),
                 r"" if raw else warning % "the secret pass phrase has"),
            ]
        # A byte that is not UTF-8 at all is a byte like any other.
        cases.append(("a Latin-1 byte", ["--8bit", "--md5", "99", "test"], b"caf\xe9 secret",
                      ref.words(ref.value("MD5", b"test", b"caf\xe9 secret", 99, raw=True)) + "\n",
                      r""))
        # ASCII alone: --8bit changes nothing and nothing is said.
        cases.append(("ASCII with --8bit", ["--8bit", "otp-md5 99 TeSt"], b"This is a test.",
                      ref.words(ref.value("MD5", b"test", b"This is a test.", 99)) + "\n", r""))
        for case, args, stdin, stdout, stderr in cases:
            with self.subTest(case):
                run = self.run_vorlix(args, stdin + b"\n")
                self.assertEqual(run.stdout.decode(), stdout)
                self.assertRegex(run.stderr.decode(), stderr or r"^$")
                self.assertEqual(run.returncode, 0)
        # The raw and the cleared computations do differ here.
        self.assertNotEqual(ref.value("MD5", b"ke1234", secret, 99, raw=True),
                            ref.value("MD5", b"ke1234", secret, 99))

    def test_write_errors(self):
        """Output that cannot be written is an error, whatever the output:
        a full disk and a closed standard output."""
        secret = b"This is a test.\n"
        outputs = [
            ("a passphrase", ["otp-md5 99 test"], secret),
            ("a list", ["-n", "500", "otp-md5 999 test"], secret),
            ("--help", ["--help"], b""),
            ("--version", ["--version"], b""),
        ]
        for name, args, stdin in outputs:
            for how, reason in (("full", "No space left on device"),
                                ("closed", "Bad file descriptor")):
                with self.subTest(f"{name}, {how}"):
                    with open("/dev/full", "wb") as full:
                        run = subprocess.run(
                            [VORLIX, *args], input=stdin, stdout=full, stderr=subprocess.PIPE,
                            env=self.env, timeout=60, start_new_session=True,
                            preexec_fn=(lambda: os.close(1)) if how == "closed" else None)
                    self.assertEqual(run.stderr.decode(), f"vorlix: write error: {reason}\n")
                    self.assertEqual(run.returncode, 1)

    def test_a_profile_that_cannot_be_read_gives_one_warning(self):
        # The run goes on with the defaults and names them; the profile
        # stays as it is. A FIFO is refused without waiting for a writer.
        profile = self.config / "VORLIX.ini"
        defaults = "; using the defaults (MD4, six words)"
        md4 = ref.words(ref.value("MD4", b"test", b"This is a test.", 99)) + "\n"

        def unreadable():
            profile.write_text(profile_text(2, 0))
            profile.chmod(0)
            # Root reads every file: the run is another user's then.
            if os.geteuid() == 0:
                for folder in (pathlib.Path(self.folder.name), self.config):
                    folder.chmod(0o711)
                return dict(user=1234, group=1234, extra_groups=[])
            return None

        cases = [
            # (case, prepare: makes the profile, and gives the run's extra
            #  arguments or None, reason)
            ("larger than 1 MiB", lambda: profile.write_text("#" * (1024 * 1024 + 1)) and None,
             "it is larger than 1 MiB"),
            ("a FIFO", lambda: os.mkfifo(profile), "it is not a regular file"),
            ("a folder", profile.mkdir, "it is a folder"),
            ("a link to itself", lambda: profile.symlink_to(profile),
             "Too many levels of symbolic links"),
            ("unreadable", unreadable, "Permission denied"),
        ]
        for case, prepare, reason in cases:
            with self.subTest(case):
                extra = prepare() or {}
                before = os.lstat(profile)
                run = subprocess.run([VORLIX, "99", "test"], input=b"This is a test.\n",
                                     capture_output=True, env=self.env, timeout=60,
                                     start_new_session=True, **extra)
                self.assertEqual(run.stderr.decode(),
                                 f"vorlix: settings not read from {profile}: {reason}{defaults}\n")
                self.assertEqual(run.stdout.decode(), md4)
                self.assertEqual(run.returncode, 0)
                after = os.lstat(profile)
                self.assertEqual((after.st_ino, after.st_mode, after.st_size, after.st_mtime_ns),
                                 (before.st_ino, before.st_mode, before.st_size, before.st_mtime_ns))
                if profile.is_dir() and not profile.is_symlink():
                    profile.rmdir()
                else:
                    profile.unlink()

    def test_help_and_version(self):
        for args in (["--help"], ["-h"], ["--hel"], ["--md5", "--help", "--bogus"],
                     ["-xh"], ["otp-md5", "99", "test", "--help"]):
            with self.subTest(args):
                run = self.run_vorlix(args)
                self.assertEqual(run.returncode, 0)
                self.assertTrue(run.stdout.decode().startswith(USAGE_START))
                self.assertEqual(run.stderr, b"")
        for args in (["--version"], ["-V"], ["--vers"], ["-V", "--help"]):
            with self.subTest(args):
                run = self.run_vorlix(args)
                self.assertEqual(run.returncode, 0)
                self.assertRegex(run.stdout.decode(), r"^vorlix \d+\.\d+\.\d+\n$")
                self.assertEqual(run.stderr, b"")
        # An error before --help is the error.
        run = self.run_vorlix(["--bogus", "--help"])
        self.assertEqual((run.returncode, run.stdout), (2, b""))
        # The usage fits a terminal of 80 columns.
        run = self.run_vorlix(["--help"])
        for line in run.stdout.decode().splitlines():
            self.assertLessEqual(len(line), 79, line)

    def test_copy_without_a_display_still_prints(self):
        run = self.run_vorlix(["--copy", "otp-md5 99 test"], "This is a test.\n")
        self.assertEqual(run.stdout.decode(),
                         ref.words(ref.value("MD5", b"test", b"This is a test.", 99)) + "\n")
        self.assertRegex(run.stderr.decode(), r"vorlix: cannot copy to the clipboard")
        self.assertEqual(run.returncode, 1)

    def test_no_arguments_without_a_display_points_to_the_command_line(self):
        run = self.run_vorlix([])
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout, b"")
        lines = run.stderr.decode().splitlines()
        if not DESKTOP:
            self.assertEqual(lines.pop(0), "vorlix: this build has no desktop window")
        self.assertEqual(lines[0], "vorlix: cannot open the display")
        self.assertRegex(lines[1], r"^vorlix: .*vorlix otp-md5 499 ke1234")
        self.assertEqual(len(lines), 2, lines)
        if not DESKTOP:
            # Without the desktop, a display named makes no difference.
            named = self.run_vorlix([], env=dict(self.env, DISPLAY=":9999"))
            self.assertEqual((named.returncode, named.stdout, named.stderr),
                             (run.returncode, run.stdout, run.stderr))

    def test_a_run_maps_no_qt_library(self):
        env = dict(self.env, LD_DEBUG="files")
        run = self.run_vorlix(["otp-md5 99 test"], "This is a test.\n", env)
        self.assertEqual(run.returncode, 0)
        loaded = re.findall(r"file=(\S+)", run.stderr.decode())
        self.assertTrue(loaded, "LD_DEBUG reported nothing")
        self.assertEqual([f for f in loaded if "Qt" in f or "vorlix-desktop" in f], [])


class Terminal(unittest.TestCase):
    """The secret asked for on the controlling terminal: a pseudo-terminal
    answers the prompt."""

    def start(self, *args, stdin=None, stderr=None, ignored=()):
        """The program on a new pseudo-terminal that is its controlling
        terminal (and its standard input, output and error unless given);
        the terminal's settings before it starts in self.before. ignored:
        signals the program starts with ignored."""
        master, slave = os.openpty()
        self.before = termios.tcgetattr(slave)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.config = tempfile.TemporaryDirectory()
        env["XDG_CONFIG_HOME"] = self.config.name

        def prepare():
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for sig in ignored:
                signal.signal(sig, signal.SIG_IGN)

        process = subprocess.Popen(
            [VORLIX, *args], stdin=slave if stdin is None else stdin, stdout=slave,
            stderr=slave if stderr is None else stderr, env=env, start_new_session=True,
            pass_fds=(slave,), preexec_fn=prepare)
        os.close(slave)
        return process, master

    def read_until(self, master, text, seconds=20):
        seen = pseudo_terminal.read_until(master, text.encode(), seconds)
        self.assertIn(text.encode(), seen, f"no {text!r} in {seen!r}")
        return seen

    def finish(self, process, master):
        rest = b""
        while True:
            try:
                chunk = os.read(master, 1024)
            except OSError:  # the terminal's last writer went
                break
            if not chunk:
                break
            rest += chunk
        process.wait(timeout=20)
        self.config.cleanup()
        return rest

    def test_prompt_with_echo_off_and_the_terminal_restored(self):
        process, master = self.start("otp-md5", "99", "TeSt")
        self.read_until(master, "Secret pass phrase: ")
        self.assertFalse(termios.tcgetattr(master)[3] & termios.ECHO, "echo is on at the prompt")
        os.write(master, b"This is a test.\n")
        rest = self.finish(process, master)
        self.assertEqual(process.returncode, 0, rest)
        self.assertNotIn(b"This is a test.", rest, "the secret was echoed")
        self.assertIn(ref.words(ref.value("MD5", b"test", b"This is a test.", 99)).encode(), rest)
        self.assertEqual(termios.tcgetattr(master), self.before)
        os.close(master)

    RENEWAL_PROMPTS = [("Secret pass phrase: ", CURRENT), ("New secret pass phrase: ", NEW),
                       ("New secret pass phrase again: ", NEW)]

    def test_a_renewal_asks_three_times_with_echo_off(self):
        process, master = self.start("--init", "--init-seed=ab1234", "otp-md5", "99", "TeSt")
        for prompt, answer in self.RENEWAL_PROMPTS:
            self.read_until(master, prompt)
            self.assertFalse(termios.tcgetattr(master)[3] & termios.ECHO,
                             f"echo is on at {prompt!r}")
            os.write(master, answer + b"\n")
        rest = self.finish(process, master)
        self.assertEqual(process.returncode, 0, rest)
        self.assertNotIn(CURRENT, rest, "the secret was echoed")
        self.assertNotIn(NEW, rest, "the new secret was echoed")
        line = renewal("word", ("MD5", b"test", 99), ("MD5", 499, "ab1234"))("")
        self.assertEqual(rest.strip(), line.strip().encode())
        self.assertEqual(termios.tcgetattr(master), self.before)
        os.close(master)

    def test_ctrl_c_at_each_renewal_prompt_restores_the_terminal(self):
        for stop, (prompt, _) in enumerate(self.RENEWAL_PROMPTS):
            with self.subTest(prompt):
                process, master = self.start("--init", "otp-md5", "99", "test")
                for earlier, answer in self.RENEWAL_PROMPTS[:stop]:
                    self.read_until(master, earlier)
                    os.write(master, answer + b"\n")
                self.read_until(master, prompt)
                self.assertFalse(termios.tcgetattr(master)[3] & termios.ECHO)
                os.write(master, b"\x03")
                process.wait(timeout=20)
                self.assertEqual(process.returncode, -signal.SIGINT)
                self.assertEqual(termios.tcgetattr(master), self.before)
                os.close(master)
                self.config.cleanup()

    def test_a_signal_at_the_prompt_restores_the_terminal(self):
        """Every signal that ends the process and can be caught: the
        terminal's settings come back, then the signal ends the process."""
        ending = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1,
                  signal.SIGUSR2, signal.SIGALRM, signal.SIGPIPE, signal.SIGXCPU, signal.SIGXFSZ,
                  signal.SIGVTALRM, signal.SIGPROF, signal.SIGSEGV, signal.SIGABRT, signal.SIGBUS,
                  signal.SIGTRAP, signal.SIGILL, signal.SIGFPE, signal.SIGSYS, signal.SIGIO,
                  signal.SIGPWR, signal.SIGSTKFLT, signal.SIGRTMIN, signal.SIGRTMAX]
        for sig in ending:
            with self.subTest(signal.Signals(sig).name if sig in signal.Signals.__members__.values()
                              else f"signal {sig}"):
                process, master = self.start("otp-md5", "99", "test")
                self.read_until(master, "Secret pass phrase: ")
                self.assertFalse(termios.tcgetattr(master)[3] & termios.ECHO)
                if sig == signal.SIGINT:
                    os.write(master, b"\x03")  # Ctrl+C, as the user presses it
                else:
                    process.send_signal(sig)
                process.wait(timeout=20)
                self.assertEqual(process.returncode, -sig)
                self.assertEqual(termios.tcgetattr(master), self.before)
                os.close(master)
                self.config.cleanup()

    def test_an_ignored_signal_stays_ignored(self):
        process, master = self.start("otp-md5", "99", "TeSt", ignored=(signal.SIGHUP,))
        self.read_until(master, "Secret pass phrase: ")
        process.send_signal(signal.SIGHUP)
        os.write(master, b"This is a test.\n")
        rest = self.finish(process, master)
        self.assertEqual(process.returncode, 0, rest)
        self.assertIn(ref.words(ref.value("MD5", b"test", b"This is a test.", 99)).encode(), rest)
        self.assertEqual(termios.tcgetattr(master), self.before)
        os.close(master)

    def test_a_pipe_is_read_although_a_terminal_is_there(self):
        """echo "$S" | vorlix ...: standard input is the secret, and the
        terminal sees no prompt."""
        reader, writer = os.pipe()
        os.write(writer, b"This is a test.\n")
        os.close(writer)
        process, master = self.start("otp-md5", "99", "TeSt", stdin=reader)
        os.close(reader)
        rest = self.finish(process, master)
        self.assertEqual(process.returncode, 0, rest)
        self.assertEqual(rest, ref.words(ref.value("MD5", b"test", b"This is a test.", 99))
                         .encode() + b"\r\n")
        self.assertEqual(termios.tcgetattr(master), self.before)
        os.close(master)

    def test_end_of_input_at_the_prompt(self):
        for answer, message in ((b"\x04", b"vorlix: no secret pass phrase given"),
                                (b"\n", b"vorlix: the secret pass phrase is empty")):
            with self.subTest(answer):
                process, master = self.start("otp-md5", "99", "test")
                self.read_until(master, "Secret pass phrase: ")
                os.write(master, answer)  # Ctrl+D, Enter
                rest = self.finish(process, master)
                self.assertEqual(process.returncode, 1, rest)
                self.assertEqual(rest.strip(), message)
                self.assertEqual(termios.tcgetattr(master), self.before)
                os.close(master)

    @staticmethod
    def shown(output):
        """The lines a terminal shows for output: a carriage return puts
        the cursor back to the start of its line, and what follows
        overwrites what was there."""
        screen = []
        for line in output.decode().split("\n"):
            cells = []
            column = 0
            for character in line:
                if character == "\r":
                    column = 0
                    continue
                if column < len(cells):
                    cells[column] = character
                else:
                    cells.append(character)
                column += 1
            screen.append("".join(cells).rstrip())
        return [line for line in screen if line]

    def test_a_long_computation_shows_its_progress_on_a_terminal(self):
        # A chain long enough for three seconds or so on this machine, from
        # the time of a short one; nothing here is timed against a limit.
        start = time.monotonic()
        subprocess.run([VORLIX, "otp-sha1 2000000 ke1234"], input=b"This is a test.\n",
                       capture_output=True, check=True, timeout=120, start_new_session=True)
        per_step = (time.monotonic() - start) / 2000000
        steps = max(2000000, min(2147483647, int(3 / per_step)))

        # Standard error that is not a terminal shows nothing; the
        # passphrase, which the table of runs checks, is the one to see.
        process, master = self.start(f"otp-sha1 {steps} ke1234", stdin=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
        _, errors = process.communicate(b"This is a test.\n", timeout=120)
        rest = self.finish(process, master)
        os.close(master)
        self.assertEqual(errors, b"")
        self.assertEqual(len(self.shown(rest)), 1, rest)
        answer = self.shown(rest)[0]

        reader, writer = os.pipe()
        os.write(writer, b"This is a test.\n")
        os.close(writer)
        process, master = self.start(f"otp-sha1 {steps} ke1234", stdin=reader)
        os.close(reader)
        seen = self.read_until(master, "vorlix: computing: step ", seconds=60)
        rest = self.finish(process, master)
        self.assertEqual(process.returncode, 0, rest)
        output = seen + rest
        self.assertRegex(output.decode(), rf"vorlix: computing: step \d+ of {steps} \(\d+%\)")
        # Erased before the passphrase: the terminal shows it alone.
        self.assertEqual(self.shown(output), [answer])
        os.close(master)


if __name__ == "__main__":
    VORLIX = sys.argv.pop(1)
    if sys.argv[1:2] == ["--no-desktop"]:
        del sys.argv[1]
        DESKTOP = False
    unittest.main()
