#!/usr/bin/env python3
"""The README's commands, word for word, on a clean clone in a scratch
folder, each followed by a check of what the README says it does: the
clone, the run command (its window on a virtual desktop, then closed), the
program where the README says it is, the install for one user (the tree
it leaves, the program by its path and on PATH, a login that finds it),
the package (made, then checked by tests/packaging/package_test.py) and,
as root, its install and removal by apt. The Test section's command is the
one .ci/run runs. A command in these sections without a check here fails.

    readme_test.py [SOURCE_ROOT]

Run by .ci/run after the tests. It builds the program twice (the run
command's build and the package's); the source tree's build folder, which
the Test section's command has made, serves only to install from it once
more. Xvfb, openbox and xdotool come from tools/setup.sh.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
TITLE = "OTP One-Time Passphrase Generator"
RUN_SECTIONS = ["Get the source", "Run", "Install"]
APPSTREAM_ID = "org.example.vorlix"


def fail(message):
    print(f"readme: FAILED: {message}", file=sys.stderr)
    sys.exit(1)


def command_blocks(readme):
    """{section: [command, ...]}: the lines of the indented code blocks
    under each "## " heading (a block starts after a blank line)."""
    sections, name, previous_blank, in_block = {}, None, True, False
    for line in readme.splitlines():
        if line.startswith("## "):
            name = line[3:].strip()
            sections[name] = []
            in_block = False
        elif line.startswith("    ") and (previous_blank or in_block):
            in_block = True
            if name:
                sections[name].append(line[4:])
        else:
            in_block = False
        previous_blank = line.strip() == ""
    return sections


class Session:
    """A scratch home and desktop, and the clone the commands run in."""

    def __init__(self, source):
        self.source = source
        self.scratch = pathlib.Path(tempfile.mkdtemp(prefix="vorlix-readme."))
        self.home = self.scratch / "home"
        self.home.mkdir()
        runtime = self.scratch / "runtime"
        runtime.mkdir(mode=0o700)
        self.clone = None
        self.processes = []
        self.sudo_stub = None
        # The package's files while apt has it installed, else None.
        self.package_files = None
        self.env = {
            "PATH": os.environ["PATH"], "HOME": str(self.home), "LANG": "C.UTF-8",
            "XDG_RUNTIME_DIR": str(runtime), "XDG_CONFIG_HOME": str(self.home / ".config"),
            "QT_QPA_PLATFORM": "xcb", "TERM": "dumb",
        }

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def shell(self, command, after="", timeout=1800, env=None, check=True, answer=None):
        """Runs the README's command in bash in the clone (or the scratch
        folder before it exists), then `after` in the same shell; answer is
        what the user types when it asks."""
        folder = self.clone or self.scratch
        result = subprocess.run(["bash", "-c", f"set -e\n{command}\n{after}"], cwd=folder,
                                env=env or self.env, input=answer or "",
                                capture_output=True, text=True, timeout=timeout)
        if check and result.returncode != 0:
            fail(f"{command}: status {result.returncode}\n{result.stdout[-3000:]}"
                 f"{result.stderr[-3000:]}")
        return result

    def start_desktop(self):
        read_end, write_end = os.pipe()
        self.processes.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp"], pass_fds=[write_end], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL))
        os.close(write_end)
        with os.fdopen(read_end) as display:
            number = display.readline().strip()
        if not number:
            fail("Xvfb did not start")
        self.env["DISPLAY"] = f":{number}"
        self.processes.append(subprocess.Popen(["openbox"], env=self.env,
                                               stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
        self.wait_until(20, lambda: self.xdotool("get_desktop").returncode == 0,
                        "openbox did not start")

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True,
                              text=True, timeout=20)

    @staticmethod
    def wait_until(seconds, condition, message, alive=None):
        deadline = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > deadline or (alive and alive.poll() is not None):
                fail(message)
            time.sleep(0.2)

    def window_run(self, command, seconds):
        """Starts a command that opens the window, waits for the window,
        presses Escape in it and wants status 0."""
        log = self.scratch / "window.log"
        with open(log, "w") as output:
            process = subprocess.Popen(["bash", "-c", command], cwd=self.clone, env=self.env,
                                       stdin=subprocess.DEVNULL, stdout=output,
                                       stderr=subprocess.STDOUT)
        self.processes.append(process)

        def window():
            found = self.xdotool("search", "--onlyvisible", "--name", f"^{TITLE}")
            return found.stdout.split()[0] if found.returncode == 0 else None

        self.wait_until(seconds, lambda: window() is not None,
                        f"{command}: no window appeared\n{log.read_text()[-3000:]}", process)
        if self.xdotool("windowactivate", "--sync", window()).returncode != 0:
            fail(f"{command}: the window cannot be activated")
        time.sleep(0.5)
        self.xdotool("key", "Escape")
        try:
            status = process.wait(30)
        except subprocess.TimeoutExpired:
            fail(f"{command}: the program did not end after Escape")
        if status != 0:
            fail(f"{command}: status {status}\n{log.read_text()[-3000:]}")


def expect(condition, message):
    if not condition:
        fail(message)


def version_of(root):
    text = (root / "CMakeLists.txt").read_text()
    return re.search(r"project\(vorlix VERSION ([0-9.]+)", text).group(1)


# ------------------------------------------------------------ the checks

def check_clone(session, command):
    repository = command.replace("<repository>", str(session.source))
    expect(repository != command, f"{command}: no <repository> to give")
    after = session.shell(repository, after="pwd").stdout.split()[-1]
    session.clone = pathlib.Path(after)
    expect(session.clone == session.scratch / "vorlix", f"{command}: ends in {after}")
    expect((session.clone / "README.md").read_text() ==
           (session.source / "README.md").read_text(), "the clone's README differs")


def check_run(session, command):
    session.start_desktop()
    started = time.monotonic()
    session.window_run(command, seconds=1500)
    print(f"readme: {command}: built and showed its window in "
          f"{time.monotonic() - started:.0f} s")
    program = session.clone / "build/app/vorlix"
    version = session.shell(f"{program} --version").stdout
    expect(version == f"vorlix {version_of(session.clone)}\n",
           f"build/app/vorlix --version says {version!r}")


# What the install for one user puts in ~/.local.
USER_TREE = sorted([
    "bin/vorlix", "lib/vorlix/vorlix-desktop.so",
    "share/applications/vorlix.desktop",
    "share/bash-completion/completions/vorlix",
    "share/icons/hicolor/32x32/apps/vorlix.png",
    "share/icons/hicolor/48x48/apps/vorlix.png",
    "share/man/man1/vorlix.1",
    f"share/metainfo/{APPSTREAM_ID}.metainfo.xml",
])


def expect_user_tree(local, command):
    installed = sorted(str(p.relative_to(local)) for p in local.rglob("*") if p.is_file())
    expect(installed == USER_TREE, f"{command} installed {installed}, wanted {USER_TREE}")


def check_user_install(session, command):
    session.shell(command)
    local = session.home / ".local"
    expect_user_tree(local, command)
    # The installed program finds its module: without a display it says so.
    env = {k: v for k, v in session.env.items() if k not in ("DISPLAY", "QT_QPA_PLATFORM")}
    result = session.shell(str(local / "bin/vorlix"), env=env, check=False)
    expect(result.stderr.startswith("vorlix: cannot open the display\n"),
           f"the installed program without a display: {result.stderr}")
    # A new user's login puts the folder on PATH, now that it exists.
    shutil.copy("/etc/skel/.profile", session.home / ".profile")
    login = subprocess.run(["env", "-i", f"HOME={session.home}", "bash", "-l", "-c",
                            "command -v vorlix && man -w vorlix"],
                           capture_output=True, text=True, timeout=60)
    expect(login.stdout.split() == [str(local / "bin/vorlix"),
                                    str(local / "share/man/man1/vorlix.1")],
           f"a login finds {login.stdout!r} {login.stderr!r}")


def check_by_path(session, command):
    output = session.shell(command).stdout
    expect(output == f"vorlix {version_of(session.clone)}\n", f"{command}: {output!r}")


def check_export_path(session, command):
    local = session.home / ".local"
    found = session.shell(command, after="command -v vorlix; man -w vorlix").stdout.split()
    expect(found == [str(local / "bin/vorlix"), str(local / "share/man/man1/vorlix.1")],
           f"{command}: then vorlix and its page are {found}")


def check_package(session, command):
    started = time.monotonic()
    session.shell(command)
    print(f"readme: {command}: {time.monotonic() - started:.0f} s")
    arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                          check=True).stdout.strip()
    deb = session.clone / f"build/package/vorlix_{version_of(session.clone)}_{arch}.deb"
    expect(deb.is_file(), f"{command}: no {deb}")
    result = subprocess.run([sys.executable, str(HERE.parent / "packaging/package_test.py"),
                             str(deb), str(session.clone)], capture_output=True, text=True,
                            timeout=900)
    expect(result.returncode == 0, f"the package's checks:\n{result.stderr}")


def as_root(session):
    """Whether apt may install here: root, and no vorlix of another origin
    installed. Without sudo, root's sudo is the command itself."""
    if os.geteuid() != 0:
        return "not root"
    status = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Abbrev}", "vorlix"],
                            capture_output=True, text=True)
    if status.stdout.startswith("ii"):
        return "a vorlix package is installed already"
    if shutil.which("sudo") is None and session.sudo_stub is None:
        session.sudo_stub = session.scratch / "bin"
        session.sudo_stub.mkdir()
        (session.sudo_stub / "sudo").write_text('#!/bin/sh\nexec "$@"\n')
        (session.sudo_stub / "sudo").chmod(0o755)
        session.env["PATH"] = f"{session.sudo_stub}:{session.env['PATH']}"
    return None


def check_apt_install(session, command):
    reason = as_root(session)
    if reason:
        print(f"readme: {command}: skipped ({reason})")
        return
    # apt asks before it installs what the package needs.
    session.package_files = []
    session.shell(command, answer="Y\n")
    listed = subprocess.run(["dpkg", "-L", "vorlix"], capture_output=True, text=True,
                            check=True).stdout.split()
    session.package_files = [p for p in listed if os.path.isfile(p)]
    expect("/usr/bin/vorlix" in session.package_files, "dpkg -L vorlix has no program")
    version = session.shell("vorlix --version", env={**session.env, "PATH": "/usr/bin"})
    expect(version.stdout == f"vorlix {version_of(session.clone)}\n",
           f"/usr/bin/vorlix --version: {version.stdout!r}")
    page = session.shell("man -w vorlix").stdout.strip()
    expect(page == "/usr/share/man/man1/vorlix.1.gz", f"man -w vorlix: {page}")
    session.window_run("/usr/bin/vorlix", seconds=60)


def check_apt_remove(session, command):
    if session.package_files is None:
        print(f"readme: {command}: skipped (nothing installed)")
        return
    session.shell(command, answer="Y\n")
    left = [p for p in session.package_files if os.path.lexists(p)]
    expect(left == [], f"{command} left {left}")
    status = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Abbrev}", "vorlix"],
                            capture_output=True, text=True).stdout
    expect(status.strip() in ("", "un"), f"{command}: dpkg still knows vorlix: {status}")
    session.package_files = None


CHECKS = {
    "git clone <repository> vorlix && cd vorlix": check_clone,
    "bash tools/run.sh": check_run,
    "cmake --install build --prefix ~/.local": check_user_install,
    "~/.local/bin/vorlix --version": check_by_path,
    'export PATH="$HOME/.local/bin:$PATH"': check_export_path,
    "bash tools/package.sh": check_package,
    "sudo apt install ./build/package/vorlix_*.deb": check_apt_install,
    "sudo apt remove vorlix": check_apt_remove,
}


def check_install_after_test_command(source, command):
    """The install after the Test section's command, on the build folder
    that .ci/run's run of it has just left in this checkout."""
    if not (source / "build/CMakeCache.txt").is_file():
        print(f"readme: {command} after bash tools/test.sh: skipped (no build folder)")
        return
    with tempfile.TemporaryDirectory(prefix="vorlix-readme-home.") as home:
        result = subprocess.run(["bash", "-c", command], cwd=source,
                                env={**os.environ, "HOME": home}, capture_output=True,
                                text=True, timeout=300)
        expect(result.returncode == 0, f"{command} after bash tools/test.sh: "
                                       f"{result.stdout[-2000:]}{result.stderr[-2000:]}")
        expect_user_tree(pathlib.Path(home) / ".local", command)
    print(f"readme: {command} after bash tools/test.sh: ok")


def main():
    source = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else HERE.parents[1]).resolve()
    sections = command_blocks((source / "README.md").read_text())
    for name in RUN_SECTIONS + ["Test"]:
        expect(sections.get(name), f"the README has no commands under '## {name}'")
    ci = (source / ".ci/run").read_text().splitlines()
    for command in sections["Test"]:
        expect(command in ci, f"the README's test command {command} is not a line of .ci/run")
        print(f"readme: {command}: .ci/run runs it")
    commands = [c for name in RUN_SECTIONS for c in sections[name]]
    unchecked = [c for c in commands if c not in CHECKS]
    expect(unchecked == [], f"README commands without a check here: {unchecked}")

    started = time.monotonic()
    session = Session(source)
    try:
        for command in commands:
            CHECKS[command](session, command)
            print(f"readme: {command}: ok")
            if CHECKS[command] is check_user_install:
                check_install_after_test_command(source, command)
    finally:
        if session.package_files is not None:
            subprocess.run(["dpkg", "--purge", "vorlix"], capture_output=True)
        session.close()
    print(f"readme: every command holds ({time.monotonic() - started:.0f} s)")


if __name__ == "__main__":
    main()
