#!/usr/bin/env python3
"""Checks that the program's folders include only what their layer allows.

    python3 tools/check_layers.py [ROOT]

Reads every #include of the C++ files under the program's folders of ROOT
(the top of the tree by default) and prints one line for each include that
its folder's row below does not allow, naming the file, the line and the
header; the exit status is 1 when there is any. Project headers are
included by their path from the top of the tree ("digest/md5.h"); angle
brackets name system headers, of which only the Qt backend may take Qt's.
"""

import pathlib
import re
import sys

# folder: the folders whose headers it may include besides its own.
LAYERS = {
    "base": [],
    "platform/api": [],
    "platform/profile": ["platform/api", "base"],
    "platform/window": ["platform/api", "base"],
    "platform/backends/headless": ["platform/window", "platform/api", "base"],
    "platform/backends/qt": ["platform/window", "platform/api", "base"],
    "platform/backends/none": ["platform/window", "platform/api", "base"],
    "digest": ["base"],
    "settings": ["platform/api", "base", "globals"],
    "globals": ["platform/api", "base", "settings"],
    "engine": ["digest", "settings", "globals", "base"],
    "resources": ["platform/api"],
    "app": ["base", "digest", "engine", "settings", "globals", "resources", "platform/api",
            "platform/profile"],
}
# The command line may include what the shell may; the shell's main chooses
# between the two.
LAYERS["cli"] = list(LAYERS["app"])
LAYERS["app"].append("cli")

# Folders whose files may include Qt's headers.
QT_FOLDERS = {"platform/backends/qt"}

# Headers that only the files of their own folder include: the state of
# the window-system core, which backends never see (they get what they
# need through backend.h), its shared memory blocks, and the profile
# facility's file format and system calls (the program has pmshapi.h).
PRIVATE_HEADERS = {
    "platform/window/window_state.h": "platform/window",
    "platform/window/shared_memory.h": "platform/window",
    "platform/profile/profile_format.h": "platform/profile",
    "platform/profile/system_calls.h": "platform/profile",
}

# A testing header NAME_testing.h declares seams for tests. In the
# program's folders only the files beside it that define them (NAME.cpp,
# NAME_testing.cpp) include it, and the folders of the tests' own drivers.
TESTING_SUFFIX = "_testing.h"
TEST_DRIVERS = {"platform/backends/headless"}

SOURCE_SUFFIXES = {".cpp", ".h", ".xpm"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^Qt[A-Za-z]*/|^Q[A-Z]")


def folder_of(path):
    """The longest folder of LAYERS that holds path, or None."""
    best = None
    for folder in LAYERS:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def check_file(root, path):
    folder = folder_of(path)
    allowed = {folder, *LAYERS[folder]}
    faults = []
    text = (root / path).read_text(encoding="utf-8", errors="replace")
    for number, line in enumerate(text.splitlines(), start=1):
        match = INCLUDE.match(line)
        if not match:
            continue
        bracket, header = match.groups()
        where = f"{path}:{number}: includes {bracket}{header}{'>' if bracket == '<' else bracket}"
        if bracket == "<":
            if QT_HEADER.match(header) and folder not in QT_FOLDERS:
                faults.append(f"{where}: Qt only in {', '.join(sorted(QT_FOLDERS))}")
            continue
        if not (root / header).is_file():
            faults.append(f"{where}: not a file named from the top of the tree")
            continue
        target = folder_of(header)
        if target not in allowed:
            faults.append(f"{where}: {folder}/ may include only "
                          f"{', '.join(f + '/' for f in [folder, *LAYERS[folder]])}")
        elif header in PRIVATE_HEADERS and folder != PRIVATE_HEADERS[header]:
            faults.append(f"{where}: private to {PRIVATE_HEADERS[header]}/")
        elif header.endswith(TESTING_SUFFIX) and not may_include_testing(path, header):
            stem = header[:-len(TESTING_SUFFIX)]
            faults.append(f"{where}: a testing header, for tests and {stem}.cpp")
    return faults


def may_include_testing(path, header):
    """Whether path may include the testing header: it defines what the
    header declares, or it is one of the tests' drivers."""
    stem = header[:-len(TESTING_SUFFIX)]
    own = path.rsplit(".", 1)[0]
    return own in (stem, stem + "_testing") or folder_of(path) in TEST_DRIVERS


def check_tree(root):
    """The number of files checked and the faults found, in file order."""
    # A private header that moved would leave its rule guarding nothing.
    faults = [f"{header}: a private header that is not there"
              for header in sorted(PRIVATE_HEADERS) if not (root / header).is_file()]
    files = 0
    tops = sorted({folder.split("/")[0] for folder in LAYERS})
    for top in tops:
        for path in sorted((root / top).rglob("*")):
            relative = path.relative_to(root).as_posix()
            if path.suffix in SOURCE_SUFFIXES and path.is_file() and folder_of(relative):
                files += 1
                faults.extend(check_file(root, relative))
    return files, faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    files, faults = check_tree(root)
    for fault in faults:
        print(fault)
    if files == 0:
        print(f"{root}: no source files of the program's folders")
        return 1
    print(f"check_layers: {files} files, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
