"""What a program writes to a pseudo-terminal, read from its master end by
the tests that answer the program's prompts there."""

import os
import select
import time


def read_until(master, text, seconds):
    """What the master end gives until text (bytes) has come, the
    terminal's last writer has gone, or seconds have passed."""
    seen = b""
    deadline = time.monotonic() + seconds
    while text not in seen:
        left = deadline - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select([master], [], [], left)
        if ready:
            try:
                chunk = os.read(master, 1024)
            except OSError:  # the terminal's last writer went
                break
            if not chunk:
                break
            seen += chunk
    return seen
