#!/usr/bin/env python3
"""The verifier itself, against the independent computation of
tests/cli/otp_reference.py: every form of response it must accept, the ones
it must refuse, renewals, the seed's case and the eighth bit.

    verifier_test.py OTP_VERIFIER
"""

import pathlib
import sys
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "cli"))
import otp_reference as ref  # noqa: E402
import verifier  # noqa: E402
from verifier import Verifier, VerifierError  # noqa: E402

ALGORITHMS = ("md4", "md5", "sha1")
SECRET = b"This is a test."
NEW_SECRET = b"A new secret, longer"


def value(algorithm, seed, secret, sequence, raw=True):
    """The mechanism hashes the secret's bytes as given: raw unless asked."""
    return ref.value(algorithm.upper(), seed, secret, sequence, raw=raw)


def one_word_changed(v):
    words = ref.words(v).split()
    words[2] = ref.DICTIONARY[(ref.DICTIONARY.index(words[2]) + 1) % len(ref.DICTIONARY)]
    return " ".join(words)


def one_digit_changed(v):
    text = ref.hex_form(v)
    return text[:-1] + ("0" if text[-1] != "0" else "1")


class Logins(unittest.TestCase):
    def test_every_form_is_accepted_and_moves_the_sequence_down(self):
        forms = [
            ("six words", ref.words),
            ("six words in lower case", lambda v: ref.words(v).lower()),
            ("hex", ref.hex_form),
            ("hex in lower case, no blanks", lambda v: v.hex()),
            ("word:", lambda v: ref.extended("word", v)),
            ("hex:", lambda v: ref.extended("hex", v)),
        ]
        for algorithm in ALGORITHMS:
            with self.subTest(algorithm), Verifier() as v:
                v.add_user("alice", SECRET, algorithm, 499, "ke1234")
                for sequence, (name, form) in zip(range(499, 0, -1), forms):
                    with self.subTest(name):
                        response = form(value(algorithm, b"ke1234", SECRET, sequence))
                        self.assertTrue(v.login("alice", lambda _: response), v.last_error)
                        self.assertEqual(v.last_challenge, f"otp-{algorithm} {sequence} ke1234 ext")
                self.assertEqual(v.challenge("alice"),
                                 f"otp-{algorithm} {499 - len(forms)} ke1234 ext")

    def test_wrong_and_replayed_responses_are_refused(self):
        for algorithm in ALGORITHMS:
            with self.subTest(algorithm), Verifier() as v:
                v.add_user("alice", SECRET, algorithm, 499, "ke1234")
                right = value(algorithm, b"ke1234", SECRET, 499)
                following = value(algorithm, b"ke1234", SECRET, 498)
                wrong = [
                    ("one word changed", one_word_changed(right)),
                    ("one hex digit changed", one_digit_changed(right)),
                    ("the next login's response", ref.words(following)),
                    ("the right value in the other form's prefix", "word:" + ref.hex_form(right)),
                    ("five words", " ".join(ref.words(right).split()[:5])),
                ]
                for name, response in wrong:
                    with self.subTest(name):
                        self.assertFalse(v.login("alice", lambda _: response))
                        self.assertRegex(v.last_error, "refused")
                        # A refusal uses up nothing.
                        self.assertEqual(v.challenge("alice"), f"otp-{algorithm} 499 ke1234 ext")
                self.assertTrue(v.login("alice", lambda _: ref.words(right)), v.last_error)
                self.assertFalse(v.login("alice", lambda _: ref.words(right)), "a replay")
                self.assertEqual(v.challenge("alice"), f"otp-{algorithm} 498 ke1234 ext")

    def test_the_highest_and_the_last_login_of_a_sequence(self):
        for algorithm, sequence, seed in [("sha1", 9998, "abcdefghij123456"), ("md4", 1, "a")]:
            with self.subTest(f"{algorithm} {sequence} {seed}"), Verifier() as v:
                v.add_user("alice", SECRET, algorithm, sequence, seed)
                self.assertEqual(v.challenge("alice"), f"otp-{algorithm} {sequence} {seed} ext")
                response = ref.hex_form(value(algorithm, seed.encode(), SECRET, sequence))
                self.assertTrue(v.login("alice", lambda _: response), v.last_error)
                if sequence == 1:
                    with self.assertRaisesRegex(VerifierError, "expired"):
                        v.challenge("alice")

    def test_the_seed_is_shown_as_given_and_hashed_in_lower_case(self):
        with Verifier() as v:
            v.add_user("alice", SECRET, "md5", 99, "TeSt")
            self.assertEqual(v.challenge("alice"), "otp-md5 99 TeSt ext")
            as_shown = ref.words(value("md5", b"TeSt", SECRET, 99))
            self.assertFalse(v.login("alice", lambda _: as_shown))
            # RFC 2289's example: "otp-md5 99 TeSt" gives BAIL TUFT BITS ...
            lowered = ref.words(value("md5", b"test", SECRET, 99))
            self.assertTrue(v.login("alice", lambda _: lowered), v.last_error)


class Renewals(unittest.TestCase):
    def test_a_renewal_moves_to_the_new_secret(self):
        cases = [(algorithm, algorithm, kind)
                 for algorithm in ALGORITHMS for kind in ("word", "hex")]
        cases.append(("md5", "sha1", "word"))  # a renewal may change the algorithm
        for old, new, kind in cases:
            with self.subTest(f"{old} to {new}, init-{kind}"), Verifier() as v:
                v.add_user("alice", SECRET, old, 499, "ke1234")
                response = ref.init_response(kind, value(old, b"ke1234", SECRET, 499),
                                             f"{new} 499 ke4821",
                                             value(new, b"ke4821", NEW_SECRET, 499))
                self.assertTrue(v.login("alice", lambda _: response), v.last_error)
                self.assertEqual(v.challenge("alice"), f"otp-{new} 498 ke4821 ext")
                old_secret = ref.words(value(new, b"ke4821", SECRET, 498))
                self.assertFalse(v.login("alice", lambda _: old_secret), "the old secret")
                new_secret = ref.form(kind, value(new, b"ke4821", NEW_SECRET, 498))
                self.assertTrue(v.login("alice", lambda _: new_secret), v.last_error)
                self.assertEqual(v.challenge("alice"), f"otp-{new} 497 ke4821 ext")

    def test_refused_renewals(self):
        # (case, new parameters, the next challenge): a renewal refused for
        # its parameters has still used up its current response.
        cases = [
            ("the current seed", "md5 499 ke1234", "otp-md5 498 ke1234 ext"),
            ("the current seed in upper case", "md5 499 KE1234", "otp-md5 498 ke1234 ext"),
            ("count 0", "md5 0 ke4821", "otp-md5 498 ke1234 ext"),
            ("count above 9999", "md5 10000 ke4821", "otp-md5 498 ke1234 ext"),
            ("algorithm in upper case", "MD5 499 ke4821", "otp-md5 498 ke1234 ext"),
        ]
        for case, parameters, after in cases:
            with self.subTest(case), Verifier() as v:
                v.add_user("alice", SECRET, "md5", 499, "ke1234")
                response = ref.init_response("hex", value("md5", b"ke1234", SECRET, 499),
                                             parameters, value("md5", b"ke4821", NEW_SECRET, 499))
                self.assertFalse(v.login("alice", lambda _: response))
                self.assertEqual(v.challenge("alice"), after)
        with self.subTest("a wrong current response"), Verifier() as v:
            v.add_user("alice", SECRET, "md5", 499, "ke1234")
            response = ref.init_response("word", value("md5", b"ke1234", SECRET, 498),
                                         "md5 499 ke4821", value("md5", b"ke4821", NEW_SECRET, 499))
            self.assertFalse(v.login("alice", lambda _: response))
            self.assertEqual(v.challenge("alice"), "otp-md5 499 ke1234 ext")


class EighthBit(unittest.TestCase):
    def test_a_non_ascii_secret_is_hashed_as_given(self):
        secret = "café 漢字 secret".encode()
        for algorithm in ALGORITHMS:
            for how in ("add", "set-pass"):
                with self.subTest(f"{algorithm}, {how}"), Verifier() as v:
                    if how == "add":
                        v.add_user("alice", secret, algorithm, 499, "ke1234")
                    else:
                        v.set_pass("alice", secret, algorithm)
                    name, sequence, seed, _ = v.challenge("alice").split()
                    self.assertEqual(name, f"otp-{algorithm}")
                    sequence = int(sequence)
                    cleared = value(algorithm, seed.encode(), secret, sequence, raw=False)
                    raw = value(algorithm, seed.encode(), secret, sequence)
                    self.assertNotEqual(cleared, raw)
                    self.assertFalse(v.login("alice", lambda _: ref.words(cleared)),
                                     "the eighth bit cleared")
                    self.assertTrue(v.login("alice", lambda _: ref.words(raw)), v.last_error)


class Misuse(unittest.TestCase):
    def test_misuse_fails_and_is_never_a_refusal(self):
        cases = [
            ("unknown algorithm", ["alice", SECRET, "sha256", 499, "ke1234"]),
            ("algorithm in upper case", ["alice", SECRET, "MD5", 499, "ke1234"]),
            ("sequence 0", ["alice", SECRET, "md5", 0, "ke1234"]),
            ("sequence above 9998", ["alice", SECRET, "md5", 9999, "ke1234"]),
            ("seed of 17", ["alice", SECRET, "md5", 499, "a" * 17]),
            ("seed not alphanumeric", ["alice", SECRET, "md5", 499, "ke-1234"]),
            ("a NUL in the secret", ["alice", b"This is\0a test.", "md5", 499, "ke1234"]),
            ("a user with a realm", ["alice@example", SECRET, "md5", 499, "ke1234"]),
        ]
        with Verifier() as v:
            for case, args in cases:
                with self.subTest(case):
                    with self.assertRaises(VerifierError):
                        v.add_user(*args)
            with self.subTest("no such user"):
                with self.assertRaisesRegex(VerifierError, "no challenge for bob"):
                    v.login("bob", lambda _: "anything")

    def test_an_unanswered_login_uses_up_nothing_and_leaves_no_lock(self):
        with Verifier() as v:
            v.add_user("alice", SECRET, "sha1", 20, "ke1234")

            def give_up(_):
                raise KeyboardInterrupt

            with self.assertRaises(KeyboardInterrupt):
                v.login("alice", give_up)
            # A lock left behind would make this login fail (status 2).
            response = ref.hex_form(value("sha1", b"ke1234", SECRET, 20))
            self.assertTrue(v.login("alice", lambda _: response), v.last_error)


if __name__ == "__main__":
    verifier.PROGRAM = sys.argv.pop(1)
    unittest.main()
