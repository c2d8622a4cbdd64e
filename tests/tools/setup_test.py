#!/usr/bin/env python3
"""tools/setup.sh as root, as a user with sudo, without sudo, with a sudo
that refuses and with an apt that fails: what the user reads, and what
reaches apt. The package manager, sudo and id are stubs on PATH (no real
apt runs), and PATH holds nothing else but the few tools the script uses,
so that a real sudo or apt-get of the machine is never found.
"""

import pathlib
import shutil
import subprocess
import tempfile
import unittest

SETUP = pathlib.Path(__file__).resolve().parents[2] / "tools" / "setup.sh"
TOOLS = ["bash", "env", "grep", "sed", "tail", "mktemp", "cat"]

# Each stub logs its call to $STUB_CALLS: apt-get with the debconf front
# end it received and whether it came through sudo.
STUBS = {
    "id": """#!/bin/sh
[ "$1" = -u ] && echo "$STUB_UID"
""",
    "dpkg-query": """#!/bin/sh
# dpkg-query -W -f=FORMAT PACKAGE: installed when named in $STUB_INSTALLED.
for p in $STUB_INSTALLED; do
    [ "$p" = "$3" ] && { printf 'install ok installed'; exit 0; }
done
echo "dpkg-query: no packages found matching $3" >&2
exit 1
""",
    "sudo": """#!/bin/sh
# Refuses as sudo does when $STUB_SUDO says so; else resets the
# environment (as env_reset does) and runs the command.
if [ "$STUB_SUDO" = refuses ]; then
    echo "sudo: alice is not in the sudoers file." >&2
    exit 1
fi
[ "$1" = -v ] && exit 0
exec env -i PATH="$PATH" STUB_CALLS="$STUB_CALLS" STUB_APT_FAILS="$STUB_APT_FAILS" \\
    STUB_VIA_SUDO=yes "$@"
""",
    "apt-get": """#!/bin/sh
echo "apt-get $* DEBIAN_FRONTEND=${DEBIAN_FRONTEND-unset} via_sudo=${STUB_VIA_SUDO:-no}" \\
    >> "$STUB_CALLS"
echo "Reading package lists..."
case " $* " in
*" --print-uris "*)
    echo "0 upgraded, 405 newly installed, 0 to remove and 3 not upgraded."
    echo "Need to get 0 B/417 MB of archives."
    echo "'http://deb.example/pool/cmake.deb' cmake.deb 4192 SHA256:00"
    exit 0 ;;
*" update "*) step=update ;;
*" --download-only "*) step=download ;;
*) step=install; echo "Unpacking cmake (3.25.1-1) ..." ;;
esac
if [ "$STUB_APT_FAILS" = "$step" ]; then
    echo "E: Sub-process /usr/bin/dpkg returned an error code (1)"
    exit 100
fi
""",
}

MISSING = "cmake lintian"


def installed_except(missing):
    """Every package the script names, less the ones given."""
    text = SETUP.read_text()
    start = text.index("packages=(") + len("packages=(")
    names = text[start:text.index(")", start)].split()
    return " ".join(n for n in names if n not in missing.split())


class Setup(unittest.TestCase):
    def run_setup(self, uid, sudo=None, apt_fails="", installed=None):
        """Runs the script; sudo is None (absent), "works" or "refuses"."""
        folder = pathlib.Path(self.scratch.name)
        stubs = folder / "bin"
        stubs.mkdir()
        for name, text in STUBS.items():
            if name == "sudo" and sudo is None:
                continue
            (stubs / name).write_text(text)
            (stubs / name).chmod(0o755)
        for tool in TOOLS:
            (stubs / tool).symlink_to(shutil.which(tool))
        calls = folder / "calls"
        calls.touch()
        self.log = folder / "setup.log"
        env = {
            "PATH": str(stubs), "HOME": str(folder), "TMPDIR": str(folder),
            "VORLIX_SETUP_LOG": str(self.log), "STUB_UID": str(uid),
            "STUB_SUDO": sudo or "", "STUB_APT_FAILS": apt_fails, "STUB_CALLS": str(calls),
            "STUB_INSTALLED": installed_except(MISSING) if installed is None else installed,
            # Must not be what reaches apt through sudo.
            "DEBIAN_FRONTEND": "dialog",
        }
        result = subprocess.run([str(stubs / "bash"), str(SETUP)], env=env, text=True,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        return result, calls.read_text().splitlines()

    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.scratch.cleanup()

    def test_nothing_missing_prints_nothing(self):
        result, calls = self.run_setup(uid=1000, installed=installed_except(""))
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        self.assertEqual(calls, [])

    def test_installs_as_root_and_through_sudo(self):
        progress = [
            f"setup: missing: {MISSING} (apt's output goes to {{log}})",
            "setup: updating the package lists",
            "setup: installing 405 packages, 0 B to download",
            "setup: downloading",
            "setup: unpacking and configuring",
            "setup: done",
        ]
        for case, uid, sudo, via in [("root", 0, None, "no"),
                                     ("root, sudo not used", 0, "refuses", "no"),
                                     ("user with sudo", 1000, "works", "yes")]:
            with self.subTest(case):
                self.tearDown()
                self.setUp()
                result, calls = self.run_setup(uid, sudo)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.splitlines(),
                                 [line.format(log=self.log) for line in progress])
                self.assertEqual(result.stderr, "")
                # apt's own words are in the log, not on the terminal.
                self.assertIn("Unpacking cmake", self.log.read_text())
                self.assertEqual(calls, [
                    f"apt-get -q {args} DEBIAN_FRONTEND=noninteractive via_sudo={via}"
                    for args in ["update", f"install --print-uris -y {MISSING}",
                                 f"install -y --download-only {MISSING}",
                                 f"install -y {MISSING}"]])

    def test_without_root_says_what_an_administrator_runs(self):
        command = f"    apt-get update && apt-get install -y {MISSING}"
        for case, sudo, reason in [
                ("no sudo", None, "not root, and sudo is not installed."),
                ("sudo refuses", "refuses",
                 "not root, and sudo refused: alice is not in the sudoers file.")]:
            with self.subTest(case):
                self.tearDown()
                self.setUp()
                result, calls = self.run_setup(uid=1000, sudo=sudo)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr.splitlines(), [
                    f"setup: cannot install what is missing: {reason}",
                    "setup: an administrator can install it with this command, run as root:",
                    command])
                self.assertEqual(calls, [])

    def test_apt_failing_shows_the_log(self):
        for step, said in [("update", "updating the package lists"),
                           ("install", "unpacking and configuring")]:
            with self.subTest(step):
                self.tearDown()
                self.setUp()
                result, _ = self.run_setup(uid=1000, sudo="works", apt_fails=step)
                self.assertEqual(result.returncode, 1)
                self.assertNotIn("setup: done", result.stdout)
                self.assertTrue(result.stdout.endswith(f"setup: {said}\n"), result.stdout)
                lines = result.stderr.splitlines()
                self.assertEqual(lines[0], f"setup: {said} failed; the end of apt's log, "
                                           f"{self.log}:")
                self.assertEqual(lines[-1],
                                 "    E: Sub-process /usr/bin/dpkg returned an error code (1)")
                self.assertIn("E: Sub-process", self.log.read_text())


if __name__ == "__main__":
    unittest.main()
