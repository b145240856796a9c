#!/usr/bin/env python3
"""Figures for the whole desktop program against the simulated League (never fails).

Run inside an X session from the repository root, after a build:

    tests/e2e/run-x.sh python3 bench/desktop_bench.py

- memory: proportional set size of the program's process tree (web processes included) with the
  six windows loaded, beside headless chromium holding the same six pages from pages/dist;
- idle CPU in a game: the fake game answering and the overlay state pushed in game;
- requests per second reaching the fake game while N callers poll live_game_data every 250 ms;
- cold start: process start to `main` mapped.
"""

import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
sys.path.insert(0, os.path.join(REPO, "tests", "blackbox"))

from league import LABELS, ProbeChannel, fake_league, overlay_config, snapshots  # noqa: E402

BUILD = os.environ.get("BW_BUILD", os.path.join(REPO, "build"))
DESKTOP = os.path.join(BUILD, "brindleway")
PROBE = os.path.join(BUILD, "tests", "e2e", "brindleway-e2e-probe")
HEADLESS = os.path.join(BUILD, "brindleway-headless")
DIST = os.path.join(REPO, "pages", "dist")
PAGES = ["index.html", "overlay.html", "lanes.html", "minimap.html", "hud.html", "scout.html"]
CLK_TCK = os.sysconf("SC_CLK_TCK")
os.environ.setdefault("BW_HEADLESS", HEADLESS)  # read by the headless driver when imported


def folders():
    root = tempfile.mkdtemp(prefix="bw-bench-")
    env = dict(os.environ, NO_AT_BRIDGE="1")
    for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
        env[name] = os.path.join(root, name.lower())
        os.makedirs(env[name], mode=0o700)
    return root, env


def tree(pid):
    """The process and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError, IndexError):
                continue
            children.setdefault(ppid, []).append(int(entry))
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def pss_mb(pid):
    total = 0
    for p in tree(pid):
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                total += sum(int(l.split()[1]) for l in f if l.startswith("Pss:"))
        except OSError:
            pass
    return total / 1024


def cpu_seconds(pid):
    total = 0
    for p in tree(pid):
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except (OSError, IndexError):
            pass
    return total / CLK_TCK


def settle(pid, limit=20.0):
    """Waits until the tree's memory stops growing (all pages loaded), then returns it."""
    deadline, last = time.monotonic() + limit, -1.0
    while time.monotonic() < deadline:
        now = pss_mb(pid)
        if abs(now - last) < 1.0:
            return now
        last = now
        time.sleep(1.0)
    return last


def window_mapped(pid, title):
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name",
                          f"^{title}$"], capture_output=True, text=True).stdout.split()
    return bool(ids)


def wait(predicate, limit=30.0, step=0.01):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(step)
    return False


def program_memory():
    root, env = folders()
    proc = subprocess.Popen([DESKTOP], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        wait(lambda: window_mapped(proc.pid, "Brindleway"))
        return settle(proc.pid)
    finally:
        proc.kill()
        proc.wait()
        shutil.rmtree(root, ignore_errors=True)


def chromium_memory():
    chromium = shutil.which("chromium")
    if not chromium or not os.path.isdir(DIST):
        return None
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=DIST)
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{httpd.server_address[1]}/"
    profile = tempfile.mkdtemp(prefix="bw-bench-chromium-")
    port = fake_league.free_port()
    # No sandbox: root (as in CI containers) cannot start chromium with one.
    sandbox = ["--no-sandbox"] if os.geteuid() == 0 else []
    proc = subprocess.Popen([chromium, *sandbox, "--headless=new", "--no-first-run",
                             "--disable-gpu", f"--user-data-dir={profile}",
                             f"--remote-debugging-port={port}", "about:blank"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        devtools = f"http://127.0.0.1:{port}/json"
        if not wait(lambda: _get(devtools + "/version") is not None, step=0.1):
            return None
        for page in PAGES:
            req = urllib.request.Request(f"{devtools}/new?{base}{page}", method="PUT")
            urllib.request.urlopen(req, timeout=10).read()
        return settle(proc.pid)
    finally:
        proc.kill()
        proc.wait()
        httpd.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


def _get(url):
    try:
        return urllib.request.urlopen(url, timeout=1).read()
    except OSError:
        return None


def idle_cpu_in_game(seconds=20.0):
    """The probe program (same shell, probe pages) in a game: overlay state pushed in game, then
    the pages parked on a long poll so that only the program itself runs."""
    channel = ProbeChannel()
    stats = fake_league.FakeStats(extra_route=channel.route)
    live = fake_league.FakeLiveGame(snapshots.build_snapshot(game_time=600.0))
    client = fake_league.FakeLeagueClient().start()
    root, env = folders()
    proc = subprocess.Popen([PROBE], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for label in LABELS:
            channel.wait(lambda r, l=label: r["label"] == l and r.get("ready"), label, limit=30)
        channel.call("set_overlay_state", {"config": overlay_config()})
        for label in LABELS:
            channel.call("probe:quiet", label=label)
        channel.park_seconds = seconds + 30
        time.sleep(2.0)  # the pages go back to waiting on their (now long) poll
        before, start = cpu_seconds(proc.pid), time.monotonic()
        time.sleep(seconds)
        used = cpu_seconds(proc.pid) - before
        return 100.0 * used / (time.monotonic() - start)
    finally:
        proc.kill()
        proc.wait()
        for fake in (client, live, stats):
            fake.stop()
        shutil.rmtree(root, ignore_errors=True)


def live_requests_per_second(callers, seconds=8.0):
    from driver import Driver

    live = fake_league.FakeLiveGame(snapshots.build_snapshot(game_time=600.0))
    driver = Driver("--hidden")
    try:
        driver.call("live_game_data", {}, timeout=10)  # warm
        live.server.requests.clear()
        start, next_id = time.monotonic(), 10_000
        while time.monotonic() - start < seconds:
            for _ in range(callers):
                next_id += 1
                driver.send({"call": {"id": next_id, "window": "main", "cmd": "live_game_data",
                                      "args": {}}})
            time.sleep(0.25)
        return len(live.requests) / (time.monotonic() - start)
    finally:
        driver.close()
        live.stop()


def cold_starts(runs=5):
    out = []
    for _ in range(runs):
        root, env = folders()
        start = time.monotonic()
        proc = subprocess.Popen([DESKTOP], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        shown = wait(lambda: window_mapped(proc.pid, "Brindleway"))
        out.append(time.monotonic() - start if shown else float("nan"))
        proc.kill()
        proc.wait()
        shutil.rmtree(root, ignore_errors=True)
    return out


def main():
    figures = {}
    program = program_memory()
    chromium = chromium_memory()
    figures["memory_pss_mb"] = {"brindleway": round(program, 1),
                                "chromium": chromium and round(chromium, 1),
                                "ratio": chromium and round(program / chromium, 3),
                                "targets": "brindleway <= 200 MB, ratio <= 0.5"}
    print(json.dumps({"memory_pss_mb": figures["memory_pss_mb"]}), flush=True)
    figures["idle_cpu_percent_of_one_core"] = round(idle_cpu_in_game(), 2)
    print(json.dumps({"idle_cpu": figures["idle_cpu_percent_of_one_core"],
                      "target": "<= 1 %"}), flush=True)
    rates = {n: round(live_requests_per_second(n), 3) for n in (1, 4, 16)}
    figures["live_requests_per_second"] = rates
    print(json.dumps({"live_requests_per_second": rates, "target": "<= 1.12/s"}), flush=True)
    starts = cold_starts()
    figures["cold_start_seconds"] = [round(s, 3) for s in starts]
    print(json.dumps({"cold_start_seconds": figures["cold_start_seconds"],
                      "target": "< 1 s"}), flush=True)
    with open(os.path.join(BUILD, "desktop_bench.json"), "w", encoding="utf-8") as f:
        json.dump(figures, f, indent=2)


if __name__ == "__main__":
    main()
