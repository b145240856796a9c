"""brindleway.exe under wine with its real pages: the Windows program built for the simulated
League (tools/fake_league), over the Chromium stand-in WebView2 runtime
(tools/webview2_standin/chromium.cpp), whose driver (chromium_driver.mjs) runs each window's page
in a headless Chromium. One walk from Home through champion select and a game: the six windows'
pages, a lock-in import through the Windows host, the build panel's advice and an enemy item alert
in the game, and a page of another origin refused. Screenshots of the pages go to
build/artifacts/win32-real-pages/. Run by the Windows CTest set inside scripts/windows-tests.sh
(its wine prefix and X session); BW_WIN32_FAKE and BW_IDLE_PROBE name the programs."""

import glob
import json
import os
import shutil
import subprocess
import threading
import time
import unittest

from league import STATIC_DATA_FILES, fake_league, static_data_asks
from test_desktop import wait_for
from test_journey import Scenario, image_lines, line_with

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PROGRAM = os.environ.get("BW_WIN32_FAKE", "")
IDLE = os.environ.get("BW_IDLE_PROBE", "")
DRIVER = os.path.join(ROOT, "tools", "webview2_standin", "chromium_driver.mjs")
ARTIFACTS = os.path.join(os.environ.get("BW_ARTIFACTS", os.path.join(ROOT, "build", "artifacts")),
                         "win32-real-pages")
# Each window's page.
PAGES = {"Brindleway": "index.html", "Brindleway Overlay": "overlay.html",
         "Brindleway Lanes": "lanes.html", "Brindleway Minimap": "minimap.html",
         "Brindleway HUD": "hud.html", "Brindleway Scouting": "scout.html"}
APP = "brindleway://localhost/"
AHRI = 103


def app_folders():
    """The program's folders in the wine prefix: the log's (local) and the settings' (roaming)."""
    users = os.path.join(os.environ["WINEPREFIX"], "drive_c", "users")
    return glob.glob(os.path.join(users, "*", "AppData", "*", "app.thornmere.brindleway"))


def log_text():
    for folder in app_folders():
        path = os.path.join(folder, "logs", "brindleway.log")
        if os.path.exists(path):
            with open(path, encoding="utf-8", errors="replace") as f:
                return f.read()
    return ""


class Driver:
    """The stand-in runtime's driver: its port for the program, and the test's requests."""

    def __init__(self):
        self.process = subprocess.Popen(["node", DRIVER], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        self.port = json.loads(self.process.stdout.readline())["port"]
        self.next_id = 0
        self.lock = threading.Lock()

    def ask(self, op, **fields):
        with self.lock:
            self.next_id += 1
            self.process.stdin.write(json.dumps(dict(fields, id=self.next_id, op=op)) + "\n")
            reply = json.loads(self.process.stdout.readline())
        assert reply["id"] == self.next_id, reply
        if not reply["ok"]:
            raise AssertionError(f"{op}: {reply['error']}")
        return reply["value"]

    def stop(self):
        # The driver closes its browser and ends once its input closes.
        self.process.stdin.close()
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()


class WineClient(fake_league.FakeLeagueClient):
    """The simulated client, whose process is a Windows one named LeagueClientUx.exe, so that
    the Windows program finds it (and its lockfile beside it) in wine's process list."""

    def _start_process(self):
        exe = os.path.join(self.install_dir, "LeagueClientUx.exe")
        shutil.copy(IDLE, exe)
        # The probe waits until its standard input closes.
        self.process = subprocess.Popen(["wine", exe], stdin=subprocess.PIPE,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        process = self.process
        super().stop()
        if process:
            process.stdin.close()


@unittest.skipUnless(PROGRAM and os.path.exists(PROGRAM), "the Windows brindleway-fake was not built")
@fake_league.game_data.needed
@unittest.skipUnless(shutil.which("node") and os.path.exists("/usr/bin/chromium"),
                     "node or chromium is missing")
class RealPagesUnderWine(unittest.TestCase):
    def setUp(self):
        for folder in app_folders():
            shutil.rmtree(folder, True)
        self.stats = fake_league.FakeStats()
        self.cdn = fake_league.FakeCdn()
        self.live = fake_league.FakeLiveGame(None)
        self.client = WineClient().start()
        for fake in (self.stats, self.cdn, self.live, self.client):
            self.addCleanup(fake.stop)
        self.driver = Driver()
        self.addCleanup(self.driver.stop)
        os.makedirs(ARTIFACTS, exist_ok=True)

    def launch(self):
        env = dict(os.environ, BW_CHROMIUM_DRIVER=str(self.driver.port))
        process = subprocess.Popen(["wine", PROGRAM], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)

        def stop():
            if process.poll() is None:
                process.kill()
                process.wait()
        self.addCleanup(stop)
        return process

    # -- helpers --
    def phase_seen(self, before, after, limit=60):
        line = f"Phase: {before} -> {after}"
        wait_for(lambda: line in log_text(), f"the page to see {after}", limit)

    def text(self, title):
        return self.driver.ask("text", title=title)

    def showing(self, title, *parts, limit=60):
        """Waits until the page of the window shows every part; gives its text."""
        last = {}

        def read():
            last["text"] = self.text(title)
            return all(part in last["text"] for part in parts) and last["text"]
        try:
            return wait_for(read, f"{title} to show {parts}", limit)
        except AssertionError as error:
            raise AssertionError(f"{error}; it showed {last.get('text')!r}") from None

    def shot(self, title, name):
        path = os.path.join(ARTIFACTS, name)
        self.driver.ask("screenshot", title=title, path=path)
        return path

    def read_off(self, title, name, *parts):
        """The page's screenshot, and the line that tesseract reads off it with every part, as
        the Linux journey reads its windows."""
        path = self.shot(title, name)
        view = next(v for v in self.driver.ask("views") if v["title"] == title)
        lines = image_lines(path, (0, 0, view["width"], view["height"]))
        line = line_with(lines, *parts)
        self.assertTrue(line, (parts, lines))
        return line

    def requests(self, method, path_start):
        return [r for r in self.client.requests
                if r.method == method and r.path.startswith(path_start)]

    def test_the_windows_program_walks_a_game_with_its_real_pages(self):
        self.launch()
        # Six windows, each with its real page from the app's origin, loaded through the
        # program's own resource handler.
        views = wait_for(lambda: (v := self.driver.ask("views")) and len(v) == 6
                         and all(view["url"].startswith(APP) for view in v) and v,
                         "the six windows' pages", limit=90)
        self.assertEqual({v["title"]: v["url"] for v in views},
                         {title: APP + page for title, page in PAGES.items()})
        for view in views:
            # The program's policy, with the hashes of its pages' scripts, came with each page.
            self.assertIn("script-src", view["policy"] or "", view)
            self.assertIn("'sha256-", view["policy"], view)
        main = next(v for v in views if v["title"] == "Brindleway")
        self.assertGreater(main["width"], 600)

        # Home with the simulated client's player.
        self.phase_seen("no client", "None", limit=90)
        self.showing("Brindleway", "Fake Player")
        self.read_off("Brindleway", "01-home.png", "Fake Player#EUW")

        # Champion select, and the lock-in's import through the Windows host.
        walk = Scenario("ranked-game", self.client, self.live)
        for say, before, after in (("Lobby", "None", "Lobby"),
                                   ("Searching", "Lobby", "Matchmaking"),
                                   ("Ready check", "Matchmaking", "ReadyCheck"),
                                   ("Champion select: Ahri hovered", "ReadyCheck", "ChampSelect")):
            walk.play(say)
            self.phase_seen(before, after)
        wait_for(lambda: self.requests("GET", f"/lol-perks/v1/recommended-pages/champion/{AHRI}/"),
                 "the hovered champion's recommended pages")
        self.showing("Brindleway", "Champion select", "Ahri", "Rune pages")
        self.read_off("Brindleway", "02-champ-select.png", "Champion select")
        self.read_off("Brindleway", "02-champ-select.png", "Rune pages")
        walk.play("Champion select: Ahri locked")
        wait_for(lambda: self.requests("PUT", "/lol-item-sets/v1/item-sets/"),
                 "the item set to be written", limit=60)
        wait_for(lambda: "Imported runes, spells and the item set for Ahri" in log_text(),
                 "the import's log line")
        pages = self.requests("POST", "/lol-perks/v1/pages")
        self.assertEqual(len(pages), 1)
        self.assertEqual(pages[0].body["name"], "Brindleway: Ahri")
        self.assertEqual(len(pages[0].body["selectedPerkIds"]), 9)
        spells = self.requests("PATCH", "/lol-champ-select/v1/session/my-selection")
        self.assertEqual(sorted(spells[0].body.values()), [4, 14])
        self.shot("Brindleway", "03-champ-select-locked.png")
        # The static data came from one load of the CDN's files through the Windows host, for
        # all six windows' pages.
        self.assertEqual(static_data_asks(self.cdn), {name: 1 for name in STATIC_DATA_FILES})

        # In the game: the build panel's advice, then the lane opponent's finished item.
        walk.play("Game starting")
        self.phase_seen("ChampSelect", "GameStart")
        for say in ("Loading screen", "Minions", "First blood", "First back", "Infernal Drake",
                    "Sorcerer's Shoes"):
            walk.play(say)
        self.phase_seen("GameStart", "InProgress")
        # The build panel's advice: what to build toward, or the best items, and what to buy.
        last = {}

        def advice():
            # innerText gives the letters as the style shows them (some sections in capitals).
            last["text"] = text = self.text("Brindleway Overlay")
            words = text.lower()
            return (("building toward" in words or "best items" in words)
                    and ("buy now" in words or "save for" in words) and text)
        try:
            panel = wait_for(advice, "the build panel's advice", limit=60)
        except AssertionError as error:
            raise AssertionError(f"{error}; it showed {last.get('text')!r}") from None
        finally:
            self.shot("Brindleway Overlay", "04-build-panel.png")
        self.assertNotIn("LANE", panel)
        walk.play("Syndra finishes")
        alert = self.showing("Brindleway Overlay", "LANE", limit=60)
        self.assertIn("Luden", alert)
        self.shot("Brindleway Overlay", "05-enemy-item-alert.png")

        # A page of another origin in a window's view cannot call a command.
        refused = self.driver.ask("foreign", title="Brindleway Scouting",
                                  origin="http://127.0.0.1:8787", command="lcu_request")
        self.assertEqual(refused["answers"][0]["id"], 1, refused)
        self.assertEqual(refused["answers"][0]["status"], 403, refused)
        self.assertIn("may not call commands", refused["answers"][0]["text"], refused)
        self.assertEqual(self.driver.ask("not_modelled"), [])


if __name__ == "__main__":
    unittest.main()
