"""Runs brindleway-headless and talks its JSON-lines protocol, for the native black-box tests."""

import json
import os
import queue
import subprocess
import tempfile
import threading
import time

EXE = os.environ.get("BW_HEADLESS", "build/brindleway-headless")


class Driver:
    def __init__(self, *args, env=None, home=None):
        self.home = home or tempfile.mkdtemp(prefix="bw-blackbox-")
        full_env = dict(os.environ)
        full_env.update({
            # The program also looks for the client in the default Wine prefix under HOME: the
            # test's own, so a lockfile in the user's ~/.wine is never found.
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"),
        })
        os.makedirs(full_env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        full_env.update(env or {})
        self.proc = subprocess.Popen([EXE, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, env=full_env)
        self.lines = queue.Queue()
        self.seen = []
        self._next_id = 0
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            try:
                self.lines.put(json.loads(line))
            except json.JSONDecodeError:
                self.lines.put({"unparsed": line})
        self.lines.put(None)

    def send(self, message):
        self.proc.stdin.write(json.dumps(message) + "\n")
        self.proc.stdin.flush()

    def wait_for(self, predicate, timeout=5.0):
        """Returns the first output line (seen before or arriving) that matches."""
        for line in self.seen:
            if predicate(line):
                return line
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"no matching line within {timeout}s; seen: {self.seen[-20:]}")
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise AssertionError(f"the program ended; seen: {self.seen[-20:]}")
            self.seen.append(line)
            if predicate(line):
                return line

    def call(self, cmd, args=None, window="main", timeout=5.0, **extra):
        self._next_id += 1
        call = {"id": self._next_id, "window": window, "cmd": cmd, **extra}
        if args is not None:
            call["args"] = args
        self.send({"call": call})
        wanted = self._next_id
        return self.wait_for(lambda l: l.get("answer", {}).get("id") == wanted, timeout)["answer"]

    def window_op(self, label, op, timeout=5.0):
        return self.wait_for(lambda l: l.get("window", {}).get("label") == label
                             and l["window"].get("op") == op, timeout)

    def exit_code(self, timeout=5.0):
        return self.wait_for(lambda l: "exit" in l, timeout)["exit"]["code"]

    def close(self):
        if self.proc.poll() is None:
            try:
                self.send({"quit": True})
                self.proc.wait(timeout=5)
            except (BrokenPipeError, subprocess.TimeoutExpired):
                self.proc.kill()
        self.proc.wait()
        for stream in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            try:
                stream.close()
            except OSError:
                pass
