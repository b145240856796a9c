"""Reading a child's JSON lines from a queue that a reader thread fills."""

import queue
import time


def next_matching(lines, matches, what, limit=60.0):
    """The next line in the queue that matches; the lines before it are dropped. Fails the test
    with `what` when none comes within `limit` seconds."""
    deadline = time.monotonic() + limit
    while True:
        try:
            line = lines.get(timeout=max(0.0, deadline - time.monotonic()))
        except queue.Empty:
            raise AssertionError(f"gave up waiting for {what}") from None
        if matches(line):
            return line
