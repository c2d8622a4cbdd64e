#!/usr/bin/env python3
"""Looks for a secret in the memory of a running process.

    scan_memory.py PID MARKER

Reads every readable mapping of the process (/proc/PID/smaps and
/proc/PID/mem) and looks for any run of four consecutive characters of
MARKER, or of MARKER reversed (the order in which deletions are kept): in
UTF-8, in UTF-8 with bit 7 cleared (the text the digests work on), in
UTF-16 and in UTF-32 (little-endian); side by side, and spread at a fixed
stride of 8 or 16 bytes, one character at the start of each record, as an
undo history keeps them. Mappings larger than 1 TiB are a sanitizer's
shadow of the memory, not memory of the program, and are passed over.

Exit status: 0 when nothing was found, 1 when something was (each find is
listed), 2 when the memory cannot be read (the message says why).
"""

import re
import sys

RUN = 4
STRIDES = (8, 16)
SHADOW = 1 << 40
# Mappings that the kernel puts in every process, none of the program.
KERNEL_PAGES = ("[vvar]", "[vsyscall]", "[vvar_vclock]")
CHUNK = 64 << 20


def forms(marker):
    """Each form of the marker: its name and its characters as bytes."""
    utf8 = [c.encode("utf-8") for c in marker]
    return [
        ("UTF-8", utf8),
        ("UTF-8, bit 7 cleared", [bytes(b & 0x7F for b in c) for c in utf8]),
        ("UTF-16", [c.encode("utf-16-le") for c in marker]),
        ("UTF-32", [c.encode("utf-32-le") for c in marker]),
    ]


def runs(characters):
    """Every run of RUN characters, forwards and backwards."""
    for sequence in (characters, characters[::-1]):
        for start in range(len(sequence) - RUN + 1):
            yield sequence[start : start + RUN]


def places(data, unit):
    """Every offset of unit in data (no character of a marker overlaps itself)."""
    return [match.start() for match in re.finditer(re.escape(unit), data)]


def scan(data, marker):
    """The finds in one block of memory: (offset, form, layout)."""
    finds = []
    for name, characters in forms(marker):
        starts = {unit: places(data, unit) for unit in set(characters)}
        for run in runs(characters):
            joined = b"".join(run)
            widest = max(len(unit) for unit in run)
            for at in starts[run[0]]:
                if data.startswith(joined, at):
                    finds.append((at, name, "side by side"))
                for stride in STRIDES:
                    if stride >= widest and all(
                        data.startswith(run[k], at + k * stride) for k in range(1, RUN)
                    ):
                        finds.append((at, name, "one per %d-byte record" % stride))
    return finds


def mappings(pid):
    """The readable mappings: start, end, name, and whether they are left
    out of core files (the program's secret pages)."""
    current = None
    with open("/proc/%d/smaps" % pid) as smaps:
        for line in smaps:
            header = re.match(r"^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)$", line)
            if header:
                if current:
                    yield current
                start, end = int(header.group(1), 16), int(header.group(2), 16)
                readable = header.group(3)[0] == "r"
                name = header.group(4).strip()
                current = [start, end, name, False] if readable else None
            elif current and line.startswith("VmFlags:"):
                current[3] = " dd" in " " + line.split(":", 1)[1]
    if current:
        yield current


def blocks(memory, start, end, overlap):
    """The memory from start to end in pieces of CHUNK bytes, each with
    overlap bytes of the next, so that a find across the seam lies whole
    in one: (address, data, limit), where a find at an offset from limit
    on lies in the next piece too and counts there. Ends at a page that
    cannot be read (a guard page, or a mapping that went away)."""
    at = start
    while at < end:
        size = min(CHUNK + overlap, end - at)
        try:
            memory.seek(at)
            data = memory.read(size)
        except OSError:
            return
        yield at, data, CHUNK if at + size < end else size
        at += CHUNK


def main():
    pid = int(sys.argv[1])
    marker = sys.argv[2]
    try:
        memory = open("/proc/%d/mem" % pid, "rb", buffering=0)
    except OSError as error:
        print("scan_memory: cannot read the memory of process %d: %s" % (pid, error.strerror))
        return 2
    faults = scanned = 0
    overlap = RUN * max(STRIDES) * 2
    with memory:
        for start, end, name, secret_page in mappings(pid):
            if name in KERNEL_PAGES:
                continue
            if end - start >= SHADOW:
                print("scan_memory: %d GiB at 0x%x passed over: a sanitizer's shadow memory"
                      % ((end - start) >> 30, start))
                continue
            where = name or ("a secret page" if secret_page else "anonymous memory")
            shown = {}
            for at, data, limit in blocks(memory, start, end, overlap):
                scanned += len(data)
                for offset, form, layout in sorted(scan(data, marker)):
                    if offset >= limit:
                        continue  # the next chunk has it
                    address = at + offset
                    # Runs of one copy lie close together: one line per copy.
                    if address - shown.get((form, layout), -1 << 62) < 64:
                        continue
                    shown[(form, layout)] = address
                    faults += 1
                    print("scan_memory: %s, %s, at 0x%x in %s" % (form, layout, address, where))
    print("scan_memory: %d MiB read, %d finds" % (scanned >> 20, faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
