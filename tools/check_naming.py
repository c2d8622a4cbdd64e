#!/usr/bin/env python3
"""Checks the names of the tree's C++ code against the naming convention.

    python3 tools/check_naming.py BUILD      the tree's files that BUILD compiles
    python3 tools/check_naming.py FILE...    these files alone

Runs clang-tidy with the configuration at the top of the tree (.clang-tidy,
whose one check is readability-identifier-naming; CONTRIBUTING.md says what
it holds) over each file, several at a time. With BUILD, the files are those
of BUILD's compile_commands.json that lie in the tree outside the build
folder and that the configuration's HeaderFilterRegex names (the same
expression picks the headers whose names are checked along with them); a
file that the configuration does not build is checked by the one that does.
A FILE is checked as plain C++20, with the top of the tree on the include
path.

Prints every wrong name as clang-tidy reports it, with its path from the top
of the tree, and every file that clang-tidy could not check; the exit status
is 1 when there is any, 77 (a skip) when clang-tidy is not installed.

A file found clean is not checked again while nothing it was built from has
changed: its compile command, its text and that of every header of the tree
it includes (from the build's dependency file), the configuration, this
script and clang-tidy itself. Those keys are kept in BUILD/naming_clean.json.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
CONFIG = ROOT / ".clang-tidy"
SKIP = 77
DIAGNOSTIC = re.compile(r"^(?P<path>/[^:]+):(?P<line>\d+):(?P<column>\d+): (?:warning|error): ")


def checked_paths():
    """The expression of .clang-tidy that names the files the convention holds
    for (an extended regular expression that Python reads the same way)."""
    for line in CONFIG.read_text(encoding="utf-8").splitlines():
        found = re.match(r"^HeaderFilterRegex:\s*'((?:[^']|'')*)'\s*$", line)
        if found:
            return re.compile(found.group(1).replace("''", "'"))
    raise SystemExit(f"check_naming: no HeaderFilterRegex in {CONFIG}")


def in_tree(path, build):
    """Whether path is a file of the tree: under ROOT, outside the build folder."""
    return path.is_relative_to(ROOT) and not path.is_relative_to(build)


def compiled_files(build):
    """{path: compile database entry} of BUILD's files that the convention holds for."""
    paths = checked_paths()
    database = build / "compile_commands.json"
    if not database.is_file():
        raise SystemExit(f"check_naming: no {database}: configure the build first")
    entries = {}
    for entry in json.loads(database.read_text(encoding="utf-8")):
        path = pathlib.Path(entry["directory"], entry["file"]).resolve()
        if in_tree(path, build) and paths.search("/" + str(path.relative_to(ROOT))):
            entries.setdefault(path, entry)  # a file built into two targets: once
    return entries


def dependencies(entry):
    """Every file that the entry's last compile read, from its dependency
    file; None when there is none (never built)."""
    arguments = entry.get("arguments") or shlex.split(entry["command"])
    if "-o" not in arguments:
        return None
    output = pathlib.Path(entry["directory"], arguments[arguments.index("-o") + 1])
    try:
        text = output.with_name(output.name + ".d").read_text(encoding="utf-8", errors="replace")
    except OSError:
        return None
    # "target: source header \<newline> header ...", blanks in names escaped.
    names = text.replace("\\\n", " ").split(":", 1)[-1]
    return {pathlib.Path(entry["directory"], name.replace("\\ ", " ")).resolve()
            for name in re.split(r"(?<!\\)\s+", names.strip()) if name}


def clean_key(path, entry, read, build, tool_version):
    """What the result for path depends on, as one digest; None when unknown.
    read: the files its last compile read."""
    if read is None or path not in read:
        return None
    digest = hashlib.sha256()
    for part in (tool_version.encode(), CONFIG.read_bytes(), pathlib.Path(__file__).read_bytes(),
                 json.dumps(entry, sort_keys=True).encode()):
        digest.update(part)
    for file in sorted(f for f in read if in_tree(f, build)):
        try:
            digest.update(str(file).encode() + b"\0" + file.read_bytes())
        except OSError:
            return None
    return digest.hexdigest()


def run_clang_tidy(tool, path, build):
    """clang-tidy's diagnostics for path, each a line that starts with its
    file's path from the top of the tree, and whether clang-tidy ran through."""
    command = [tool, "--quiet",
               # The compiler's own warnings are the build's business; the
               # build's -Werror must not make them errors here.
               "--extra-arg=-Wno-everything"]
    if not path.is_relative_to(ROOT):
        # A file of the tree finds the configuration by itself, and is
        # checked faster so: given one, clang-tidy 14 takes half as long
        # again over a file that includes Qt.
        command.append(f"--config-file={CONFIG}")
    if build is not None:
        command += ["-p", str(build), str(path)]
    else:
        command += [str(path), "--", "-std=c++20", f"-I{ROOT}"]
    result = subprocess.run(command, capture_output=True, text=True, cwd=ROOT)
    paths = checked_paths()
    found = []
    for line in result.stdout.splitlines():
        diagnostic = DIAGNOSTIC.match(line)
        if diagnostic:
            where = pathlib.Path(diagnostic.group("path"))
            shown = where.relative_to(ROOT) if where.is_relative_to(ROOT) else where
            # clang-tidy matches the expression against a header's whole
            # path, so a tree that lies in a folder named like one of ours
            # (/work/tests/platform/api/...) would have every header checked:
            # a header of the tree counts by its path from the top.
            if where != path and where.is_relative_to(ROOT) and not paths.search(f"/{shown}"):
                continue
            found.append(f"{shown}{line[len(diagnostic.group('path')):]}")
        elif ": warning: " in line or ": error: " in line:
            found.append(line)  # without a place: reported as clang-tidy gives it
    ran = result.returncode == 0 or bool(found)
    if not ran:
        found.append(f"{path}: clang-tidy failed: {result.stderr.strip()}")
    return found, ran


def place(fault):
    """A report's file and line, for their order."""
    found = re.match(r"^([^:]*):(\d+):", fault)
    return (found.group(1), int(found.group(2)), fault) if found else (fault, 0, fault)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("paths", nargs="+", metavar="BUILD | FILE",
                        help="a build folder, or the files to check")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1,
                        help="how many clang-tidy runs at a time (default: every processor)")
    options = parser.parse_args()

    tool = shutil.which("clang-tidy")
    if tool is None:
        print("check_naming: SKIP: clang-tidy is not installed (Debian's clang-tidy package)")
        return SKIP
    tool_version = subprocess.run([tool, "--version"], capture_output=True, text=True).stdout

    given = [pathlib.Path(p).resolve() for p in options.paths]
    cache = None
    if len(given) == 1 and given[0].is_dir():
        build = given[0]
        entries = compiled_files(build)
        cache = build / "naming_clean.json"
    else:
        build = None
        entries = {path: None for path in given}

    clean = {}
    if cache is not None:
        try:
            clean = json.loads(cache.read_text(encoding="utf-8"))
        except (OSError, ValueError):
            clean = {}
    keys = {}
    cost = {}
    work = []
    for path, entry in entries.items():
        read = dependencies(entry) if entry is not None else None
        keys[path] = clean_key(path, entry, read, build, tool_version)
        cost[path] = len(read or ())
        if keys[path] is None or clean.get(str(path)) != keys[path]:
            work.append(path)
    # The files that read the most headers first, so that the slow ones
    # (Qt's headers) do not come last.
    work.sort(key=lambda path: -cost[path])

    started = time.monotonic()
    faults = []
    with concurrent.futures.ThreadPoolExecutor(max(1, options.jobs)) as pool:
        runs = {pool.submit(run_clang_tidy, tool, path, build): path for path in work}
        for run in concurrent.futures.as_completed(runs):
            path = runs[run]
            found, ran = run.result()
            faults += found
            if not found and ran and keys[path] is not None:
                clean[str(path)] = keys[path]
            else:
                clean.pop(str(path), None)
    if cache is not None:
        cache.write_text(json.dumps(clean, indent=0, sort_keys=True), encoding="utf-8")

    # A header's wrong name is reported by every file that includes it: once.
    for fault in sorted(set(faults), key=place):
        print(fault)
    unchanged = len(entries) - len(work)
    print(f"check_naming: {len(work)} files checked in {time.monotonic() - started:.1f} s"
          + (f", {unchanged} unchanged since they were found clean" if unchanged else ""),
          file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
