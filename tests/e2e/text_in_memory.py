#!/usr/bin/env python3
"""Where a whole text lies in the memory of a running process.

    text_in_memory.py PID TEXT

Reads every readable mapping of the process as scan_memory.py does and
lists each place that holds TEXT whole, in UTF-8 or in UTF-16
(little-endian), and whether that place is one of the program's secret
pages (locked, left out of core files). For a text of words, which
scan_memory.py's runs of four characters would find in any dictionary.

Exit status: 0 when the text lies in secret pages alone (or nowhere), 1
when it lies anywhere else, 2 when the memory cannot be read.
"""

import sys

import scan_memory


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
            if name in ("[vvar]", "[vsyscall]", "[vvar_vclock]") or end - start >= scan_memory.SHADOW:
                continue
            try:
                memory.seek(start)
                data = memory.read(end - start)
            except OSError:
                continue
            for form, needle in forms.items():
                at = data.find(needle)
                while at >= 0:
                    where = name or ("a secret page" if secret_page else "anonymous memory")
                    print("text_in_memory: %s at 0x%x in %s" % (form, start + at, where))
                    outside += 0 if secret_page else 1
                    at = data.find(needle, at + 1)
    print("text_in_memory: %d outside the secret pages" % outside)
    return 1 if outside else 0


if __name__ == "__main__":
    sys.exit(main())
