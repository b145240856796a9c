"""Waiting on a child: its JSON lines from a queue that a reader thread fills, and how long its
start may take."""

import json
import queue
import time

# How long a program's start may take on a loaded 2-core machine (X, GTK, a web process of its
# own, the pages): the limit of a wait for the start, or for each step of it that reports.
STARTING = 120.0

# What a reader puts in the queue once the child's output has ended.
ENDED = None


def read_json_lines(stream, lines):
    """Puts each JSON line of the stream in the queue, then ENDED (run on a reader thread)."""
    try:
        for line in stream:
            try:
                lines.put(json.loads(line))
            except json.JSONDecodeError:
                lines.put({"unparsed": line.rstrip("\n")})
    except ValueError:  # the stream was closed under the reader
        pass
    lines.put(ENDED)


def next_matching(lines, matches, what, limit=60.0):
    """The next line in the queue that matches; the lines before it are dropped. Fails the test
    with `what` and the last lines it dropped when none comes within `limit` seconds, and at
    once when the child's output ends first."""
    deadline = time.monotonic() + limit
    dropped = []
    while True:
        try:
            line = lines.get(timeout=max(0.0, deadline - time.monotonic()))
        except queue.Empty:
            raise AssertionError(f"gave up waiting for {what} after {limit:g} s; the lines "
                                 f"before: {dropped[-10:]}") from None
        if line is ENDED:
            lines.put(ENDED)  # a later wait ends at once too
            raise AssertionError(f"the output ended while waiting for {what}; the lines before: "
                                 f"{dropped[-10:]}")
        if matches(line):
            return line
        dropped.append(line)
