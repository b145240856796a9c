#!/usr/bin/env python3
"""Figures for the whole desktop program against the simulated League (never fails).

Run inside an X session from the repository root, after a build:

    tests/e2e/run-x.sh python3 bench/desktop_bench.py

As root it starts itself again in private network and process namespaces (loopback up), so that
other programs' ports and processes cannot change what it measures.

- in a game with the real pages (build/tests/e2e/brindleway-fake, the simulated League's ranked
  game held after its first purchases, a window titled as the game in the foreground): the CPU of
  each process of the program's tree and of the whole, overlays hidden, then with the build
  panel and the minimap shown ("always" mode); the proportional set size of the tree in the
  hidden state beside headless chromium holding the same six pages from build/pages/dist (median of
  three runs), and under it the same tree with six trivial pages (the probe program, windows
  hidden, median of three): what the shell and WebKit hold before any of the real pages' work;
- idle CPU of the program alone in a game (probe pages parked on a long poll);
- requests per second reaching the fake game while N callers poll live_game_data every 250 ms;
- cold start: process start to `main` mapped.

`--quick` measures the game alone (one session hidden, one shown: CPU, wake-ups and page faults
per process and per thread, memory per process) and writes build/desktop_bench_quick.json; it is
meant for comparing two builds back to back (BW_BUILD names the other one, BW_BENCH_ROUNDS the
number of rounds). `--memory` tells the memory of the tree in the hidden state by process and by
kind of mapping (build/desktop_bench_memory.json). `--compare` runs this build, the one
BW_BUILD_BASE names and this build with JavaScriptCore's optimising JIT on in turn for several rounds,
counting each tree's memory as its distinct physical pages (from /proc/PID/pagemap) beside its
PSS, then chromium like for like (build/desktop_bench_compare.json); `--chromium-only` that
chromium alone (build/desktop_bench_chromium.json). `--by-page` tells which
page's JavaScript spends what in the hidden state, through WebKit's remote inspector
(build/desktop_bench_by_page.json; it needs Debian's python3-websocket).
"""

import base64
import contextlib
import functools
import glob
import http.server
import json
import os
import shutil
import sqlite3
import ssl
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.parse
import urllib.request

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
sys.path.insert(0, os.path.join(REPO, "tests", "blackbox"))

from league import GAME_TITLE, LABELS, ProbeChannel, fake_league, overlay_config, snapshots  # noqa: E402

BUILD = os.environ.get("BW_BUILD", os.path.join(REPO, "build"))
DESKTOP = os.path.join(BUILD, "brindleway")
PROBE = os.path.join(BUILD, "tests", "e2e", "brindleway-e2e-probe")
FAKE_DESKTOP = os.path.join(BUILD, "tests", "e2e", "brindleway-fake")
HEADLESS = os.path.join(BUILD, "brindleway-headless")
SLEEPER = os.path.join(BUILD, "bench", "bw_sleeper")
# The steady window that follows the first 20 s of each measured state.
STEADY_SECONDS = float(os.environ.get("BW_BENCH_STEADY_SECONDS", "60"))
DIST = os.environ.get("BW_PAGES_DIST", os.path.join(BUILD, "pages", "dist"))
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


def process_pss_kb(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            return sum(int(l.split()[1]) for l in f if l.startswith("Pss:"))
    except OSError:
        return 0


# The kinds of mappings a process's memory is told by, from the mapping's name in smaps.
GL_NAMES = ("libLLVM", "/dri/", "libgallium", "libGL", "libEGL", "libgbm", "libglapi", "/dev/dri")
WEBKIT_NAMES = ("libwebkit2gtk", "libjavascriptcoregtk")


def mapping_kind(name):
    if name in ("", "[heap]") or name.startswith("[stack") or name.startswith("[anon"):
        return "anonymous"
    if "memfd:" in name or name.startswith(("/dev/shm/", "/SYSV")):
        return "shared memory"
    if any(n in name for n in GL_NAMES):
        return "GL (Mesa, LLVM)"
    if any(n in name for n in WEBKIT_NAMES):
        return "WebKit libraries"
    if ".so" in name:
        return "other libraries"
    return "other"


def memory_by_kind(pid):
    """{kind: {"pss_mb", "private_mb"}} of one process. Private pages are mapped by no other
    process; the proportional size of a library's pages falls as other programs on the machine
    map the same library, so a busy machine shows less of it than a quiet one."""
    kinds, kind = {}, None
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                head, _, rest = line.partition(" ")
                if "-" in head and not head.endswith(":"):
                    fields = rest.split(None, 4)
                    kind = kinds.setdefault(mapping_kind(fields[4].strip() if len(fields) > 4
                                                         else ""), [0, 0])
                elif head == "Pss:" and kind:
                    kind[0] += int(rest.split()[0])
                elif head in ("Private_Clean:", "Private_Dirty:") and kind:
                    kind[1] += int(rest.split()[0])
    except OSError:
        return {}
    return {k: {"pss_mb": round(v[0] / 1024, 1), "private_mb": round(v[1] / 1024, 1)}
            for k, v in sorted(kinds.items(), key=lambda kv: -kv[1][0])}


def threads_by_name(pid):
    names = {}
    for comm in glob.glob(f"/proc/{pid}/task/*/comm"):
        try:
            with open(comm) as f:
                name = f.read().strip()
        except OSError:
            continue
        names[name] = names.get(name, 0) + 1
    return dict(sorted(names.items(), key=lambda kv: -kv[1]))


def pss_mb(pid):
    return sum(process_pss_kb(p) for p in tree(pid)) / 1024


PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")
PAGEMAP_CHUNK = 1 << 16  # entries read at once


def resident_ranges(pid):
    """The address ranges of a process's mappings that have pages in memory or in swap, each with
    the mapping's name."""
    ranges, current = [], None
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                head, _, rest = line.partition(" ")
                if "-" in head and not head.endswith(":"):
                    start, end = (int(x, 16) for x in head.split("-"))
                    fields = rest.split(None, 4)
                    current = [start, end, 0, fields[4].strip() if len(fields) > 4 else ""]
                    ranges.append(current)
                elif head in ("Rss:", "Swap:") and current:
                    current[2] += int(rest.split()[0])
    except OSError:
        return []
    return [(start, end, name) for start, end, kb, name in ranges if kb > 0]


def distinct_pages(pids, by_kind=None):
    """The distinct physical pages the processes map, in MB: a page shared by two of them counts
    once, a page shared with a program outside them counts whole, so, unlike the proportional
    size, the figure does not move with what else runs on the machine. Pages in swap count once
    per process and address. None where the page frames cannot be read (they read as 0 without
    CAP_SYS_ADMIN). Where `by_kind` is a dict, it gets the pages (not MB) by process and kind of
    mapping, `{(pid, kind): pages}`: a shared page goes to the first process in `pids` that maps
    it."""
    frames, swapped, unreadable = set(), 0, 0
    for pid in pids:
        try:
            pagemap = open(f"/proc/{pid}/pagemap", "rb")
        except OSError:
            continue
        with pagemap:
            for start, end, name in resident_ranges(pid):
                key = (pid, mapping_kind(name))
                page = start // PAGE_SIZE
                while page < end // PAGE_SIZE:
                    count = min(PAGEMAP_CHUNK, end // PAGE_SIZE - page)
                    try:
                        pagemap.seek(page * 8)
                        data = memoryview(pagemap.read(count * 8)).cast("Q")
                    except (OSError, ValueError):
                        break
                    for entry in data:
                        if entry >> 63:
                            frame = entry & ((1 << 55) - 1)
                            if frame:
                                if by_kind is not None and frame not in frames:
                                    by_kind[key] = by_kind.get(key, 0) + 1
                                frames.add(frame)
                            else:
                                unreadable += 1
                        elif (entry >> 62) & 1:
                            swapped += 1
                            if by_kind is not None:
                                by_kind[key] = by_kind.get(key, 0) + 1
                    page += count
    if unreadable and not frames:
        return None
    return round((len(frames) + swapped) * PAGE_SIZE / 1048576, 1)


def tree_memory(pid):
    """The tree's memory both ways: distinct physical pages and proportional set size, in MB."""
    pids = tree(pid)
    return {"distinct_mb": distinct_pages(pids),
            "pss_mb": round(sum(process_pss_kb(p) for p in pids) / 1024, 1)}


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
    # --all: every condition must hold (xdotool takes a window that meets any one by default).
    ids = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                          "--name", f"^{title}$"], capture_output=True, text=True).stdout.split()
    return bool(ids)


def wait(predicate, limit=30.0, step=0.01):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(step)
    return False


# ----- The real program in a game -----------------------------------------------------------------

# The processes of the program's tree by their names in /proc (cut to 15 characters there).
ROLES = {"WebKitWebProces": "web process", "WebKitNetworkP": "network process",
         "WebKitNetworkPr": "network process"}

# Stored settings of the two measured states. Hidden: nothing is shown without Tab (the build
# panel waits for Tab, the minimap and the HUD are off). Shown: the build panel in "always" mode
# and the minimap; the HUD stays off.
HIDDEN = {"itemsMode": "tab", "overlay.jungleTimers": "false", "overlay.junglePath": "false",
          "overlay.inhibTimers": "false", "overlay.liveStats": "false",
          "overlay.skillPrompt": "false"}
SHOWN = dict(HIDDEN, **{"itemsMode": "always", "overlay.jungleTimers": "true",
                        "overlay.junglePath": "true", "overlay.inhibTimers": "true"})
OVERLAY_TITLES = {"overlay": "Brindleway Overlay", "lanes": "Brindleway Lanes",
                  "minimap": "Brindleway Minimap", "hud": "Brindleway HUD",
                  "scout": "Brindleway Scouting"}


def process_times(pid):
    """{pid: (role, CPU ticks)} over the tree: each process's name, for the rows below."""
    out = {}
    for p in tree(pid):
        try:
            with open(f"/proc/{p}/comm") as f:
                comm = f.read().strip()
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            ticks = int(fields[11]) + int(fields[12])
        except (OSError, IndexError, ValueError):
            continue
        out[p] = ("program" if p == pid else ROLES.get(comm, comm), ticks)
    return out


def task_counts(pid):
    """{thread id: (process id, process role, thread name, CPU ns, context switches, minor page
    faults)} of every thread of the tree. The CPU comes from the scheduler's own account
    (/proc/.../schedstat, in nanoseconds), not from the clock ticks of /proc/.../stat."""
    out = {}
    for p, (role, _) in process_times(pid).items():
        for task in glob.glob(f"/proc/{p}/task/*"):
            try:
                with open(f"{task}/comm") as f:
                    name = f.read().strip()
                with open(f"{task}/schedstat") as f:
                    cpu_ns = int(f.read().split()[0])
                with open(f"{task}/stat") as f:
                    faults = int(f.read().rsplit(")", 1)[1].split()[7])
                with open(f"{task}/status") as f:
                    switches = sum(int(l.split()[1]) for l in f if "ctxt_switches" in l)
            except (OSError, IndexError, ValueError):
                continue  # the thread ended while it was read
            out[int(os.path.basename(task))] = (p, role, name, cpu_ns, switches, faults)
    return out


class ThreadWatch:
    """What every thread of the tree spends over a span, counted thread by thread: the tree is
    read every `every` seconds on a thread of the benchmark, a thread first seen after the start
    counts from zero (it was born in the span), and one that ended keeps what it had spent when
    it was last seen (at most `every` seconds of its work are missed). Adding up the threads alive
    at the start and at the end instead loses everything an ended thread did."""

    def __init__(self, pid, every=0.25):
        self.pid, self.every = pid, every
        self.first = task_counts(pid)
        self.last = dict(self.first)
        self.start = time.monotonic()
        self._stop = threading.Event()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while not self._stop.wait(self.every):
            self.last.update(task_counts(self.pid))

    def stop(self):
        """[(process id, role, thread name, CPU ns, switches, faults) spent in the span] and the
        span in seconds."""
        self._stop.set()
        self._reader.join()
        self.last.update(task_counts(self.pid))
        elapsed = time.monotonic() - self.start
        spent = []
        for tid, (p, role, name, cpu_ns, switches, faults) in self.last.items():
            was = self.first.get(tid)
            if was is not None and was[2] != name:
                was = None  # the id was taken by a new thread; counted from its birth
            base = was[3:] if was else (0, 0, 0)
            spent.append((p, role, name, cpu_ns - base[0], switches - base[1], faults - base[2]))
        return spent, elapsed


def watch_threads(pid, seconds):
    watch = ThreadWatch(pid)
    time.sleep(seconds)
    return watch.stop()


def threads_figures(spent, elapsed):
    """The threads of the tree that woke or ran, most wake-ups first: process, thread name, CPU
    (% of one core) and wake-ups per second, threads of one name in one process added up."""
    rows = {}
    for p, role, name, cpu_ns, switches, _ in spent:
        was = rows.get((p, name), (role, 0, 0, 0))
        rows[(p, name)] = (role, was[1] + cpu_ns, was[2] + switches, was[3] + 1)
    out = []
    for (p, name), (role, cpu_ns, switches, count) in rows.items():
        cpu = 100.0 * cpu_ns / 1e9 / elapsed
        wakeups = switches / elapsed
        if cpu > 0.005 or wakeups >= 0.5:
            out.append({"process": role, "thread": name, "threads": count,
                        "cpu_percent": round(cpu, 3), "wakeups_per_second": round(wakeups, 1)})
    return sorted(out, key=lambda r: (-r["wakeups_per_second"], -r["cpu_percent"]))


def processes_figures(spent, elapsed):
    """The CPU (% of one core), wake-ups and minor page faults per second of each process of the
    tree and of the whole, from the threads' own counts."""
    by_process = {}
    for p, role, _, cpu_ns, switches, faults in spent:
        was = by_process.get(p, (role, 0, 0, 0))
        by_process[p] = (role, was[1] + cpu_ns, was[2] + switches, was[3] + faults)
    rows = [{"process": role, "pid": p,
             "cpu_percent": round(100.0 * cpu_ns / 1e9 / elapsed, 3),
             "wakeups_per_second": round(switches / elapsed, 1),
             # Counts that a loaded machine does not inflate, unlike the CPU time: the pages the
             # allocator gave back and touched again.
             "page_faults_per_second": round(faults / elapsed, 1)}
            for p, (role, cpu_ns, switches, faults) in sorted(by_process.items())]
    whole = round(sum(r["cpu_percent"] for r in rows), 3)
    return {"whole_percent": whole, "processes": rows, "seconds": round(elapsed, 1)}


def thread_breakdown(pid, seconds):
    return threads_figures(*watch_threads(pid, seconds))


def cpu_breakdown(pid, seconds):
    """The CPU of each process of the tree and of the whole over `seconds`, counted thread by
    thread (ThreadWatch)."""
    return processes_figures(*watch_threads(pid, seconds))


# The program's own loops by thread name, with the rate each is meant to run at (a second).
LOOP_RATES = {"bw-heartbeat": 1.0, "bw-purchases": 0.5, "bw-client-watch": 0.25,
              "bw-visibility": 20.0}
# The game's snapshot: the build panel polls it every second behind the program's 900 ms cache,
# so about one request a second reaches the game, and never more than one each 900 ms.
LIVE_RATE, LIVE_RATE_BOUND = 1.0, 1 / 0.9


def process_count():
    """The processes the program's client watcher scans (those of its process namespace)."""
    return sum(1 for name in os.listdir("/proc") if name.isdigit())


def loops_figures(spent, elapsed):
    """Each of the program's loops: its wake-ups a second beside the rate it is meant to run at
    (a wake-up may also be a wait for a lock, so this is an upper bound on its runs), and for the
    client watcher the CPU of one scan over each process it scans."""
    out = {}
    for name, rate in LOOP_RATES.items():
        rows = [s for s in spent if s[1] == "program" and s[2] == name]
        cpu_ns, switches = sum(r[3] for r in rows), sum(r[4] for r in rows)
        out[name] = {"wakeups_per_second": round(switches / elapsed, 2), "meant": rate}
        if name == "bw-client-watch":
            processes = process_count()
            scans = elapsed * rate
            out[name].update(processes=processes, microseconds_per_process_per_scan=round(
                cpu_ns / 1e3 / scans / processes, 2) if scans and processes else None)
    return out


def live_figures(live, since, until):
    """The game's snapshot requests between two instants: a second, and their gaps, beside the
    rate the build panel's poll means and the cache's bound."""
    times = sorted(r.received for r in live.server.recorded("GET", "/liveclientdata/allgamedata")
                   if since <= r.received <= until)
    gaps = [b - a for a, b in zip(times, times[1:])]
    return {"requests_per_second": round(len(times) / (until - since), 3), "meant": LIVE_RATE,
            "bound": round(LIVE_RATE_BOUND, 3),
            "gap_seconds": {"median": round(statistics.median(gaps), 3),
                            "min": round(min(gaps), 3), "max": round(max(gaps), 3)} if gaps else None}


def windows_figures(pid, first=20.0, steady=60.0, live=None):
    """Two spans one after the other: the first `first` seconds (the figure earlier runs gave)
    and then a steady window of `steady` seconds, each by process and by thread, with a bare
    50 ms sleeper measured over the steady window beside the tree: the cost of one wake-up on
    this machine in this run (the sleeper inherits the benchmark's processor affinity, so it is
    pinned as the program is). Over the steady window also the program's loops beside their
    rates and, given the fake game (`live`), the snapshot requests that reached it."""
    spent, elapsed = watch_threads(pid, first)
    out = {"first": dict(processes_figures(spent, elapsed), threads=threads_figures(spent, elapsed))}
    sleeper = subprocess.Popen([SLEEPER, "50"])
    try:
        time.sleep(1.0)
        tree_watch, sleeper_watch = ThreadWatch(pid), ThreadWatch(sleeper.pid)
        since = time.monotonic()
        time.sleep(steady)
        until = time.monotonic()
        spent, elapsed = tree_watch.stop()
        alone, alone_elapsed = sleeper_watch.stop()
    finally:
        sleeper.kill()
        sleeper.wait()
    out["steady"] = dict(processes_figures(spent, elapsed), threads=threads_figures(spent, elapsed),
                         loops=loops_figures(spent, elapsed))
    if live is not None:
        out["steady"]["live"] = live_figures(live, since, until)
    cpu_ns = sum(s[3] for s in alone)
    wakeups = sum(s[4] for s in alone)
    out["bare_sleeper_50ms"] = {
        "cpu_percent": round(100.0 * cpu_ns / 1e9 / alone_elapsed, 3),
        "wakeups_per_second": round(wakeups / alone_elapsed, 1),
        "microseconds_per_wakeup": round(cpu_ns / 1e3 / wakeups, 1) if wakeups else None}
    return out


def local_storage_files(data_home):
    found = []
    for pattern in ("**/localstorage.sqlite3", "**/*.localstorage"):
        found += glob.glob(os.path.join(data_home, pattern), recursive=True)
    return found


def _stored_rows(path):
    try:
        with sqlite3.connect(path, timeout=5) as db:
            return db.execute("SELECT key, value FROM ItemTable").fetchall()
    except sqlite3.Error:
        return None


def seed_settings(env, values, limit=40.0):
    """Starts the program once so that its web storage exists, then writes `values` into it
    (the pages read them at their next start)."""
    data_home = env["XDG_DATA_HOME"]
    proc = subprocess.Popen([FAKE_DESKTOP, "--hidden"], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        # The main page stores both previews as off as soon as it runs.
        wait(lambda: any(_stored_rows(f) for f in local_storage_files(data_home)), limit, 0.2)
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    for path in local_storage_files(data_home):
        rows = _stored_rows(path)
        if not rows:
            continue
        # Values are kept as UTF-16 text in blobs; keep the encoding the file already uses.
        sample = rows[0][1]
        as_blob = isinstance(sample, bytes)
        with sqlite3.connect(path, timeout=5) as db:
            for key, text in values.items():
                value = text.encode("utf-16-le") if as_blob else text
                db.execute("INSERT OR REPLACE INTO ItemTable (key, value) VALUES (?, ?)",
                           (key, value))
        return True
    return False


def in_game_steps():
    """The ranked game's steps up to the last one played in the game (before "Game over")."""
    scenario = fake_league.load_scenario("ranked-game")
    steps = scenario["steps"]
    cut = next(i for i, step in enumerate(steps) if "live" in step and step["live"] is None)
    return dict(scenario, steps=steps[:cut])


class GameSession:
    """The real program and pages against the simulated ranked game, held in the game after
    its first purchases, with a window titled as the game in the foreground."""

    def __init__(self, settings, speed=4.0):
        self.started = []
        self.root, self.env = folders()
        self.proc = self.game = None
        try:
            self.live = self._keep(fake_league.FakeLiveGame())
            self.stats = self._keep(fake_league.FakeStats())
            self.cdn = self._keep(fake_league.FakeCdn())
            self.client = self._keep(fake_league.FakeLeagueClient().start())
            self.seeded = seed_settings(self.env, settings)
            self.game = subprocess.Popen(["xmessage", "-title", GAME_TITLE, "-geometry",
                                          "1600x900+0+0", "the game"], stderr=subprocess.DEVNULL)
            self.proc = subprocess.Popen([FAKE_DESKTOP, "--hidden"], env=self.env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            fake_league.run_scenario(in_game_steps(), self.client, self.live, log=lambda _: None,
                                     speed=speed)
            self._foreground_game()
            # The first advice: the build panel has asked for its slot options.
            wait(lambda: self.stats.server.recorded("GET") and any(
                "/slot" in r.path for r in self.stats.server.recorded("GET")), 60, 0.2)
            self.pss = settle(self.proc.pid, limit=30)
            self.distinct = distinct_pages(tree(self.proc.pid))
        except BaseException:
            self.close()
            raise

    def _keep(self, fake):
        self.started.append(fake)
        return fake

    def _foreground_game(self):
        pattern = "^" + GAME_TITLE.replace("(", r"\(").replace(")", r"\)") + "$"
        ids = []
        wait(lambda: ids.extend(subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", pattern], capture_output=True,
            text=True).stdout.split()) or ids, 10, 0.1)
        if ids:
            subprocess.run(["xdotool", "windowactivate", "--sync", ids[0]],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def shown(self):
        return sorted(label for label, title in OVERLAY_TITLES.items()
                      if window_mapped(self.proc.pid, title))

    def close(self):
        for proc in (self.proc, self.game):
            if proc and proc.poll() is None:
                proc.kill()
            if proc:
                proc.wait()
        for fake in reversed(self.started):
            fake.stop()
        for fake in self.started:
            if getattr(fake, "folder", None):
                shutil.rmtree(fake.folder, ignore_errors=True)
        shutil.rmtree(self.root, ignore_errors=True)


def real_pages_in_game(seconds=20.0, memory_runs=3):
    """CPU per process with the overlays hidden and shown, and the tree's memory in the hidden
    state (median of `memory_runs` sessions)."""
    out, memory = {}, []
    for run in range(memory_runs):
        session = GameSession(HIDDEN)
        try:
            memory.append(session.pss)
            if run == 0:
                time.sleep(10.0)  # the first advice has been drawn and the pages are idle
                out["hidden"] = dict(windows_figures(session.proc.pid, seconds, STEADY_SECONDS,
                                                     session.live),
                                     shown=session.shown(), seeded=session.seeded)
        finally:
            session.close()
    session = GameSession(SHOWN)
    try:
        wait(lambda: "overlay" in session.shown() and "minimap" in session.shown(), 20, 0.2)
        time.sleep(10.0)
        out["shown"] = dict(windows_figures(session.proc.pid, seconds, STEADY_SECONDS,
                                            session.live),
                            shown=session.shown(), seeded=session.seeded)
    finally:
        session.close()
    out["memory_pss_mb_runs"] = [round(m, 1) for m in memory]
    out["memory_pss_mb"] = round(statistics.median(memory), 1)
    return out


FAKE_DIST = os.path.join(BUILD, "tests", "e2e", "fake", "pages")


def serve_folder(directory, host=None):
    """A quiet static-file server for a folder on a free loopback port: the server and its base
    address. With `host` (a `StandInHost`), each HTML page is served with the stand-in host's
    script before its own, which gives the page the host's direct channel to POST /bw-host/."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            path = urllib.parse.urlsplit(self.path).path
            if host is None:
                return super().do_GET()
            if path == "/" + STAND_IN_SCRIPT:
                return self._send(200, STAND_IN_JS.encode(), "text/javascript; charset=utf-8")
            if path.endswith(".html"):
                try:
                    with open(os.path.join(directory, os.path.basename(path)), "rb") as f:
                        page = f.read()
                except OSError:
                    return self._send(404, b"", "text/plain")
                tag = f'<script src="/{STAND_IN_SCRIPT}"></script>'.encode()
                return self._send(200, page.replace(b"<head>", b"<head>" + tag, 1),
                                  "text/html; charset=utf-8")
            return super().do_GET()

        def do_POST(self):
            path = urllib.parse.urlsplit(self.path).path
            if host is None or not path.startswith("/bw-host/"):
                return self._send(404, b"", "text/plain")
            body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
            status, value = host.call(urllib.parse.unquote(path[len("/bw-host/"):]), body)
            self._send(status, json.dumps(value).encode(), "application/json")

        def _send(self, status, body, kind):
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    handler = functools.partial(Quiet, directory=directory)
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd, f"http://127.0.0.1:{httpd.server_address[1]}/"


STAND_IN_SCRIPT = "bw-bench-host.js"
# The direct channel that the program's web extension gives each page, here over HTTP to the
# benchmark's stand-in host, and the main window's heartbeat once a second, as the program
# sends it. Shared reads are not joined across pages here: each page asks for itself.
STAND_IN_JS = """
window.__bwChannel = function (command, body, done) {
  fetch("/bw-host/" + encodeURIComponent(command), {
    method: "POST", headers: { "Content-Type": "application/json" }, body: body,
  }).then(function (r) { return r.text().then(function (t) { done(r.status, t); }); },
          function (e) { done(0, String(e)); });
};
if (/^\/(index\.html)?$/.test(location.pathname)) {
  setInterval(function () {
    if (window.__bwHost) window.__bwHost.dispatch("heartbeat", null);
  }, 1000);
}
"""


class StandInHost:
    """The program's commands as the pages call them, answered the way the program answers them
    against the simulated League: `static_data` from the fake CDN (loaded once and held, the
    same record the program's static data module hands every page), `lcu_request` through the
    fake League client, `live_game_data` from the fake game, and the window and event commands
    as a shown window's. `calls` counts the calls by command."""

    def __init__(self, cdn, client, live):
        self.cdn, self.client, self.live = cdn, client, live
        self.calls = {}
        self.static_data = None
        self.lock = threading.Lock()
        self.tls = ssl.create_default_context()
        self.tls.check_hostname = False
        self.tls.verify_mode = ssl.CERT_NONE

    def call(self, command, body):
        with self.lock:
            self.calls[command] = self.calls.get(command, 0) + 1
        try:
            args = json.loads(body or b"{}")
            return 200, self._answer(command, args if isinstance(args, dict) else {})
        except HostError as e:
            return 500, str(e)
        except (ValueError, LookupError, TypeError) as e:
            # Arguments or a reply of a shape the stand-in cannot read: an error answer, as the
            # program gives, rather than a dropped connection.
            return 500, f"unreadable reply: {e!r}"

    def _answer(self, command, args):
        if command == "static_data":
            with self.lock:
                if self.static_data is None:
                    self.static_data = self._load_static_data()
                return self.static_data
        if command == "lcu_request":
            auth = base64.b64encode(f"riot:{self.client.password}".encode()).decode()
            body = args.get("body")
            return self._fetch(f"https://127.0.0.1:{self.client.port}{args.get('path', '')}",
                               str(args.get("method", "GET")).upper(),
                               None if body is None else json.dumps(body).encode(),
                               {"Authorization": f"Basic {auth}"})
        if command == "live_game_data":
            return self._fetch(f"https://127.0.0.1:{self.live.server.port}"
                               "/liveclientdata/allgamedata")
        return WINDOW_ANSWERS.get(command.removeprefix("plugin:window|"))

    def _fetch(self, url, method="GET", data=None, headers=None):
        request = urllib.request.Request(url, data=data, method=method, headers={
            "Content-Type": "application/json", **(headers or {})})
        try:
            with urllib.request.urlopen(request, timeout=10, context=self.tls) as reply:
                text = reply.read()
        except urllib.error.HTTPError as e:
            # The League client's refusals read as the program words them, the others as its
            # static data and live game modules do.
            if "Authorization" in (headers or {}):
                reply = e.read().decode(errors="replace")
                raise HostError(f"{e.code} {e.reason}: {reply}") from None
            raise HostError(f"{e.code} fetching {url}") from None
        except OSError as e:
            raise HostError(f"no reply fetching {url}: {e}") from None
        return json.loads(text) if text.strip() else None

    def _load_static_data(self):
        base = f"http://127.0.0.1:{self.cdn.server.port}"
        version = self._fetch(f"{base}/api/versions.json")[0]
        folder = f"{base}/cdn/{version}/data/en_US/"
        return {"version": version,
                "items": self._fetch(folder + "item.json")["data"],
                "champions": self._fetch(folder + "champion.json")["data"],
                "runeStyles": self._fetch(folder + "runesReforged.json"),
                "spells": self._fetch(folder + "summoner.json")["data"]}


class HostError(Exception):
    """A command's error text, answered as the program answers a failed command."""


# What the program answers for a shown window of 1280x800 on a 1920x1080 screen.
_MONITOR = {"name": "bench", "position": {"x": 0, "y": 0},
            "size": {"width": 1920, "height": 1080}, "scaleFactor": 1}
WINDOW_ANSWERS = {"is_maximized": False, "scale_factor": 1,
                  "inner_size": {"width": 1280, "height": 800},
                  "outer_size": {"width": 1280, "height": 800},
                  "current_monitor": _MONITOR, "primary_monitor": _MONITOR,
                  "plugin:autostart|is_enabled": False, "log_path": "/tmp/brindleway.log"}


def chromium_like_for_like():
    """Debian's chromium as like ours as it goes: in the X session, composited with the same
    software GL (Mesa's llvmpipe, through ANGLE on GL), holding the six pages built for the
    simulated League's addresses in the same ranked game as the program's, with the fake
    statistics service and CDN answering; the first page is the start page, so there is no
    seventh tab. The pages' host calls reach the benchmark's stand-in host (`StandInHost`), so
    they hold the same static data as the program's pages. Returns the tree's memory once it
    settles, with whether its GPU process maps Mesa's software driver, the host calls by command
    and the CDN's files and images served."""
    chromium = shutil.which("chromium")
    if not chromium or not os.path.isdir(FAKE_DIST) or not os.environ.get("DISPLAY"):
        return None
    started = []
    try:
        live = fake_league.FakeLiveGame()
        started.append(live)
        stats, cdn = fake_league.FakeStats(), fake_league.FakeCdn()
        started += [stats, cdn]
        client = fake_league.FakeLeagueClient().start()
        started.append(client)
        fake_league.run_scenario(in_game_steps(), client, live, log=lambda _: None, speed=4.0)
        host = StandInHost(cdn, client, live)
        httpd, base = serve_folder(FAKE_DIST, host)
    except BaseException:
        _stop_fakes(started)
        raise
    profile = tempfile.mkdtemp(prefix="bw-bench-chromium-")
    port = fake_league.free_port()
    sandbox = ["--no-sandbox"] if os.geteuid() == 0 else []
    proc = subprocess.Popen([chromium, *sandbox, "--no-first-run", "--no-default-browser-check",
                             "--ozone-platform=x11", "--use-gl=angle", "--use-angle=gl",
                             "--ignore-gpu-blocklist", "--window-size=1280,800",
                             f"--user-data-dir={profile}", f"--remote-debugging-port={port}",
                             base + PAGES[0]],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        devtools = f"http://127.0.0.1:{port}/json"
        if not wait(lambda: _get(devtools + "/version") is not None, step=0.1):
            return None
        for page in PAGES[1:]:
            req = urllib.request.Request(f"{devtools}/new?{base}{page}", method="PUT")
            urllib.request.urlopen(req, timeout=10).read()
        # Every page has asked for the game data, and the build panel for its advice.
        wait(lambda: host.calls.get("static_data", 0) >= len(PAGES) - 1, 30, 0.2)
        wait(lambda: any("/slot" in r.path for r in stats.server.recorded("GET")), 30, 0.2)
        settle(proc.pid, limit=30)
        time.sleep(5.0)
        out = tree_memory(proc.pid)
        tabs = json.loads(_get(devtools) or b"[]")
        out["tabs"] = sum(t.get("type") == "page" for t in tabs)
        served = [r.path for r in cdn.server.recorded("GET")]
        out["data_files_served"] = sum(".json" in p for p in served)
        out["images_served"] = sum("/img/" in p for p in served)
        out["host_calls"] = dict(sorted(host.calls.items()))
        out["software_gl"] = any(
            "swrast" in m or "libgallium" in m or "llvmpipe" in m
            for p in tree(proc.pid) for m in _maps(p))
        if os.environ.get("BW_BENCH_CHROMIUM_DOM"):
            # After the figures: each tab brought to the front in turn (a tab behind others
            # is hidden, and the pages draw nothing that is not seen), then read.
            contents = {}
            for t in (t for t in tabs if t.get("type") == "page"):
                _get(f"{devtools}/activate/{t['id']}")
                time.sleep(4.0)
                contents[t["url"]] = chromium_page_contents(t["webSocketDebuggerUrl"])
            with open(os.environ["BW_BENCH_CHROMIUM_DOM"], "w", encoding="utf-8") as f:
                json.dump(contents, f, indent=2)
        if os.environ.get("BW_BENCH_CHROMIUM_SHOT"):
            subprocess.run(["import", "-window", "root", os.environ["BW_BENCH_CHROMIUM_SHOT"]],
                           check=False)
        return out
    finally:
        proc.kill()
        proc.wait()
        httpd.shutdown()
        _stop_fakes(started)
        shutil.rmtree(profile, ignore_errors=True)


# What a page shows: its text, its markup and the addresses of its images.
PAGE_CONTENTS = ("JSON.stringify({text: document.body.innerText, "
                 "html: document.body.innerHTML, images: [...document.images].map(i => i.src)})")


def chromium_page_contents(address):
    """A chromium tab's text and image addresses, through its DevTools WebSocket (Debian's
    python3-websocket): to check by eye that the like-for-like pages hold their data."""
    import websocket

    socket = websocket.create_connection(address, timeout=10)
    try:
        socket.send(json.dumps({"id": 1, "method": "Runtime.evaluate",
                                "params": {"expression": PAGE_CONTENTS}}))
        while True:
            message = json.loads(socket.recv())
            if message.get("id") == 1:
                return json.loads(message["result"]["result"]["value"])
    finally:
        socket.close()


def _stop_fakes(fakes):
    for fake in reversed(fakes):
        fake.stop()
        if getattr(fake, "folder", None):
            shutil.rmtree(fake.folder, ignore_errors=True)


def _maps(pid):
    try:
        with open(f"/proc/{pid}/maps") as f:
            return f.read().splitlines()
    except OSError:
        return []


def chromium_memory():
    """Today's figure: headless chromium without GPU, the six pages built for the real services
    (so no static data loads) and a seventh, blank tab."""
    chromium = shutil.which("chromium")
    if not chromium or not os.path.isdir(DIST):
        return None
    httpd, base = serve_folder(DIST)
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


@contextlib.contextmanager
def probe_in_game(park_seconds, *args):
    """The probe program (same shell, probe pages) in a game: overlay state pushed in game, then
    the pages parked on a long poll of `park_seconds`, so that only the shell itself runs.
    Gives the program's process."""
    channel = ProbeChannel()
    stats = fake_league.FakeStats(extra_route=channel.route)
    live = fake_league.FakeLiveGame(snapshots.build_snapshot(game_time=600.0))
    client = fake_league.FakeLeagueClient().start()
    root, env = folders()
    proc = subprocess.Popen([PROBE, *args], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        for label in LABELS:
            channel.wait(lambda r, l=label: r["label"] == l and r.get("ready"), label, limit=30)
        channel.call("set_overlay_state", {"config": overlay_config()})
        for label in LABELS:
            channel.call("probe:quiet", label=label)
        channel.park_seconds = park_seconds
        yield proc
    finally:
        proc.kill()
        proc.wait()
        for fake in (client, live, stats):
            fake.stop()
        shutil.rmtree(root, ignore_errors=True)


def idle_cpu_in_game(seconds=20.0):
    """The idle CPU of the probe program's tree in a game, its main window shown."""
    with probe_in_game(seconds + 30) as proc:
        time.sleep(2.0)  # the pages go back to waiting on their (now long) poll
        before, start = cpu_seconds(proc.pid), time.monotonic()
        time.sleep(seconds)
        used = cpu_seconds(proc.pid) - before
        return 100.0 * used / (time.monotonic() - start)


def probe_pages_memory(runs=3):
    """The floor under the memory figure: the tree's proportional set size with the same shell
    and six trivial pages (the probe program, windows hidden as in the game's hidden state, the
    pages parked), median of `runs` starts."""
    out = []
    for _ in range(runs):
        with probe_in_game(60, "--hidden") as proc:
            out.append(settle(proc.pid, limit=30))
    return out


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


def isolate():
    """As root, starts again in private network and process namespaces with loopback up, in a
    fresh X session of its own. Returns only where nothing is to be done."""
    if os.geteuid() != 0 or os.environ.get("BW_BENCH_ISOLATED") or not shutil.which("unshare"):
        return
    run_x = os.path.join(REPO, "tests", "e2e", "run-x.sh")
    command = ["unshare", "-n", "-p", "-f", "--mount-proc", "--", "bash", "-c",
               'ip link set lo up && exec "$@"', "bench", run_x, sys.executable,
               os.path.abspath(__file__), *sys.argv[1:]]
    sys.stdout.flush()
    os.execvpe(command[0], command, dict(os.environ, BW_BENCH_ISOLATED="1"))


def write_figures(name, figures):
    with open(os.path.join(BUILD, name), "w", encoding="utf-8") as f:
        json.dump(figures, f, indent=2)


def quick(rounds=1, seconds=20.0):
    """`--quick`: the game figures alone, for comparing two builds back to back: per state the
    CPU per process and per thread, and the memory of each process in the hidden state."""
    out = []
    for _ in range(rounds):
        figures = {}
        for state, settings in (("hidden", HIDDEN), ("shown", SHOWN)):
            session = GameSession(settings)
            try:
                if state == "shown":
                    wait(lambda: "overlay" in session.shown() and "minimap" in session.shown(),
                         20, 0.2)
                time.sleep(10.0)
                figures[state] = dict(windows_figures(session.proc.pid, seconds, STEADY_SECONDS,
                                                      session.live),
                                      shown=session.shown())
                if state == "hidden":
                    figures["memory_pss_mb"] = round(session.pss, 1)
                    figures["memory_pss_mb_by_process"] = {
                        f"{role} {p}": round(process_pss_kb(p) / 1024, 1)
                        for p, (role, *_) in process_times(session.proc.pid).items()}
            finally:
                session.close()
        print(json.dumps(figures), flush=True)
        out.append(figures)
    write_figures("desktop_bench_quick.json", out)


def session_figures(state, seconds=20.0):
    """One session of the game in `state` ("hidden" or "shown"): the CPU per process over its
    first `seconds` and a steady window beside a bare sleeper (`windows_figures`), and the tree's
    memory (distinct pages and PSS) once it settled."""
    session = GameSession(HIDDEN if state == "hidden" else SHOWN)
    try:
        if state == "shown":
            wait(lambda: "overlay" in session.shown() and "minimap" in session.shown(), 20, 0.2)
        time.sleep(10.0)
        figures = dict(windows_figures(session.proc.pid, seconds, STEADY_SECONDS, session.live),
                       shown=session.shown(),
                       memory={"distinct_mb": session.distinct, "pss_mb": round(session.pss, 1)})
    finally:
        session.close()
    return figures


def compare(rounds=3):
    """`--compare`: this build against the one BW_BUILD_BASE names, and this build with
    JavaScriptCore's optimising JIT let on again (`JSC_useDFGJIT=1`; the program holds it at
    its baseline JIT), taken in turn within each round so that they share the machine's load;
    then the like-for-like chromium. Medians of the rounds, with every run, in
    build/desktop_bench_compare.json."""
    global FAKE_DESKTOP
    after = FAKE_DESKTOP
    base = os.path.join(os.environ["BW_BUILD_BASE"], "tests", "e2e", "brindleway-fake")
    variants = [("before", base, {}, ("hidden", "shown")),
                ("after", after, {}, ("hidden", "shown"))]
    if os.environ.get("BW_BENCH_DFG", "1") != "0":
        variants.append(("after, DFG JIT on", after, {"JSC_useDFGJIT": "1"}, ("hidden",)))
    runs = {name: [] for name, *_ in variants}
    for _ in range(rounds):
        for name, desktop, env, states in variants:
            FAKE_DESKTOP = desktop
            saved = {k: os.environ.get(k) for k in env}
            os.environ.update(env)
            try:
                figures = {state: session_figures(state) for state in states}
            finally:
                for k, v in saved.items():
                    if v is None:
                        os.environ.pop(k, None)
                    else:
                        os.environ[k] = v
            print(json.dumps({name: figures}), flush=True)
            runs[name].append(figures)
    FAKE_DESKTOP = after
    chromium = [c for c in (chromium_like_for_like() for _ in range(rounds)) if c is not None]
    print(json.dumps({"chromium_like_for_like": chromium}), flush=True)
    today = [c for c in (chromium_memory() for _ in range(rounds)) if c is not None]
    print(json.dumps({"chromium_as_before_pss_mb": today}), flush=True)

    def median(values):
        values = [v for v in values if v is not None]
        return round(statistics.median(values), 2) if values else None

    summary = {}
    for name, *_, states in variants:
        for state in states:
            done = [r[state] for r in runs[name]]
            steady = [d["steady"] for d in done]
            summary[f"{name}, {state}"] = {
                "cpu_whole": median([d["whole_percent"] for d in steady]),
                "cpu_whole_runs": [d["whole_percent"] for d in steady],
                "cpu_first_20s": median([d["first"]["whole_percent"] for d in done]),
                "sleeper_us_per_wakeup_runs": [
                    d["bare_sleeper_50ms"]["microseconds_per_wakeup"] for d in done],
                "live_requests_per_second_runs": [
                    d.get("live", {}).get("requests_per_second") for d in steady],
                "loops_wakeups_per_second": {
                    loop: median([d["loops"][loop]["wakeups_per_second"] for d in steady])
                    for loop in LOOP_RATES},
                "client_watch_us_per_process_per_scan": median([
                    d["loops"]["bw-client-watch"]["microseconds_per_process_per_scan"]
                    for d in steady]),
                "distinct_mb": median([d["memory"]["distinct_mb"] for d in done]),
                "pss_mb": median([d["memory"]["pss_mb"] for d in done]),
                "distinct_mb_runs": [d["memory"]["distinct_mb"] for d in done]}
    summary["chromium like for like"] = {
        "distinct_mb": median([c["distinct_mb"] for c in chromium]),
        "pss_mb": median([c["pss_mb"] for c in chromium]),
        "runs": chromium}
    summary["chromium as before (headless, no GPU, no data, a blank tab)"] = {
        "pss_mb": median(today), "runs": today}
    print(json.dumps({"summary": summary}), flush=True)
    write_figures("desktop_bench_compare.json", {"runs": runs, "summary": summary})


def chromium_only(rounds=3):
    """`--chromium-only`: the like-for-like chromium of `--compare` alone, for a figure beside
    builds measured before; median of the rounds, with every run, in
    build/desktop_bench_chromium.json."""
    runs = [c for c in (chromium_like_for_like() for _ in range(rounds)) if c is not None]
    for run in runs:
        print(json.dumps({"chromium_like_for_like": run}), flush=True)
    if not runs:
        raise SystemExit("chromium like for like did not run: it needs Debian's chromium, "
                         f"{FAKE_DIST} and an X session")
    summary = {"distinct_mb": round(statistics.median(c["distinct_mb"] for c in runs), 1),
               "pss_mb": round(statistics.median(c["pss_mb"] for c in runs), 1),
               "distinct_mb_runs": [c["distinct_mb"] for c in runs]}
    print(json.dumps({"summary": summary}), flush=True)
    write_figures("desktop_bench_chromium.json", {"runs": runs, "summary": summary})


def memory(rounds=1):
    """`--memory`: where the memory of the tree is in the hidden state, by process and by kind of
    mapping, with each process's threads by name."""
    out = []
    for _ in range(rounds):
        session = GameSession(HIDDEN)
        try:
            time.sleep(10.0)
            roles = process_times(session.proc.pid)
            distinct = {}
            figures = {"memory_pss_mb": round(pss_mb(session.proc.pid), 1),
                       "distinct_mb": distinct_pages(list(roles), distinct), "processes": {}}
            for p, (role, *_) in roles.items():
                kinds = memory_by_kind(p)
                for kind, pages in distinct.items():
                    if kind[0] == p and kind[1] in kinds:
                        kinds[kind[1]]["distinct_mb"] = round(pages * PAGE_SIZE / 1048576, 1)
                figures["processes"][f"{role} {p}"] = {
                    "pss_mb": round(sum(k["pss_mb"] for k in kinds.values()), 1),
                    "private_mb": round(sum(k["private_mb"] for k in kinds.values()), 1),
                    "distinct_mb": round(sum(k.get("distinct_mb", 0) for k in kinds.values()), 1),
                    "by_kind": kinds, "threads": threads_by_name(p)}
        finally:
            session.close()
        print(json.dumps(figures), flush=True)
        out.append(figures)
    write_figures("desktop_bench_memory.json", out)


# ----- Each page's polls, counted where the pages call the host ---------------------------------

# The snapshot polls of each page in the hidden state (`HIDDEN`: the HUD's prompt and strip and
# the minimap's timers off, so those pages ask nothing), a second: the build panel's and the
# lanes' (1 s), the scouting's (5 s), and the main page's live-game state and build advice (2 s
# each), its game clock (3 s) and its Game tab's build panel (1 s).
SNAPSHOT_POLLS = {"overlay.html": 1.0, "lanes.html": 1.0, "scout.html": 0.2,
                  "index.html": 0.5 + 0.5 + 1 / 3 + 1.0}
# Where the web extension has read a page's command and address, before a shared read joins
# another page's: every call of every page passes there.
CHANNEL_CALL_LINE = "auto call = std::make_shared<Call>();"


def polls(rounds=1, seconds=60.0):
    """`--polls`: each page's commands a second in the game with the overlays hidden, beside the
    snapshot polls' rates, counted in the web process by gdb (a `dprintf` where the web extension
    takes each call of each page's channel; the remote inspector is no use here, for it lets
    hidden pages' timers run as in shown ones), with the requests that reached the fake game
    over the same span."""
    source = os.path.join(REPO, "src", "shell", "gtk", "web_extension.cpp")
    with open(source, encoding="utf-8") as f:
        line = next(i for i, text in enumerate(f, 1) if CHANNEL_CALL_LINE in text)
    out = []
    for _ in range(rounds):
        session = GameSession(HIDDEN)
        try:
            time.sleep(10.0)
            web = next(p for p, (role, _) in process_times(session.proc.pid).items()
                       if role == "web process")
            since = time.monotonic()
            traced = subprocess.run(
                ["timeout", "-s", "INT", str(seconds), "gdb", "-q", "-batch", "-p", str(web),
                 "-ex", "set pagination off", "-ex", "set breakpoint pending on",
                 "-ex", f'dprintf web_extension.cpp:{line},"BWCALL %s %s\\n", '
                        "uri._M_dataplus._M_p, name._M_dataplus._M_p",
                 "-ex", "continue"], capture_output=True, text=True).stdout
            until = time.monotonic()
            counts = {}
            for call in traced.splitlines():
                if call.startswith("BWCALL "):
                    _, address, command = call.split(" ", 2)
                    key = (address.rsplit("/", 1)[-1], command)
                    counts[key] = counts.get(key, 0) + 1
            span = until - since
            figures = {"seconds": round(span, 1), "pages": {},
                       "live": live_figures(session.live, since, until)}
            for (page, command), n in sorted(counts.items()):
                row = figures["pages"].setdefault(page, {})
                row[command] = round(n / span, 3)
                if command == "live_game_data" and page in SNAPSHOT_POLLS:
                    row["live_game_data_meant"] = round(SNAPSHOT_POLLS[page], 3)
        finally:
            session.close()
        print(json.dumps(figures), flush=True)
        out.append(figures)
    write_figures("desktop_bench_polls.json", out)


# ----- The hidden state's JavaScript by page (the engine's remote inspector) ----------------------

class InspectorPage:
    """One page of the tree through WebKit's remote inspector (its HTTP server's WebSocket for the
    page's target): commands into the page and the events it sends back, read on a thread."""

    def __init__(self, address, name, url):
        import websocket  # Debian's python3-websocket; only this mode needs it

        self.name, self.url = name, url
        self.events, self.answers, self.target = [], {}, None
        self.lock, self.next_id = threading.Condition(), 0
        self.socket = websocket.create_connection(address, timeout=10)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        # The page target inside the page's debuggable; every command goes through it.
        with self.lock:
            self.lock.wait_for(lambda: self.target is not None, 10)

    def _read(self):
        while True:
            try:
                text = self.socket.recv()
            except Exception:  # the socket closed; a reader never raises
                return
            if not text:
                return
            message = json.loads(text)
            with self.lock:
                method, params = message.get("method"), message.get("params", {})
                if method == "Target.targetCreated":
                    info = params.get("targetInfo", {})
                    if info.get("type") == "page":
                        self.target = info.get("targetId")
                elif method == "Target.dispatchMessageFromTarget":
                    inner = json.loads(params.get("message", "{}"))
                    if "id" in inner:
                        self.answers[inner["id"]] = inner
                    else:
                        self.events.append(inner)
                self.lock.notify_all()

    def call(self, method, limit=30.0, **params):
        with self.lock:
            self.next_id += 1
            ident = self.next_id
        inner = json.dumps({"id": ident, "method": method, "params": params})
        self.socket.send(json.dumps({"id": ident, "method": "Target.sendMessageToTarget",
                                     "params": {"targetId": self.target, "message": inner}}))
        with self.lock:
            self.lock.wait_for(lambda: ident in self.answers, limit)
            return self.answers.pop(ident, {"error": "no answer"})

    def take_events(self, method):
        with self.lock:
            taken = [e for e in self.events if e.get("method") == method]
            self.events = [e for e in self.events if e.get("method") != method]
            return [e.get("params", {}) for e in taken]

    def close(self):
        with contextlib.suppress(Exception):
            self.socket.close()


def inspector_pages(port, limit=30.0):
    """The six pages of the tree as the remote inspector's HTTP server lists them: (label, the
    WebSocket address of its target, its address)."""
    import html
    import re

    found = []

    def listed():
        page = _get(f"http://127.0.0.1:{port}/")
        if page is None:
            return False
        text = page.decode("utf-8", "replace")
        rows = re.findall(r'<div class="targetname">(.*?)</div><div class="targeturl">(.*?)</div>'
                          r".*?/socket/(\d+)/(\d+)/(\w+)", text, re.S)
        found[:] = [(html.unescape(url), f"ws://127.0.0.1:{port}/socket/{c}/{t}/{kind}")
                    for _, url, c, t, kind in rows]
        return len(found) >= len(PAGES)

    wait(listed, limit, 0.5)
    out = []
    for url, address in found:
        path = urllib.parse.urlparse(url).path.rsplit("/", 1)[-1] or "index.html"
        label = "main" if path == "index.html" else path.removesuffix(".html")
        out.append((label, address, url))
    return sorted(out)


def by_page(rounds=1, seconds=60.0):
    """`--by-page`: which page's JavaScript spends what in the game with the overlays hidden.
    The program runs with WebKit's remote inspector (its HTTP server on a loopback port, set by
    WEBKIT_INSPECTOR_HTTP_SERVER in the environment; nothing in the program or pages changes).
    Every page's debugger is asked for the scripts the page loaded (each page has its own copy of
    the shared modules, so the engine's source ids tell the pages apart), then the engine's
    sampling profiler (a sample each millisecond while JavaScript runs) runs over the one engine
    that all six pages share for `seconds`, and each page's script profiler counts the entries
    into that page's JavaScript by kind. Each sample goes to the page whose scripts are on its
    stack. The tree's CPU per process is measured over the same span, with the debugger and the
    profiler's own cost in it, and without them in a session of its own just before."""
    port = fake_league.free_port()
    out = []
    for _ in range(rounds):
        plain = session_figures("hidden", seconds)
        os.environ["WEBKIT_INSPECTOR_HTTP_SERVER"] = f"127.0.0.1:{port}"
        try:
            session = GameSession(HIDDEN)
        finally:
            os.environ.pop("WEBKIT_INSPECTOR_HTTP_SERVER", None)
        pages = []
        try:
            time.sleep(10.0)
            for label, address, url in inspector_pages(port):
                pages.append(InspectorPage(address, label, url))
            owner = {}
            for page in pages:
                page.call("Debugger.enable")
                time.sleep(0.5)  # the page's scripts are announced on enabling
                for script in page.take_events("Debugger.scriptParsed"):
                    ident = str(script.get("scriptId"))
                    # An id that two pages announce tells neither (None: no page).
                    owner[ident] = page.name if owner.get(ident, page.name) == page.name else None
            for i, page in enumerate(pages):
                page.call("ScriptProfiler.startTracking", includeSamples=(i == 0))
            cpu = cpu_breakdown(session.proc.pid, seconds)
            for page in pages:
                page.call("ScriptProfiler.stopTracking")
            time.sleep(1.0)
            figures = {"cpu_without_profiler": {k: plain["first"][k]
                                                for k in ("whole_percent", "processes")},
                       "cpu_with_profiler": cpu, "seconds": seconds,
                       **page_accounts(pages, owner)}
        finally:
            for page in pages:
                page.close()
            session.close()
        print(json.dumps(figures), flush=True)
        out.append(figures)
    write_figures("desktop_bench_by_page.json", out)


def frame_name(frame):
    """A stack frame as its function's name, its script's file and the column in it (the pages
    are minified to one line)."""
    where = frame.get("url", "").rsplit("/", 1)[-1]
    return f'{frame.get("name") or "(anonymous)"} {where}:{frame.get("column")}' if where else \
        (frame.get("name") or "(anonymous)")


def page_accounts(pages, owner):
    """Per page: the entries into its JavaScript by kind (the host's calls through the engine's
    API, microtasks, the rest: timers and event handlers) and the profiler's samples whose stack
    holds its scripts, with the functions that were running most often."""
    accounts = {page.name: {"entries_by_kind": {}, "samples": 0, "top_functions": {}}
                for page in pages}
    accounts["no page's script"] = {"samples": 0, "top_functions": {}}
    samples = []
    for page in pages:
        for update in page.take_events("ScriptProfiler.trackingUpdate"):
            kinds = accounts[page.name]["entries_by_kind"]
            kind = update.get("event", {}).get("type", "?")
            kinds[kind] = kinds.get(kind, 0) + 1
        for done in page.take_events("ScriptProfiler.trackingComplete"):
            samples += (done.get("samples") or {}).get("stackTraces", [])
    for trace in samples:
        frames = trace.get("stackFrames", [])
        name = next((owner[str(f.get("sourceID"))] for f in frames
                     if owner.get(str(f.get("sourceID")))), "no page's script")
        account = accounts[name]
        account["samples"] += 1
        own = [f for f in frames if owner.get(str(f.get("sourceID")))]
        for key, frame in (("top_functions", frames[0] if frames else None),
                           ("outermost_functions", own[-1] if own else None)):
            function = frame_name(frame) if frame else "-"
            if key == "top_functions" and own and frame is not own[0]:
                function += " in " + frame_name(own[0])  # an engine function the page called
            account.setdefault(key, {})
            account[key][function] = account[key].get(function, 0) + 1
    total = sum(a["samples"] for a in accounts.values())
    for account in accounts.values():
        for key in ("top_functions", "outermost_functions"):
            account[key] = dict(sorted(account.get(key, {}).items(), key=lambda kv: -kv[1])[:8])
        account["share"] = round(account["samples"] / total, 3) if total else None
    return {"samples": total, "pages": accounts}

def warm_shader_cache():
    """One Mesa shader cache for all the sessions of a run, filled by a session in the game before
    any is measured: a player's machine keeps the cache from one start to the next, so only the
    first start ever compiles the compositor's shaders (with software GL, LLVM's code and the
    compiler's heap take about 25 MB more in that start). Returns the folder to remove, or None
    where BW_BENCH_COLD_SHADERS is set (every session compiles afresh, as at a first start) or
    the cache folder was given."""
    if os.environ.get("BW_BENCH_COLD_SHADERS") or os.environ.get("MESA_SHADER_CACHE_DIR"):
        return None
    folder = tempfile.mkdtemp(prefix="bw-bench-shaders-")
    os.environ["MESA_SHADER_CACHE_DIR"] = folder
    GameSession(HIDDEN).close()
    return folder


# A desktop runs hundreds of processes, the benchmark's namespace about fifteen: this many idle
# ones are started beside the program for the whole run (BW_BENCH_IDLE_PROCESSES).
IDLE_PROCESSES = int(os.environ.get("BW_BENCH_IDLE_PROCESSES", "400"))


@contextlib.contextmanager
def idle_processes(count):
    """`count` processes that sleep for the whole run, as a desktop's many idle ones do."""
    started = [subprocess.Popen(["sleep", "86400"]) for _ in range(count)]
    try:
        yield
    finally:
        for proc in started:
            proc.kill()
        for proc in started:
            proc.wait()


def main():
    isolate()
    cache = warm_shader_cache()
    try:
        with idle_processes(IDLE_PROCESSES):
            measure()
    finally:
        if cache:
            shutil.rmtree(cache, ignore_errors=True)


def measure():
    rounds = int(os.environ.get("BW_BENCH_ROUNDS", "1"))
    if "--memory" in sys.argv:
        memory(rounds)
        return
    if "--quick" in sys.argv:
        quick(rounds)
        return
    if "--by-page" in sys.argv:
        by_page(rounds)
        return
    if "--polls" in sys.argv:
        polls(rounds)
        return
    if "--chromium-only" in sys.argv:
        chromium_only(int(os.environ.get("BW_BENCH_ROUNDS", "3")))
        return
    if "--compare" in sys.argv:
        compare(int(os.environ.get("BW_BENCH_ROUNDS", "3")))
        return
    figures = {}
    game = real_pages_in_game()
    chromium_runs = [m for m in (chromium_memory() for _ in range(3)) if m is not None]
    chromium = statistics.median(chromium_runs) if chromium_runs else None
    program = game["memory_pss_mb"]
    floor_runs = probe_pages_memory()
    floor = statistics.median(floor_runs)
    figures["real_pages_in_game"] = {"hidden": game["hidden"], "shown": game["shown"]}
    for state in ("hidden", "shown"):
        print(json.dumps({f"cpu_in_game_{state}": game[state],
                          "target": "whole <= 1 % (aim 0.6 %)" if state == "hidden" else "whole <= 2 %"}),
              flush=True)
    figures["memory_pss_mb"] = {"brindleway": program, "brindleway_runs": game["memory_pss_mb_runs"],
                                "chromium": chromium and round(chromium, 1),
                                "chromium_runs": [round(m, 1) for m in chromium_runs],
                                "ratio": chromium and round(program / chromium, 3),
                                "probe_pages": round(floor, 1),
                                "probe_pages_runs": [round(m, 1) for m in floor_runs],
                                "probe_pages_ratio": chromium and round(floor / chromium, 3),
                                "targets": "ratio <= 0.4"}
    print(json.dumps({"memory_pss_mb": figures["memory_pss_mb"]}), flush=True)
    figures["idle_cpu_percent_of_one_core"] = round(idle_cpu_in_game(), 2)
    print(json.dumps({"idle_cpu_probe_pages": figures["idle_cpu_percent_of_one_core"],
                      "target": "<= 1 %"}), flush=True)
    rates = {n: round(live_requests_per_second(n), 3) for n in (1, 4, 16)}
    figures["live_requests_per_second"] = rates
    print(json.dumps({"live_requests_per_second": rates, "target": "<= 1.12/s"}), flush=True)
    starts = cold_starts()
    figures["cold_start_seconds"] = [round(s, 3) for s in starts]
    figures["cold_start_median_seconds"] = round(statistics.median(starts), 3)
    print(json.dumps({"cold_start_seconds": figures["cold_start_seconds"],
                      "target": "median < 1 s"}), flush=True)
    write_figures("desktop_bench.json", figures)


if __name__ == "__main__":
    main()
