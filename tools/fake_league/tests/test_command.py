"""fake_league.py as a person runs it: it lists its scenarios, plays one step a line in step
mode, takes the ports it is given, and stops everything it started on a taken port, SIGTERM or
Ctrl+C."""

import base64
import json
import os
import re
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time
import unittest
import urllib.request

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, HERE)

import fake_league  # noqa: E402

SCRIPT = os.path.join(HERE, "fake_league.py")


def league_processes():
    """The pids of running processes named LeagueClientUx.exe."""
    found = set()
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.path.basename(os.readlink(f"/proc/{entry}/exe")) == "LeagueClientUx.exe":
                    found.add(int(entry))
            except OSError:
                pass
    return found


def wait_for(predicate, what, limit=30.0):
    deadline = time.monotonic() + limit
    while not predicate():
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up waiting for {what}")
        time.sleep(0.05)


def client_phase(install):
    """The gameflow phase the running fake client answers, through its lockfile."""
    with open(os.path.join(install, "lockfile"), encoding="utf-8") as f:
        _, _, port, password, _ = f.read().split(":")
    request = urllib.request.Request(
        f"https://127.0.0.1:{port}/lol-gameflow/v1/gameflow-phase",
        headers={"Authorization": "Basic " + base64.b64encode(f"riot:{password}".encode()).decode()})
    context = ssl.create_default_context()
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    with urllib.request.urlopen(request, context=context, timeout=10) as reply:
        return json.load(reply)


class Command(unittest.TestCase):
    def start(self, *args, stdin=subprocess.DEVNULL):
        process = subprocess.Popen([sys.executable, SCRIPT, *args], stdin=stdin,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if process.stdin:
            self.addCleanup(process.stdin.close)
        self.addCleanup(process.stderr.close)
        self.addCleanup(process.stdout.close)
        self.addCleanup(lambda: process.poll() is None and (process.kill(), process.wait()))
        return process

    def free_ports(self):
        return ["--live-port", str(fake_league.free_port()), "--stats-port",
                str(fake_league.free_port()), "--cdn-port", str(fake_league.free_port())]

    def test_list_names_every_scenario(self):
        out = subprocess.run([sys.executable, SCRIPT, "--list"], capture_output=True, text=True,
                             timeout=60, check=True).stdout
        names = [line.split()[0] for line in out.splitlines()]
        self.assertEqual(names, fake_league.scenario_names())
        self.assertIn("Swiftplay", out)

    def test_an_unknown_scenario_names_the_known_ones(self):
        result = subprocess.run([sys.executable, SCRIPT, "no-such-game"], capture_output=True,
                                text=True, timeout=60)
        self.assertEqual(result.returncode, 2)
        self.assertIn("ranked-game", result.stderr)

    def test_a_taken_port_stops_everything(self):
        before = league_processes()
        ports = self.free_ports()
        cases = [("statistics service", "8787", ["--stats-port", "8787"]),
                 ("live game", ports[1], ["--live-port", ports[1]]),
                 ("CDN", ports[5], ["--cdn-port", ports[5]]),
                 ("League client", ports[3], ["--client-port", ports[3]])]
        for what, port, override in cases:
            with self.subTest(what=what):
                taken = socket.socket()
                self.addCleanup(taken.close)
                taken.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                taken.bind(("127.0.0.1", int(port)))
                taken.listen()
                process = self.start(*self.free_ports(), *override)
                _, err = process.communicate(timeout=60)
                taken.close()
                self.assertEqual(process.returncode, 1, err)
                self.assertIn(f"127.0.0.1:{port}", err)
                self.assertIn(what, err)
                self.assertNotIn("Traceback", err)
                self.assertEqual(league_processes(), before)

    def test_sigterm_and_ctrl_c_stop_everything(self):
        for name, sent in (("SIGTERM", signal.SIGTERM), ("Ctrl+C", signal.SIGINT)):
            with self.subTest(signal=name):
                process = self.start(*self.free_ports(), "--speed", "50", "ranked-game")
                lines = []
                reader = threading.Thread(target=lambda: lines.extend(process.stdout), daemon=True)
                reader.start()
                wait_for(lambda: any("Lobby" in line for line in lines), "the scenario to start")
                install = next(line for line in lines if "lockfile in" in line).split("lockfile in ")[1].strip()
                mine = {pid for pid in league_processes()
                        if os.readlink(f"/proc/{pid}/exe").startswith(install)}
                self.assertEqual(len(mine), 1)
                process.send_signal(sent)
                self.assertEqual(process.wait(timeout=60), 0, process.stderr.read())
                reader.join(10)
                self.assertFalse(mine & league_processes(), "LeagueClientUx.exe stayed behind")
                self.assertFalse(os.path.exists(install), "the install folder stayed behind")
                self.assertNotIn("Traceback", process.stderr.read())

    def test_step_mode_plays_a_step_per_line_then_the_rest_once_input_ends(self):
        process = self.start("--client-port", "0", "--live-port", "0", "--stats-port", "0",
                             "--cdn-port", "0", "--speed", "50", "--step", "ranked-game",
                             stdin=subprocess.PIPE)
        lines = []
        threading.Thread(target=lambda: lines.extend(process.stdout), daemon=True).start()
        wait_for(lambda: any("step 1/19" in line for line in lines), "the first step's prompt")
        install = next(line for line in lines if "lockfile in" in line).split("lockfile in ")[1].strip()
        # Port 0 is a free port, and the fake says which.
        addresses = next(line for line in lines if "live game on" in line)
        self.assertEqual(len(re.findall(r"127\.0\.0\.1:[1-9][0-9]*", addresses)), 3, addresses)
        self.assertEqual(client_phase(install), "None")  # nothing played before Enter
        process.stdin.write("\n")
        process.stdin.flush()
        wait_for(lambda: any("step 2/19" in line for line in lines), "the second step's prompt")
        self.assertEqual(client_phase(install), "Lobby")
        self.assertFalse(any("Searching" in line and "next" not in line for line in lines))
        process.stdin.close()
        wait_for(lambda: any("scenario finished" in line for line in lines), "the rest to play")
        self.assertEqual(client_phase(install), "EndOfGame")
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=60), 0)

    def test_no_client_outlives_a_killed_fake(self):
        process = self.start(*self.free_ports(), "swiftplay-lobby")
        lines = []
        threading.Thread(target=lambda: lines.extend(process.stdout), daemon=True).start()
        wait_for(lambda: any("lockfile in" in line for line in lines), "the client to start")
        before = league_processes()
        self.assertTrue(before)
        process.kill()
        process.wait(timeout=30)
        wait_for(lambda: not (before & league_processes()), "the client to end with the fake")


if __name__ == "__main__":
    unittest.main()
