"""Shared pieces of the end-to-end tests against the simulated League: the fakes, and the channel
through which the probe pages report events and fetch instructions (routes on the fake statistics
host, which the pages' policy admits)."""

import json
import os
import sys
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "tools", "fake_league"))

import fake_league  # noqa: E402
import snapshots  # noqa: E402
from lines import STARTING  # noqa: E402

LABELS = ("main", "overlay", "lanes", "minimap", "hud", "scout")
GAME_TITLE = "League of Legends (TM) Client"


class ProbeChannel:
    """What the probe pages reported, and the instructions waiting for each page."""

    def __init__(self):
        self.reports = []
        self.pending = {label: [] for label in LABELS}
        self.cond = threading.Condition()
        self.next_id = 0
        # How long a page's poll waits for an instruction; benchmarks raise it to quiet the pages.
        self.park_seconds = 1.0
        self.program = None

    def route(self, method, raw_path, body):
        parts = urllib.parse.urlsplit(raw_path)
        if parts.path == "/probe/report" and method == "POST":
            value = json.loads(body) if isinstance(body, bytes) else body
            with self.cond:
                self.reports.append(dict(value, received=time.monotonic()))
                self.cond.notify_all()
            return 204, None, "application/json"
        if parts.path == "/probe/next" and method == "GET":
            label = urllib.parse.parse_qs(parts.query).get("label", [""])[0]
            with self.cond:
                # A long poll: the page waits up to a second for its next instruction.
                self.cond.wait_for(lambda: self.pending.get(label), timeout=self.park_seconds)
                queue = self.pending.get(label)
                if queue:
                    return 200, queue.pop(0), "application/json"
            return 204, None, "application/json"
        return None

    def wait(self, predicate, what, limit=60.0):
        """The first report that matches, waiting for it if needed; a failure at once when the
        program the pages run in (`self.program`, once set) has ended."""
        deadline = time.monotonic() + limit
        with self.cond:
            while True:
                for report in self.reports:
                    if predicate(report):
                        return report
                if self.program is not None and self.program.poll() is not None:
                    raise AssertionError(f"the program ended (exit code "
                                         f"{self.program.returncode}) while waiting for {what}; "
                                         f"last: {self.reports[-5:]}")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"gave up waiting for {what} after {limit:g} s; last: "
                                         f"{self.reports[-5:]}")
                self.cond.wait(min(left, 0.5))

    def pages_ready(self, program, limit=STARTING):
        """Watches the program the pages run in, and waits for each page's first report: the
        program's start, with a limit for a loaded machine."""
        self.program = program
        for label in LABELS:
            self.wait(lambda r, l=label: r["label"] == l and r.get("ready"),
                      f"{label}'s probe page", limit)

    def call(self, cmd, args=None, label="main", limit=60.0):
        """Has a page invoke a command; returns its report ({"ok", "value"} or {"ok", "error"})."""
        with self.cond:
            self.next_id += 1
            wanted = self.next_id
            self.pending[label].append({"id": wanted, "cmd": cmd, "args": args or {}})
            self.cond.notify_all()
        return self.wait(lambda r: r.get("id") == wanted, f"the answer to {cmd}", limit)

    def events(self, name, label=None):
        with self.cond:
            return [r for r in self.reports
                    if r.get("event") == name and (label is None or r["label"] == label)]


# The files of one load of Riot's static data: the versions list, then the data files.
STATIC_DATA_FILES = ("/api/versions.json",) + tuple(
    f"/data/en_US/{name}" for name in
    ("item.json", "champion.json", "runesReforged.json", "summoner.json"))


def static_data_asks(cdn):
    """How many times the simulated CDN was asked for each file of the static data."""
    return {name: sum(1 for r in cdn.requests if r.path.endswith(name))
            for name in STATIC_DATA_FILES}


def overlay_config(**changes):
    value = {"inGame": True, "itemsMode": "tab", "lanes": False, "scout": False, "early": False,
             "lanesPreview": False, "minimap": False, "minimapLeft": False, "hud": False,
             "overlayPreview": False}
    value.update(changes)
    return value
