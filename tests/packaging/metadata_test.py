#!/usr/bin/env python3
"""What software centres and desktops read: the AppStream description and
the desktop entry pass their validators, and a release's version is the
same wherever it is written (the build's, the package changelog's top
entry, the AppStream data's newest release, the manual page's header), its
date in the changelog and the AppStream data alike.

    metadata_test.py SOURCE_ROOT VERSION
"""

import email.utils
import pathlib
import re
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree

ROOT = None
VERSION = None
APPSTREAM_ID = "org.example.vorlix"


def validate(command):
    """Runs a validator; its report when it fails or says anything."""
    result = subprocess.run(command, capture_output=True, text=True, timeout=120)
    report = (result.stdout + result.stderr).strip()
    return result.returncode, report


def validate_metainfo(path):
    # --no-net: the screenshot's address is not fetched.
    return validate(["appstreamcli", "validate", "--no-net", "--pedantic", "--no-color",
                     str(path)])


def validate_desktop_entry(path):
    return validate(["desktop-file-validate", str(path)])


def versions(root):
    """Where a release's version and date are written."""
    metainfo = ElementTree.parse(root / "packaging" / f"{APPSTREAM_ID}.metainfo.xml")
    newest = metainfo.getroot().find("releases/release")
    changelog = (root / "packaging" / "changelog").read_text()
    top = re.match(r"vorlix \(([^)]+)\) ", changelog)
    # The top entry's trailer line: " -- NAME <MAIL>  Fri, 25 Dec 2026 ...".
    signed = re.search(r"^ -- .*>  (.*)$", changelog, re.M)
    manual = re.search(r'^\.TH VORLIX 1 "[^"]*" "VORLIX ([^"]+)"',
                       (root / "data" / "vorlix.1").read_text(), re.M)
    return {"changelog": top and top.group(1), "metainfo": newest.get("version"),
            "manual page": manual and manual.group(1)}, (
        newest.get("date"), signed and email.utils.parsedate_to_datetime(signed.group(1)))


class Metadata(unittest.TestCase):
    def test_validators_pass(self):
        for name, validator, path in [
                ("AppStream", validate_metainfo,
                 ROOT / "packaging" / f"{APPSTREAM_ID}.metainfo.xml"),
                ("desktop entry", validate_desktop_entry, ROOT / "data" / "vorlix.desktop")]:
            with self.subTest(name):
                status, report = validator(path)
                self.assertEqual(status, 0, report)
                # appstreamcli's success line alone; desktop-file-validate
                # says nothing.
                self.assertIn(report, ["", "\u2714 Validation was successful."])

    def test_one_version_everywhere(self):
        found, (metainfo_date, changelog_date) = versions(ROOT)
        for where, version in found.items():
            with self.subTest(where):
                self.assertEqual(version, VERSION)
        with self.subTest("the release's date"):
            self.assertIsNotNone(changelog_date, "the changelog's top entry has no date")
            self.assertEqual(metainfo_date, changelog_date.date().isoformat())


if __name__ == "__main__":
    ROOT, VERSION = pathlib.Path(sys.argv.pop(1)).resolve(), sys.argv.pop(1)
    unittest.main()
