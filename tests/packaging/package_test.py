#!/usr/bin/env python3
"""The Debian package that tools/package.sh makes: its name, control
fields and Depends, its exact file list (the desktop package or, from a
build without the desktop, vorlix-nox), the copyright file against LICENSE,
lintian, the validators on the files it installs, its completion, and its
program finding the desktop module where the package puts it.

    package_test.py PACKAGE.deb SOURCE_ROOT
"""

import gzip
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import completion_test  # noqa: E402
import metadata_test  # noqa: E402

PACKAGE = None
ROOT = None
MAINTAINER = "VORLIX developers <vorlix@example.org>"


def multiarch():
    return subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], check=True,
                          capture_output=True, text=True).stdout.strip()


def expected_files(name):
    doc = f"usr/share/doc/{name}"
    terminal = {"usr/bin/vorlix", "usr/share/man/man1/vorlix.1.gz",
                "usr/share/bash-completion/completions/vorlix",
                f"{doc}/copyright", f"{doc}/changelog.gz"}
    if name == "vorlix-nox":
        return terminal
    return terminal | {
        f"usr/lib/{multiarch()}/vorlix/vorlix-desktop.so",
        "usr/share/applications/vorlix.desktop",
        "usr/share/icons/hicolor/32x32/apps/vorlix.png",
        "usr/share/icons/hicolor/48x48/apps/vorlix.png",
        f"usr/share/metainfo/{metadata_test.APPSTREAM_ID}.metainfo.xml",
    }


# The libraries each program and module links, as packages.
DEPENDS = {
    "vorlix": {"libc6", "libgcc-s1", "libstdc++6", "libqt6core6", "libqt6gui6",
               "libqt6widgets6", "libxcb1"},
    "vorlix-nox": {"libc6", "libgcc-s1", "libstdc++6"},
}


def control_fields(deb):
    text = subprocess.run(["dpkg-deb", "-f", str(deb)], check=True, capture_output=True,
                          text=True).stdout
    fields, name = {}, None
    for line in text.splitlines():
        if line.startswith(" ") and name:
            fields[name] += "\n" + line
        else:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields


def files_of(tar):
    """The files (not the folders) of a tar archive, sorted."""
    names = subprocess.run(["tar", "-t"], input=tar, check=True,
                           capture_output=True).stdout.decode().split()
    return sorted(n.removeprefix("./") for n in names if not n.endswith("/"))


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.tree = pathlib.Path(cls.scratch.name) / "tree"
        subprocess.run(["dpkg-deb", "-x", str(PACKAGE), str(cls.tree)], check=True)
        cls.fields = control_fields(PACKAGE)
        cls.name = cls.fields["Package"]

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_control(self):
        fields = self.fields
        self.assertIn(self.name, DEPENDS)
        self.assertEqual(PACKAGE.name,
                         f"{self.name}_{fields['Version']}_{fields['Architecture']}.deb")
        self.assertEqual(fields["Maintainer"], MAINTAINER)
        self.assertEqual((fields["Section"], fields["Priority"]), ("utils", "optional"))
        summary, _, extended = fields["Description"].partition("\n")
        self.assertIn("RFC 2289", summary)
        self.assertIn("MD4, MD5 or SHA-1", extended)
        depends = {d.split()[0] for d in fields["Depends"].split(", ")}
        self.assertEqual(depends, DEPENDS[self.name])
        # The version is the release the changelog's top entry names.
        changelog = gzip.decompress(
            (self.tree / f"usr/share/doc/{self.name}/changelog.gz").read_bytes()).decode()
        self.assertTrue(changelog.startswith(f"vorlix ({fields['Version']}) "), changelog)

    def test_files(self):
        listed = subprocess.run(["dpkg-deb", "--fsys-tarfile", str(PACKAGE)], check=True,
                                capture_output=True).stdout
        self.assertEqual(files_of(listed), sorted(expected_files(self.name)))
        # Installs and removes nothing but its files: no maintainer scripts.
        control = subprocess.run(["dpkg-deb", "--ctrl-tarfile", str(PACKAGE)], check=True,
                                 capture_output=True).stdout
        self.assertEqual(files_of(control), ["control", "md5sums"])

    def test_copyright(self):
        text = (self.tree / f"usr/share/doc/{self.name}/copyright").read_text()
        self.assertTrue(text.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        stanza = text[text.index("\nFiles: *\n") + 1:]
        header, _, body = stanza.partition("License: MIT\n")
        self.assertEqual(header, "Files: *\nCopyright: 2026 the VORLIX developers\n")
        licence = (ROOT / "LICENSE").read_text()
        after_copyright = licence[licence.index("\n\n", licence.index("Copyright (c)")):]
        self.assertEqual([line.strip() for line in body.splitlines()],
                         [line.strip() or "." for line in after_copyright.strip().splitlines()])

    def test_lintian(self):
        result = subprocess.run(["lintian", "--no-tag-display-limit", str(PACKAGE)],
                                capture_output=True, text=True, timeout=600)
        complaints = [line for line in result.stdout.splitlines()
                      if re.match(r"[EW]: ", line)]
        self.assertEqual(complaints, [], result.stdout + result.stderr)

    def test_installed_files(self):
        manual = self.tree / "usr/share/man/man1/vorlix.1.gz"
        warnings = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", str(manual)],
                                  capture_output=True, text=True,
                                  env={**os.environ, "MANWIDTH": "80"}).stderr
        self.assertEqual(warnings, "")
        completion = self.tree / "usr/share/bash-completion/completions/vorlix"
        program = str(self.tree / "usr/bin/vorlix")
        self.assertEqual(completion_test.complete(completion, "vorlix --hel"), ["--help"])
        for option in completion_test.help_options(program):
            with self.subTest(option):
                offered = completion_test.complete(completion, "vorlix " + option)
                self.assertTrue(option in offered or option + "=" in offered, offered)
        if self.name == "vorlix-nox":
            return
        for name, (status, report) in [
                ("AppStream", metadata_test.validate_metainfo(
                    self.tree / f"usr/share/metainfo/{metadata_test.APPSTREAM_ID}"
                    ".metainfo.xml")),
                ("desktop entry", metadata_test.validate_desktop_entry(
                    self.tree / "usr/share/applications/vorlix.desktop"))]:
            with self.subTest(name):
                self.assertEqual(status, 0, report)

    def test_program_finds_its_module(self):
        if self.name == "vorlix-nox":
            self.skipTest("vorlix-nox has no desktop module")
        # Without a display the module, once loaded, says so; a module not
        # found where the package puts it would be named instead.
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env["XDG_RUNTIME_DIR"] = self.scratch.name
        result = subprocess.run([str(self.tree / "usr/bin/vorlix")], env=env,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertTrue(result.stderr.startswith("vorlix: cannot open the display\n"),
                        result.stderr)


if __name__ == "__main__":
    PACKAGE = pathlib.Path(sys.argv.pop(1)).resolve()
    ROOT = pathlib.Path(sys.argv.pop(1)).resolve()
    unittest.main()
