#!/usr/bin/env python3
"""No trace of the secret in the command line's memory once it has printed.

    memory_after_output_test.py VORLIX SCAN_MEMORY

Each run is stopped under gdb where it calls exit(), after its output, and
scan_memory.py (tests/e2e) reads all of its memory: no run of four of the
secret's characters may be anywhere, neither as typed nor with the eighth
bit cleared, so neither the secret nor the block of seed and secret that
the seed hash digests. The secret is read from a pipe and from a terminal,
hashed with bit 7 cleared and kept, in each algorithm, alone and in a
list, with a seed long enough that the block of seed and secret spans
more than one stretch of the stack; the terminal's run is long enough to
show its progress line. A renewal (--init) reads two secrets, the marker
backwards and the marker, each found by the scan, from a pipe and on a
terminal.

Reading the memory of another process needs the right to (root here and
in CI); without it, or without gdb, the test is skipped (status 77).
"""

import os
import pathlib
import re
import select
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import otp_reference as ref  # noqa: E402
import pseudo_terminal  # noqa: E402

# As in tests/e2e/secret_memory.sh: twelve characters from five blocks, no
# four neighbours from one, so that a find is never chance.
MARKER = "Жψß€ğΩŧЂæλřЉ"
SEED = "abcdefghij123456"
# A renewal's current secret; the new one is MARKER.
CURRENT = MARKER[::-1]
RENEWAL = ["--init", "--init-seed=ab1234"]

GDB_SCRIPT = """\
set pagination off
set confirm off
set breakpoint pending on
{tty}
break exit
run {arguments}
python
import subprocess
pid = gdb.selected_inferior().pid
with open({log!r}, "w") as log:
    status = subprocess.run([{python!r}, {scanner!r}, str(pid), {marker!r}], stdout=log,
                            stderr=subprocess.STDOUT).returncode
with open({result!r}, "w") as result:
    result.write(str(status))
end
kill
quit
"""


def expected(algorithm, secret, sequence, count, raw, renew):
    if renew:
        return ref.init_response(
            "word", ref.value(algorithm, SEED.encode(), CURRENT.encode(), sequence, raw=raw),
            f"{algorithm.lower()} 499 ab1234",
            ref.value(algorithm, b"ab1234", secret, 499, raw=raw)) + "\n"
    values = [ref.value(algorithm, SEED.encode(), secret, n, raw=raw)
              for n in range(sequence, sequence - max(count, 1), -1)]
    if count == 0:
        return ref.words(values[0]) + "\n"
    return "".join(f"{sequence - i}: {ref.words(v)}\n" for i, v in enumerate(values))


def main():
    vorlix, scanner = sys.argv[1], sys.argv[2]
    if shutil.which("gdb") is None:
        print("memory_after_output: SKIPPED: no gdb")
        return 77
    secret = MARKER.encode()
    runs = [
        # (name, algorithm, options, sequence, count, from a terminal)
        ("MD5, bit 7 cleared", "MD5", [], 99, 0, False),
        ("MD4, --8bit", "MD4", ["--8bit"], 99, 0, False),
        ("SHA-1, a list", "SHA1", ["-n", "3"], 99, 3, False),
        ("SHA-1, --8bit, a list", "SHA1", ["--8bit", "-n", "2"], 99, 2, False),
        ("MD5, asked on a terminal, with its progress line", "MD5", [], None, 0, True),
        ("a renewal, SHA-1", "SHA1", RENEWAL, 99, 0, False),
        ("a renewal, MD4, --8bit", "MD4", [*RENEWAL, "--8bit"], 99, 0, False),
        ("a renewal asked on a terminal, with its progress line", "MD5", RENEWAL, None, 0,
         True),
    ]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(XDG_CONFIG_HOME=str(folder), LC_ALL="C")
        if shared_sanitizer_runtime(vorlix):
            env["LD_BIND_NOW"] = "1"
        for name, algorithm, options, sequence, count, terminal in runs:
            if sequence is None:
                sequence = steps_for_seconds(vorlix, env, 2)
            challenge = f"otp-{algorithm.lower()} {sequence} {SEED}"
            log, result = folder / "scan.log", folder / "result"
            out = folder / "out"
            result.unlink(missing_ok=True)
            renew = "--init" in options
            answers = [CURRENT.encode(), secret, secret] if renew else [secret]
            (folder / "secret").write_bytes(b"".join(answer + b"\n" for answer in answers))
            arguments = " ".join(shlex.quote(a) for a in [*options, challenge])
            master = None
            if terminal:
                master, slave = os.openpty()
                tty = f"tty {os.ttyname(slave)}"
            else:
                tty = ""
                arguments += f" < {shlex.quote(str(folder / 'secret'))}"
                arguments += f" > {shlex.quote(str(out))}"
            script = folder / "run.gdb"
            script.write_text(GDB_SCRIPT.format(
                tty=tty, arguments=arguments, log=str(log), python=sys.executable,
                scanner=scanner, marker=MARKER, result=str(result)))
            gdb = subprocess.Popen(["gdb", "-q", "-batch", "-nx", "-x", str(script), vorlix],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, env=env)
            shown = b""
            if terminal:
                # The pseudo-terminal stays open here until the end: gdb
                # opens it for the run only once it starts.
                prompts = [b"Secret pass phrase: ", b"New secret pass phrase: ",
                           b"New secret pass phrase again: "]
                for prompt, answer in zip(prompts, answers):
                    shown += pseudo_terminal.read_until(master, prompt, 60)
                    os.write(master, answer + b"\n")
            try:
                gdb_output, _ = gdb.communicate(timeout=300)
            except subprocess.TimeoutExpired:
                gdb.kill()
                gdb_output, _ = gdb.communicate()
            if terminal:
                shown += drain(master)
                os.close(master)
                os.close(slave)
                printed = shown.decode(errors="replace")
            else:
                printed = out.read_text() if out.exists() else ""
            if not result.exists():
                print(f"memory_after_output: {name}: gdb did not stop the run at exit():\n"
                      f"{gdb_output.decode(errors='replace')}")
                failures += 1
                continue
            status = int(result.read_text())
            scan = log.read_text()
            if status == 2:
                print(f"memory_after_output: SKIPPED: {scan.strip()}")
                return 77
            if terminal:
                # A chain this long is the table of runs' to check.
                words = r"[A-Z]+( [A-Z]+){5}"
                answer = rf"init-word:{words}:md5 499 ab1234:{words}" if renew else words
                if not re.search(rf"\r{answer}\r\n", printed):
                    print(f"memory_after_output: {name}: no passphrase in {printed!r}")
                    failures += 1
                if "vorlix: computing: step" not in printed:
                    print(f"memory_after_output: {name}: no progress line in {printed!r}")
                    failures += 1
            else:
                answer = expected(algorithm, secret, sequence, count, "--8bit" in options, renew)
                if printed != answer:
                    print(f"memory_after_output: {name}: printed {printed!r}, not {answer!r}")
                    failures += 1
            if status != 0:
                print(f"memory_after_output: {name}: the secret is in memory at exit():\n{scan}")
                failures += 1
            else:
                print(f"memory_after_output: {name}: no trace "
                      f"({scan.strip().splitlines()[-1]}): ok")
    return 1 if failures else 0


def shared_sanitizer_runtime(program):
    """Whether the program loads a sanitizer's runtime as a shared library,
    as gcc's sanitizer builds do. Such a runtime is bound lazily (Debian
    builds it so), and the program's calls of the C library pass through
    it: the first call of each then runs the dynamic linker's resolver,
    which saves the vector registers, secret bytes among them, on the
    stack, where the program's own immediate binding cannot keep them
    from. Binding the runtime at start as well (LD_BIND_NOW) leaves the
    scan to what the program itself leaves behind; the plain build runs
    without it."""
    dynamic = subprocess.run(["readelf", "-d", program], capture_output=True, text=True).stdout
    return re.search(r"\(NEEDED\).*\[lib(a|ub|l|t)san\.so", dynamic) is not None


def steps_for_seconds(vorlix, env, seconds):
    """A sequence number whose MD5 chain runs about that long here."""
    start = time.monotonic()
    subprocess.run([vorlix, "otp-md5 1000000 seed"], input=b"This is a test.\n",
                   capture_output=True, env=env, check=True, timeout=300,
                   start_new_session=True)
    per_step = (time.monotonic() - start) / 1000000
    return max(1000000, min(2147483647, int(seconds / per_step)))


def drain(master):
    rest = b""
    while True:
        ready, _, _ = select.select([master], [], [], 0.2)
        if not ready:
            return rest
        try:
            chunk = os.read(master, 1024)
        except OSError:
            return rest
        if not chunk:
            return rest
        rest += chunk


if __name__ == "__main__":
    sys.exit(main())
