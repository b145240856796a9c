"""The real program under Xvfb against the simulated League client, live game and statistics
service (run inside tests/e2e/run-x.sh). BW_DESKTOP names build/brindleway and BW_E2E_PROBE the
same program serving the probe pages (tests/e2e/probe_pages); CTest sets them."""

import base64
import os
import shutil
import statistics
import subprocess
import unittest

from league import GAME_TITLE, LABELS, ProbeChannel, fake_league, overlay_config, snapshots
import status_notifier
from test_desktop import (DESKTOP, GI_PYTHON, colours_in, screenshot, user_folders, wait_for, window_info,
                          six_windows, windows_by_title, xdo)

PROBE = os.environ.get("BW_E2E_PROBE", "")


def log_text(root):
    path = os.path.join(root, "xdg_data_home", "app.thornmere.brindleway", "logs", "brindleway.log")
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def start(exe, env, *args):
    return subprocess.Popen([exe, *args], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def stop(process):
    if process.poll() is None:
        process.kill()
    process.wait()


def open_game_window(geometry):
    """A window titled as the game, in front: its process and its window id."""
    game = subprocess.Popen(["xmessage", "-title", GAME_TITLE, "-geometry", geometry, "the game"],
                            stderr=subprocess.DEVNULL)
    pattern = "^" + GAME_TITLE.replace("(", r"\(").replace(")", r"\)") + "$"
    window = wait_for(lambda: xdo("search", "--onlyvisible", "--name", pattern),
                      "the game window")[0]
    xdo("windowactivate", "--sync", window)
    return game, window


def wait_quietly(predicate, limit):
    """Polls like wait_for but gives False instead of failing."""
    try:
        return wait_for(predicate, "", limit)
    except AssertionError:
        return False


def mapped(window_id):
    return window_info(window_id).get("Map State") == "IsViewable"


@unittest.skipUnless(DESKTOP and os.path.exists(DESKTOP), "build/brindleway was not built")
class RealProgram(unittest.TestCase):
    def setUp(self):
        self.root, self.env = user_folders()
        self.addCleanup(shutil.rmtree, self.root, True)

    def launch(self, *args):
        process = start(DESKTOP, self.env, *args)
        self.addCleanup(stop, process)
        windows = six_windows(process)
        wait_for(lambda: "Brindleway 1.6.0 started" in log_text(self.root), "the start line")
        return process, windows

    def test_start_and_second_launch(self):
        process, windows = self.launch()
        main = windows["Brindleway"]
        wait_for(lambda: mapped(main), "main to be shown")
        self.assertRegex(log_text(self.root), r"(?m)^\d+ INFO  Brindleway 1\.6\.0 started$")
        screenshot("league-main-started.png")

        # A second launch hands over to the first, which brings main forward, and ends with 0.
        xdo("windowminimize", "--sync", main)
        wait_for(lambda: not mapped(main), "main to be minimized")
        second = subprocess.run([DESKTOP], env=self.env, capture_output=True, timeout=30)
        self.assertEqual(second.returncode, 0, second.stderr)
        wait_for(lambda: mapped(main), "main to come forward")
        self.assertEqual(process.poll(), None)

        # Closing main is covered with the close-to-tray flag set both ways by the desktop tests;
        # here the page pushes its stored preferences at a moment the test cannot see.

    def test_hidden_start_keeps_main_hidden(self):
        _, windows = self.launch("--hidden")
        self.assertEqual(window_info(windows["Brindleway"]).get("Map State"), "IsUnMapped")


@unittest.skipUnless(DESKTOP and os.path.exists(DESKTOP), "build/brindleway was not built")
class Tray(unittest.TestCase):
    """The status-icon fallback embedded in an XEmbed tray (trayer) at the screen's top left, with
    no StatusNotifier watcher on the session bus."""

    def setUp(self):
        self.root, self.env = user_folders()
        self.addCleanup(shutil.rmtree, self.root, True)

    def test_left_click_shows_main_and_quit_ends_with_zero(self):
        if not shutil.which("trayer"):
            self.skipTest("no XEmbed tray (install trayer)")
        tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "left", "--widthtype",
                                 "pixel", "--width", "48", "--heighttype", "pixel", "--height",
                                 "32", "--SetDockType", "false"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop, tray)
        wait_for(lambda: xdo("search", "--pid", str(tray.pid), "--class", "."), "the tray window")
        process = start(DESKTOP, self.env, "--hidden")
        self.addCleanup(stop, process)
        windows = six_windows(process)
        main = windows["Brindleway"]
        # The icon docks at the tray's left end once the program has found no StatusNotifier
        # watcher; until then a click finds nothing, so click until it works.
        wait_for(lambda: xdo("mousemove", "16", "16", "click", "1") is not None
                 and wait_quietly(lambda: mapped(main), 1.0), "a left click to show main")
        screenshot("league-tray.png")

        # The menu's last item is "Quit"; its keyboard grab comes a moment after the click.
        def quit_from_menu():
            xdo("mousemove", "16", "16", "click", "3")
            wait_quietly(lambda: False, 0.3)
            xdo("key", "Up", "Return")
            return wait_quietly(lambda: process.poll() is not None, 1.0)

        wait_for(quit_from_menu, "Quit from the tray menu")
        self.assertEqual(process.returncode, 0)

    def test_without_a_tray_the_program_runs_on(self):
        process = start(DESKTOP, self.env)
        self.addCleanup(stop, process)
        windows = six_windows(process)
        wait_for(lambda: mapped(windows["Brindleway"]), "main to be shown")
        # With neither a StatusNotifier watcher nor an XEmbed tray nobody shows the icon: the
        # program must run on.
        self.assertFalse(wait_quietly(lambda: process.poll() is not None, 2.0), process.returncode)


@unittest.skipUnless(DESKTOP and os.path.exists(DESKTOP) and GI_PYTHON,
                     "needs build/brindleway and python3-gi")
class StatusNotifierTray(unittest.TestCase):
    """The tray under a StatusNotifier watcher and host (tests/e2e/status_notifier.py): the
    item's activation and its dbusmenu items do what the clicks on the fallback icon do."""

    def test_activate_shows_main_and_the_menu_items_open_and_quit(self):
        root, env = user_folders()
        self.addCleanup(shutil.rmtree, root, True)
        watcher = status_notifier.Watcher(GI_PYTHON)
        self.addCleanup(watcher.stop)
        process = start(DESKTOP, env, "--hidden")
        self.addCleanup(stop, process)
        windows = six_windows(process)
        main = windows["Brindleway"]
        watcher.expect(lambda l: l.get("registered") == f"org.kde.StatusNotifierItem-"
                       f"{process.pid}-1", "the item's registration")
        self.assertFalse(mapped(main))

        # A left click in the host.
        watcher.run("call", method="Activate")
        wait_for(lambda: mapped(main), "Activate to show main")
        wait_for(lambda: colours_in(screenshot("league-status-notifier-activate.png"),
                                    window_info(main)) > 1, "main's page to draw")
        # Minimized, it comes back the same way; the middle click is not a left click.
        xdo("windowminimize", "--sync", main)
        wait_for(lambda: not mapped(main), "main to be minimized")
        watcher.run("call", method="SecondaryActivate")
        watcher.run("call", method="Activate")
        wait_for(lambda: mapped(main), "Activate to restore main")

        items = watcher.run("menu")
        self.assertEqual([label for _, label, _ in items], ["Open Brindleway", "Quit"])
        xdo("windowminimize", "--sync", main)
        wait_for(lambda: not mapped(main), "main to be minimized")
        watcher.run("click", id=items[0][0])
        wait_for(lambda: mapped(main), "Open Brindleway to show main")
        watcher.run("click", id=items[1][0])
        wait_for(lambda: process.poll() is not None, "Quit to end the program")
        self.assertEqual(process.returncode, 0)


@unittest.skipUnless(PROBE and os.path.exists(PROBE), "the end-to-end probe was not built")
class ProbePages(unittest.TestCase):
    """One probe program against the fakes for all cases: pages that report events and run the
    test's commands through the real bridge."""

    @classmethod
    def setUpClass(cls):
        cls.channel = ProbeChannel()
        cls.stats = fake_league.FakeStats(extra_route=cls.channel.route)
        cls.live = fake_league.FakeLiveGame(snapshots.build_snapshot(game_time=600.0))
        cls.client = fake_league.FakeLeagueClient().start()
        cls.root, env = user_folders()
        cls.process = start(PROBE, env, "--hidden")
        cls.channel.pages_ready(cls.process)

    @classmethod
    def tearDownClass(cls):
        stop(cls.process)
        for fake in (cls.client, cls.live, cls.stats):
            fake.stop()
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_heartbeat_reaches_every_page_about_once_a_second(self):
        for label in LABELS:
            # Heartbeats sent before the page listened wait for it and arrive together with its
            # ready report: the pace counts from a moment after that.
            ready = self.channel.wait(lambda r, l=label: r["label"] == l and r.get("ready"),
                                      f"{label}'s probe page")["received"] + 0.5

            def paced(l=label):
                return [r["received"] for r in self.channel.events("heartbeat", l)
                        if r["received"] > ready]

            self.channel.wait(lambda r: len(paced()) >= 3, f"three heartbeats in {label}")
            times = paced()
            gap = statistics.median(b - a for a, b in zip(times, times[1:]))
            self.assertTrue(0.5 < gap < 1.5, (label, gap))

    def test_the_web_process_has_the_programs_web_extension(self):
        # The extension runs every event in the pages with one message to the web process.
        def web_processes():
            found = []
            for pid in os.listdir("/proc"):
                try:
                    with open(f"/proc/{pid}/stat") as f:
                        parent = int(f.read().rsplit(")", 1)[1].split()[1])
                    with open(f"/proc/{pid}/cmdline", "rb") as f:
                        command = f.read()
                except (OSError, ValueError, IndexError):
                    continue
                if parent == self.process.pid and b"WebKitWebProcess" in command:
                    found.append(pid)
            return found

        def maps(pid):
            with open(f"/proc/{pid}/maps") as f:
                return f.read()

        pids = wait_for(web_processes, "the web process")
        self.assertEqual(len(pids), 1, "the six views share one web process")
        self.assertIn("/web-extensions/brindleway-web-extension.so", maps(pids[0]))
        # Every page's commands take the extension's direct channel, and are answered there.
        for label in LABELS:
            self.assertEqual(self.channel.call("probe:door", label=label)["value"], "channel",
                             label)
            answer = self.channel.call("log_path", label=label)
            self.assertTrue(answer["ok"] and answer["value"].endswith(".log"), (label, answer))

    def test_the_direct_channel_reads_names_whole_and_lone_surrogates_as_replacements(self):
        # A name read only up to its NUL would run log_path.
        answer = self.channel.call("log_path\0evil")
        self.assertEqual(answer, dict(answer, ok=False,
                                      error="a command name may not hold a NUL character"))
        # JSON.stringify writes a lone surrogate as its escape, which reads as U+FFFD.
        answer = self.channel.call("write_log", {"level": "INFO", "message": "half \ud800 pair"})
        self.assertTrue(answer["ok"], answer)
        wait_for(lambda: "half \ufffd pair" in log_text(self.root), "the entry with U+FFFD")

    def test_client_requests_round_trip_and_follow_a_restart(self):
        answer = self.channel.call("lcu_request", {"method": "get",
                                                   "path": "/lol-summoner/v1/current-summoner"})
        self.assertEqual(answer["value"], fake_league.DEFAULT_CLIENT_STATE["summoner"], answer)
        sent = self.client.server.recorded("GET", "/lol-summoner/v1/current-summoner")[-1]
        expected = base64.b64encode(f"riot:{self.client.password}".encode()).decode()
        self.assertEqual(sent.headers["Authorization"], "Basic " + expected)

        old_port = self.client.port
        self.client.restart()
        self.assertNotEqual(self.client.port, old_port)
        answer = self.channel.call("lcu_request", {"method": "GET",
                                                   "path": "/lol-gameflow/v1/gameflow-phase"})
        self.assertEqual(answer, dict(answer, ok=True, value="None"))
        self.assertTrue(self.client.server.recorded("GET", "/lol-gameflow/v1/gameflow-phase"))

    def test_a_failed_change_is_logged_as_an_error(self):
        path = "/lol-matchmaking/v1/ready-check/accept"
        answer = self.channel.call("lcu_request", {"method": "POST", "path": path})
        self.assertFalse(answer["ok"])
        line = wait_for(lambda: [l for l in log_text(self.root).splitlines() if " ERROR " in l],
                        "the ERROR line")[-1]
        self.assertIn("LCU POST " + path, line)

    def test_live_game_data_is_the_fake_games_snapshot(self):
        answer = self.channel.call("live_game_data", label="overlay")
        self.assertEqual(answer["value"], self.live.snapshot, answer.get("error"))

    def test_tab_over_the_game_shows_the_overlay_and_a_purchase_reaches_the_pages(self):
        fetched = len(self.live.requests)
        answer = self.channel.call("set_overlay_state", {"config": overlay_config()})
        self.assertTrue(answer["ok"], answer)
        game, _ = open_game_window("800x600+40+40")
        self.addCleanup(stop, game)
        overlay = windows_by_title(self.process.pid)["Brindleway Overlay"]
        shown_before = len(self.channel.events("overlay-shown"))
        xdo("keydown", "Tab")
        try:
            wait_for(lambda: mapped(overlay), "the overlay to be shown")
            self.channel.wait(lambda r: len(self.channel.events("overlay-shown")) > shown_before,
                              "overlay-shown")
            screenshot("league-overlay-tab.png")
            self.assertEqual(" ".join(xdo("getactivewindow", "getwindowname")), GAME_TITLE)
        finally:
            xdo("keyup", "Tab")
        wait_for(lambda: not mapped(overlay), "the overlay to hide when Tab is let go")

        # A purchase: the active player's items grow in the game's next snapshot. In game, the
        # program watches the game's snapshot; two fetches since the state was pushed mean that
        # the first one, of the old snapshot, was answered (one fetch is out at a time).
        wait_for(lambda: len(self.live.requests) >= fetched + 2, "the program to watch the game")
        bought = len(self.channel.events("purchase"))
        self.live.snapshot = snapshots.build_snapshot(game_time=1200.0)
        self.channel.wait(lambda r: len(self.channel.events("purchase")) > bought, "purchase")

        # The same when activePlayer carries only its summoner name, as some clients send it:
        # the program still finds the player, once it read the items it held already.
        fetched = len(self.live.requests)
        self.live.snapshot = snapshots.build_snapshot(game_time=1200.0,
                                                      active_names="summonerName")
        wait_for(lambda: len(self.live.requests) >= fetched + 2, "the program to read the game")
        bought = len(self.channel.events("purchase"))
        self.live.snapshot = snapshots.build_snapshot(game_time=1500.0,
                                                      active_names="summonerName")
        self.channel.wait(lambda r: len(self.channel.events("purchase")) > bought,
                          "purchase with only the summoner name")


if __name__ == "__main__":
    unittest.main()
