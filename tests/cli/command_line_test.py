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
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import otp_reference as ref  # noqa: E402

VORLIX = None  # set from the command line
DESKTOP = True

USAGE_START = "Usage: vorlix [--md4 | --md5 | --sha1] [--hex | --words] [-n COUNT] [--copy] CHALLENGE..."
SHORT_WARNING = "vorlix: warning: the secret pass phrase is shorter than 10 characters"


def profile_text(hash_alg, disp_word):
    """A profile as the window leaves it: algorithm and display form."""
    def data(n):
        return "data:" + n.to_bytes(4, "little").hex()
    return (f"[VORLIX]\nHashAlg={data(hash_alg)}\nAppendStr={data(0)}\n"
            f"DispWord={data(disp_word)}\nAutoDecrement={data(0)}\n"
            f"POINT=data:6400000064000000\nParams=text:\n")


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
        return subprocess.run([VORLIX, *args], input=stdin.encode(), capture_output=True,
                              env=env or self.env, timeout=60, start_new_session=True)

    def test_table_of_runs(self):
        secret = "This is a test.\n"
        md5_99 = ref.value("MD5", b"test", b"This is a test.", 99)
        sha1_99 = ref.value("SHA1", b"test", b"This is a test.", 99)
        md4_99 = ref.value("MD4", b"test", b"This is a test.", 99)
        mixed = ref.value("MD5", b"TeSt", b"This is a test.", 99)

        def lines(algorithm, seed, phrase, top, count, form):
            out = ""
            for n in range(top, max(top - count, -1), -1):
                v = ref.value(algorithm, seed, phrase, n)
                out += f"{n}: {ref.words(v) if form == 'words' else ref.hex_form(v)}\n"
            return out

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
             "^" + re.escape(SHORT_WARNING), 0),
            ("empty secret, with a warning", ["otp-md5 5 seed"], "\n", None,
             ref.words(ref.value("MD5", b"seed", b"", 5)) + "\n", re.escape(SHORT_WARNING), 0),
            ("a challenge after --", ["--", "-0", "seed"], secret, None,
             ref.words(ref.value("MD4", b"seed", b"This is a test.", 0)) + "\n", r"", 0),
            # Challenges that cannot be computed: status 1, in the dialog's words.
            ("no seed", ["499"], secret, None, "", r"^vorlix: Enter parameters like", 1),
            ("letters first", ["abc", "def"], secret, None, "", r"^vorlix: Enter parameters", 1),
            ("sequence out of range", ["2147483648", "seed"], secret, None, "",
             r"^vorlix: The sequence number must be 0 to 2147483647", 1),
            ("negative sequence", ["--", "-1", "seed"], secret, None, "",
             r"^vorlix: The sequence number", 1),
            ("unknown algorithm", ["otp-sha256 99 test"], secret, None, "",
             r"^vorlix: Unknown algorithm", 1),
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
            ("no secret", ["otp-md5 99 test"], "", None, "", r"^vorlix: no secret pass phrase", 1),
            ("secret too long", ["otp-md5 99 test"], "x" * 128 + "\n", None, "",
             r"^vorlix: the secret pass phrase is longer than 127 bytes", 1),
            # Usage errors: status 2, with the usage.
            ("unknown option", ["--md6", "99", "test"], secret, None, "",
             r"^vorlix: unknown option --md6.*\n" + re.escape(USAGE_START), 2),
            ("two algorithms", ["--md4", "--sha1", "99", "test"], secret, None, "",
             r"^vorlix: --sha1 contradicts", 2),
            ("two forms", ["--hex", "--words", "99", "test"], secret, None, "",
             r"^vorlix: --words contradicts", 2),
            ("an option against the challenge", ["--md4", "otp-md5 99 test"], secret, None, "",
             r"^vorlix: the challenge is for MD5, not MD4", 2),
            ("no challenge", ["--hex"], secret, None, "", r"^vorlix: no challenge given", 2),
            ("-n without COUNT", ["99", "test", "-n"], secret, None, "",
             r"^vorlix: -n needs a COUNT", 2),
            ("COUNT 0", ["-n", "0", "99", "test"], secret, None, "", r"^vorlix: COUNT must be", 2),
            ("COUNT not a number", ["-n", "x", "99", "test"], secret, None, "",
             r"^vorlix: COUNT must be", 2),
            ("COUNT too large", ["-n", "10001", "99", "test"], secret, None, "",
             r"^vorlix: COUNT must be a number from 1 to 10000", 2),
            ("--copy of a list", ["--copy", "-n", "2", "99", "test"], secret, None, "",
             r"^vorlix: --copy takes one passphrase", 2),
        ]
        for case, args, stdin, profile, stdout, stderr, status in cases:
            with self.subTest(case):
                profile_path = self.config / "VORLIX.ini"
                if profile is None:
                    profile_path.unlink(missing_ok=True)
                else:
                    profile_path.write_text(profile)
                run = self.run_vorlix(args, stdin)
                self.assertEqual(run.stdout.decode(), stdout)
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
        run = self.run_vorlix(["--help"])
        self.assertEqual(run.returncode, 0)
        self.assertTrue(run.stdout.decode().startswith(USAGE_START))
        self.assertEqual(run.stderr, b"")
        run = self.run_vorlix(["--version"])
        self.assertEqual(run.returncode, 0)
        self.assertRegex(run.stdout.decode(), r"^vorlix \d+\.\d+\.\d+\n$")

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

    def start(self, *args):
        """The program on a new pseudo-terminal that is its controlling
        terminal; the terminal's settings before it starts in self.before."""
        master, slave = os.openpty()
        self.before = termios.tcgetattr(slave)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.config = tempfile.TemporaryDirectory()
        env["XDG_CONFIG_HOME"] = self.config.name
        process = subprocess.Popen(
            [VORLIX, *args], stdin=slave, stdout=slave, stderr=slave, env=env,
            start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        return process, master

    def read_until(self, master, text, seconds=20):
        seen = b""
        deadline = time.monotonic() + seconds
        while text.encode() not in seen:
            left = deadline - time.monotonic()
            self.assertGreater(left, 0, f"no {text!r} in {seen!r}")
            ready, _, _ = select.select([master], [], [], left)
            if ready:
                try:
                    chunk = os.read(master, 1024)
                except OSError:
                    break
                if not chunk:
                    break
                seen += chunk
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

    def test_a_signal_at_the_prompt_restores_the_terminal(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(signal.Signals(sig).name):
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


if __name__ == "__main__":
    VORLIX = sys.argv.pop(1)
    if sys.argv[1:2] == ["--no-desktop"]:
        del sys.argv[1]
        DESKTOP = False
    unittest.main()
