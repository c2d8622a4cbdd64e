#!/usr/bin/env python3
"""The command line's answers against a real server: logins to the OTP
mechanism of Cyrus SASL (tests/verifier) with what the built vorlix prints
for the server's challenge line, as a user pastes it, renewals with
vorlix --init among them.

    verifier_logins_test.py VORLIX OTP_VERIFIER
"""

import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "verifier"))
import verifier  # noqa: E402
from verifier import Verifier  # noqa: E402

VORLIX = None  # set from the command line
ALGORITHMS = ("md4", "md5", "sha1")
SECRET = b"This is a test."
NEW_SECRET = b"A new secret phrase"
THIRD_SECRET = b"Yet another secret"


class Logins(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.env.update(XDG_CONFIG_HOME=self.folder.name, LC_ALL="C")

    def tearDown(self):
        self.folder.cleanup()

    def responder(self, secret, *options):
        """What answers a login: vorlix with the options and the server's
        line, the secret on standard input (a renewal's three lines: the
        secrets joined with line ends); its output is the response."""
        def respond(challenge):
            run = subprocess.run([VORLIX, *options, challenge], input=secret + b"\n",
                                 capture_output=True, env=self.env, timeout=60,
                                 start_new_session=True)
            self.assertEqual(run.returncode, 0, run.stderr.decode())
            self.respond_errors = run.stderr.decode()
            self.printed = run.stdout.decode()
            return run.stdout
        return respond

    def renew(self, v, old, new, *options):
        """A login that renews with vorlix --init from the old secret to
        the new one; gives the new parameters that it printed."""
        self.assertTrue(v.login("alice", self.responder(b"\n".join((old, new, new)), "--init",
                                                        *options)), v.last_error)
        return self.printed.split(":")[2].split()

    def test_every_algorithm_and_form_logs_in(self):
        forms = [
            ("six words", []),
            ("hex", ["--hex"]),
            ("word:", ["-e"]),
            ("hex:", ["-e", "-x"]),
        ]
        for algorithm in ALGORITHMS:
            with self.subTest(algorithm), Verifier() as v:
                v.add_user("alice", SECRET, algorithm, 499, "ke1234")
                for name, options in forms:
                    with self.subTest(name):
                        self.assertTrue(v.login("alice", self.responder(SECRET, *options)),
                                        v.last_error)
                # Each login used up its sequence number.
                self.assertEqual(v.challenge("alice"),
                                 f"otp-{algorithm} {499 - len(forms)} ke1234 ext")

    def test_a_renewal_moves_to_the_new_secret(self):
        """One login, a renewal in words (a random seed), the old secret
        refused and the new one taken at the new challenge; then a renewal
        in hex with every option, and the same again."""
        for algorithm in ALGORITHMS:
            with self.subTest(algorithm), Verifier() as v:
                v.add_user("alice", SECRET, algorithm, 499, "ke1234")
                self.assertTrue(v.login("alice", self.responder(SECRET)), v.last_error)

                new_algorithm, count, seed = self.renew(v, SECRET, NEW_SECRET)
                self.assertEqual((new_algorithm, count), (algorithm, "499"))
                self.assertRegex(seed, r"^[a-z]{2}[0-9]{4}$")
                self.assertEqual(v.challenge("alice"), f"otp-{algorithm} 498 {seed} ext")
                self.assertFalse(v.login("alice", self.responder(SECRET)), "the old secret")
                self.assertTrue(v.login("alice", self.responder(NEW_SECRET)), v.last_error)

                other = "sha1" if algorithm != "sha1" else "md4"
                parameters = self.renew(v, NEW_SECRET, THIRD_SECRET, "--hex",
                                        f"--init-algorithm={other}", "--init-count=9999",
                                        "--init-seed=ABCDEFGHIJ123456")
                self.assertEqual(parameters, [other, "9999", "abcdefghij123456"])
                self.assertEqual(v.challenge("alice"), f"otp-{other} 9998 abcdefghij123456 ext")
                self.assertFalse(v.login("alice", self.responder(NEW_SECRET)), "the old secret")
                self.assertTrue(v.login("alice", self.responder(THIRD_SECRET, "--hex")),
                                v.last_error)
                self.assertEqual(v.challenge("alice"), f"otp-{other} 9997 abcdefghij123456 ext")

    def test_a_renewal_to_count_1_leaves_no_login_here(self):
        # What the warning of --init-count 1 says of this server: the
        # renewal is taken, and then the sequence has expired.
        with Verifier() as v:
            v.add_user("alice", SECRET, "md5", 499, "ke1234")
            self.renew(v, SECRET, NEW_SECRET, "--init-count=1")
            self.assertRegex(self.respond_errors, r"^vorlix: warning: with --init-count 1 .*"
                                                  r"Cyrus SASL refuse as expired")
            with self.assertRaisesRegex(verifier.VerifierError, re.escape("OTP has expired")):
                v.challenge("alice")

    def test_a_secret_beyond_ascii_needs_8bit(self):
        secret = "café 漢字 secret".encode()
        for algorithm in ALGORITHMS:
            with self.subTest(algorithm), Verifier() as v:
                v.add_user("alice", secret, algorithm, 499, "ke1234")
                self.assertFalse(v.login("alice", self.responder(secret)),
                                 "the eighth bit cleared is not what this server hashes")
                self.assertRegex(self.respond_errors, r"--8bit")
                self.assertEqual(v.challenge("alice"), f"otp-{algorithm} 499 ke1234 ext")
                self.assertTrue(v.login("alice", self.responder(secret, "--8bit")),
                                v.last_error)
                self.assertTrue(v.login("alice", self.responder(secret, "--8bit", "-e", "-x")),
                                v.last_error)
                self.assertEqual(v.challenge("alice"), f"otp-{algorithm} 497 ke1234 ext")


if __name__ == "__main__":
    VORLIX = sys.argv.pop(1)
    verifier.PROGRAM = sys.argv.pop(1)
    unittest.main()
