#!/usr/bin/env python3
"""Where a whole text lies in the memory of a running process.

    text_in_memory.py PID TEXT

Reads every readable mapping of the process as scan_memory.py does (its
pages that hold data) and lists each place that holds TEXT whole, in UTF-8 or in UTF-16
(little-endian), and whether that place is one of the program's secret
pages (locked, left out of core files). For a text of words, which
scan_memory.py's runs of four characters would find in any dictionary.

Exit status: 0 when the text lies in secret pages alone (or nowhere), 1
when it lies anywhere else, 2 when the memory cannot be read.
"""

import resource
import struct
import sys

import scan_memory

OVERLAP = 4096  # longer than any text looked for


def pages_in_use(pid, start, end):
    """The runs of pages from start to end that hold data (in memory or
    in swap), from /proc/PID/pagemap: a sanitizer reserves gigabytes that
    are never touched, and reading them would take minutes. Without the
    page map (no right to it), the whole range."""
    page = resource.getpagesize()
    try:
        pagemap = open("/proc/%d/pagemap" % pid, "rb", buffering=0)
    except OSError:
        yield start, end
        return
    with pagemap:
        run = None
        at = start
        while at < end:
            count = min(1 << 16, (end - at) // page)
            pagemap.seek(at // page * 8)
            entries = pagemap.read(count * 8)
            if len(entries) < count * 8:
                break
            for i, (entry,) in enumerate(struct.iter_unpack("<Q", entries)):
                address = at + i * page
                if entry & (3 << 62):  # present, or swapped
                    run = run or address
                elif run is not None:
                    yield run, address
                    run = None
            at += count * page
        if run is not None:
            yield run, at


def main():
    pid, text = int(sys.argv[1]), sys.argv[2]
    forms = {"UTF-8": text.encode("utf-8"), "UTF-16": text.encode("utf-16-le")}
    try:
        memory = open("/proc/%d/mem" % pid, "rb", buffering=0)
    except OSError as error:
        print("text_in_memory: cannot read the memory of process %d: %s" % (pid, error.strerror))
        return 2
    outside = 0
    with memory:
        for start, end, name, secret_page in scan_memory.mappings(pid):
            if name in scan_memory.KERNEL_PAGES or end - start >= scan_memory.SHADOW:
                continue
            where = name or ("a secret page" if secret_page else "anonymous memory")
            for run_start, run_end in pages_in_use(pid, start, end):
                for at, data, limit in scan_memory.blocks(memory, run_start, run_end, OVERLAP):
                    for form, needle in forms.items():
                        found = data.find(needle)
                        while found >= 0:
                            if found < limit:
                                print("text_in_memory: %s at 0x%x in %s" % (form, at + found, where))
                                outside += 0 if secret_page else 1
                            found = data.find(needle, found + 1)
    print("text_in_memory: %d outside the secret pages" % outside)
    return 1 if outside else 0


if __name__ == "__main__":
    sys.exit(main())
