"""A real RFC 2289 server for tests: the OTP mechanism of Cyrus SASL, run by
the otp_verifier program over a scratch folder of its own.

    with Verifier() as v:
        v.add_user("alice", "This is a test.", "md5", 499, "ke1234")
        assert v.login("alice", lambda challenge: passphrase_for(challenge))

The program is found in the argument, else in PROGRAM, which a test script
sets (or the environment variable VORLIX_OTP_VERIFIER gives).
"""

import os
import select
import subprocess
import tempfile
import time

PROGRAM = os.environ.get("VORLIX_OTP_VERIFIER")


class VerifierError(Exception):
    """The verifier could not do what was asked (misuse, set-up, timeout):
    never a refused login."""


class Verifier:
    """A scratch folder with its user database; every run of the program
    is bounded by timeout seconds."""

    def __init__(self, program=None, timeout=30):
        self.program = program or PROGRAM
        if not self.program:
            raise VerifierError("no otp_verifier: pass program= or set VORLIX_OTP_VERIFIER")
        self.timeout = timeout
        self.folder = None
        self.last_challenge = None  # of the last login
        self.last_error = ""  # the mechanism's reason for the last refusal
        # The library's plug-ins are the system's, whatever the caller's
        # environment says.
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("SASL_PATH", "SASL_CONF_PATH", "OPENSSL_CONF")}

    def __enter__(self):
        self._scratch = tempfile.TemporaryDirectory(prefix="otp-verifier-")
        self.folder = self._scratch.name
        return self

    def __exit__(self, *exc):
        self._scratch.cleanup()
        self.folder = None
        return False

    def _command(self, *args):
        if self.folder is None:
            raise VerifierError("use the verifier in a with statement")
        return [self.program, self.folder, *args]

    def _run(self, args, stdin=b""):
        try:
            run = subprocess.run(self._command(*args), input=stdin, capture_output=True,
                                 env=self.env, timeout=self.timeout)
        except subprocess.TimeoutExpired as e:
            raise VerifierError(f"otp_verifier {' '.join(args)}: no end in {self.timeout} s") from e
        if run.returncode != 0:
            raise VerifierError(f"otp_verifier {' '.join(args)}: status {run.returncode}: "
                                f"{run.stderr.decode(errors='replace').strip()}")
        return run.stdout.decode()

    @staticmethod
    def _bytes(text):
        return text.encode() if isinstance(text, str) else bytes(text)

    def add_user(self, user, secret, algorithm, sequence, seed):
        """Makes user (or replaces it) so that the next login asks
        "otp-ALGORITHM SEQUENCE SEED ext" of the secret (str as UTF-8, or
        bytes, hashed as the mechanism does: the bytes as given, after the
        seed in lower case). algorithm: md4, md5, sha1; sequence 1 to 9998;
        seed 1 to 16 letters and digits, shown as given."""
        self._run(["add", user, algorithm, str(sequence), seed], self._bytes(secret) + b"\n")

    def set_pass(self, user, secret, algorithm):
        """Sets the secret as an administrator does (sasl_setpass): the
        mechanism chooses the next challenge, "otp-ALGORITHM 498 loNNNN ext"."""
        self._run(["set-pass", user, algorithm], self._bytes(secret) + b"\n")

    def challenge(self, user):
        """The next login's challenge ("otp-md5 499 ke1234 ext"); nothing
        changes."""
        return self._run(["challenge", user]).rstrip("\n")

    def login(self, user, respond):
        """One login of user: respond(challenge) gives the response (str or
        bytes; its first line counts, so a program's output will do) to the
        challenge the server prints. True when the mechanism accepts it,
        False when it refuses (its reason in last_error). When respond
        raises, the login ends unanswered, which uses up nothing."""
        self.last_challenge = None
        self.last_error = ""
        process = subprocess.Popen(self._command("login", user), stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env)
        try:
            challenge = self._read_line(process)
            if challenge is None:
                _, err = process.communicate(timeout=self.timeout)
                raise VerifierError(f"otp_verifier login {user}: no challenge, status "
                                    f"{process.returncode}: {err.decode(errors='replace').strip()}")
            self.last_challenge = challenge
            try:
                response = self._bytes(respond(challenge))
            except BaseException:
                # Ending the login unanswered releases the user's lock.
                process.communicate(timeout=self.timeout)
                raise
            _, err = process.communicate(response + b"\n", timeout=self.timeout)
        except subprocess.TimeoutExpired as e:
            process.kill()
            process.communicate()
            raise VerifierError(f"otp_verifier login {user}: no end in {self.timeout} s") from e
        finally:
            if process.poll() is None:
                process.kill()
                process.communicate()
        self.last_error = err.decode(errors="replace").strip()
        if process.returncode not in (0, 1):
            raise VerifierError(f"otp_verifier login {user}: status {process.returncode}: "
                                f"{self.last_error}")
        return process.returncode == 0

    def _read_line(self, process):
        """The first line of the program's output without its line end, or
        None when it ends before one."""
        deadline = time.monotonic() + self.timeout
        fd = process.stdout.fileno()
        line = b""
        while not line.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0:
                raise subprocess.TimeoutExpired(process.args, self.timeout)
            ready, _, _ = select.select([fd], [], [], left)
            if not ready:
                continue
            chunk = os.read(fd, 256)
            if not chunk:
                return None
            line += chunk
        return line[:-1].decode()
