"""The real main page's Game tab in the program built for the simulated League (its statistics
service and CDN are the fakes'), run inside tests/e2e/run-x.sh: a game in progress with the build
panel and the lane table, and a Swiftplay lobby whose first pick is imported into the fake
client. BW_FAKE_DESKTOP names that program; CTest sets it."""

import json
import os
import shutil
import subprocess
import unittest
import urllib.parse

from league import fake_league, snapshots
from test_desktop import screenshot, user_folders, wait_for, window_info, six_windows, xdo

FAKE_DESKTOP = os.environ.get("BW_FAKE_DESKTOP", "")
HERE = os.path.dirname(os.path.abspath(__file__))
ACCENT = (100, 210, 255)  # the filled buttons' colour, #64d2ff


def load_stats():
    with open(os.path.join(HERE, "fixtures", "game-tab-stats.json"), encoding="utf-8") as f:
        table = json.load(f)
    table.pop("_about", None)
    return table


def stats_route(table, asked):
    """Answers a statistics path with its query from the table, else the bare path, else none."""
    def route(method, raw_path, body):
        if method != "GET" or not raw_path.startswith("/api/champions/"):
            return None
        asked.append(raw_path)
        path = urllib.parse.urlsplit(raw_path).path
        answer = table.get(raw_path, table.get(path))
        return (200, answer, "application/json") if answer is not None else None
    return route


def window_pixels(path, info, box=None):
    """The RGB bytes of the window's rectangle in a screenshot, or of `box` (x, y, width,
    height) inside it, with the box's width."""
    x0, y0 = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
    x, y, width, height = box or (0, 0, int(info["Width"]), int(info["Height"]))
    raw = subprocess.run(["convert", path, "-crop", f"{width}x{height}+{x0 + x}+{y0 + y}",
                          "+repage", "-depth", "8", "rgb:-"], capture_output=True,
                         check=True).stdout
    return raw, width


def settled_screenshot(name, info):
    """A screenshot once the window's content stopped changing between two shots."""
    previous = None

    def still():
        nonlocal previous
        path = screenshot(name)
        pixels = window_pixels(path, info)[0]
        same, previous = pixels == previous, pixels
        return same and path
    return wait_for(still, f"the window to settle for {name}", limit=60)


def changed_screenshot(name, info, before):
    """A screenshot once the window's content differs from `before` (its pixels in an earlier
    shot) and then stopped changing: what a step did, however long it took to show."""
    wait_for(lambda: window_pixels(screenshot(name), info)[0] != before,
             f"the window to change for {name}")
    return settled_screenshot(name, info)


def colours(raw):
    return len({raw[i:i + 3] for i in range(0, len(raw), 3)})


def accent_buttons(path, info):
    """Centres of the filled buttons in the window, top to bottom, on the screen: runs of at
    least 40 pixels of the accent colour on rows close together (the label breaks the rows it
    crosses), at least 10 rows tall."""
    raw, width = window_pixels(path, info)
    height = len(raw) // (width * 3)
    close = lambda i: all(abs(raw[i + k] - ACCENT[k]) <= 6 for k in range(3))  # noqa: E731
    buttons = []
    for y in range(height):
        row, start = y * width * 3, None
        for x in range(width + 1):
            if x < width and close(row + x * 3):
                start = x if start is None else start
                continue
            if start is not None and x - start >= 40:
                last = buttons[-1] if buttons else None
                near = last and y - last["bottom"] <= 16
                if near and start < last["right"] and x > last["left"]:
                    last.update(bottom=y, left=min(start, last["left"]),
                                right=max(x, last["right"]))
                else:
                    buttons.append({"top": y, "bottom": y, "left": start, "right": x})
            start = None
    x0, y0 = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
    return [(x0 + (b["left"] + b["right"]) // 2, y0 + (b["top"] + b["bottom"]) // 2)
            for b in buttons if b["bottom"] - b["top"] >= 10]


@unittest.skipUnless(FAKE_DESKTOP and os.path.exists(FAKE_DESKTOP),
                     "the program for the simulated League was not built")
class GameTab(unittest.TestCase):
    def setUp(self):
        self.root, env = user_folders()
        self.addCleanup(shutil.rmtree, self.root, True)
        self.asked = []
        self.stats = fake_league.FakeStats(extra_route=stats_route(load_stats(), self.asked))
        self.addCleanup(self.stats.stop)
        self.cdn = fake_league.FakeCdn()
        self.addCleanup(self.cdn.stop)
        self.live = fake_league.FakeLiveGame(None)
        self.addCleanup(self.live.stop)
        self.client = fake_league.FakeLeagueClient().start()
        self.addCleanup(self.client.stop)
        self.process = subprocess.Popen([FAKE_DESKTOP], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop)
        self.windows = six_windows(self.process)
        self.main = self.windows["Brindleway"]
        wait_for(lambda: window_info(self.main).get("Map State") == "IsViewable",
                 "main to be shown")
        # The page connects to the fake client before the test moves it on.
        wait_for(lambda: self.client.server.recorded("GET", "/lol-gameflow/v1/gameflow-phase"),
                 "the page to read the phase", limit=60)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()

    def test_a_game_shows_the_build_panel_and_the_lanes(self):
        self.live.snapshot = snapshots.build_snapshot(game_time=600.0)
        self.client.set(phase="InProgress")
        # The build panel asks for its slot options, the lanes need the advice's detail.
        wait_for(lambda: any("/slot?" in p for p in self.asked), "the build panel's statistics",
                 limit=60)
        wait_for(lambda: any(p.startswith("/api/champions/103?") for p in self.asked),
                 "the advice's statistics", limit=60)
        wait_for(lambda: self.live.requests, "the page to read the game")
        info = window_info(self.main)
        # The lanes card stands beside the build panel, in the right half of the content area;
        # without it that half would be the plain backdrop.
        lanes_card = (720, 180, 300, 200)
        wait_for(lambda: colours(window_pixels(screenshot("game-tab-live.png"), info,
                                               lanes_card)[0]) > 20,
                 "the lane table beside the build panel", limit=90)

    def test_a_tft_game_maps_no_overlay_with_the_live_data_silent_or_answering(self):
        # Teamfight Tactics reaches InProgress as any game; its live data says little or nothing.
        tft = {"gameData": {"queue": {"id": 1100, "gameMode": "TFT", "mapId": 22}},
               "map": {"id": 22, "gameMode": "TFT"}}
        answering = {"activePlayer": {"summonerName": "Fox Fire#EUW"}, "allPlayers": [],
                     "events": {"Events": []},
                     "gameData": {"gameMode": "TFT", "gameTime": 300.0, "mapName": "Map22",
                                  "mapNumber": 22, "mapTerrain": "Default"}}
        self.client.set(phase="InProgress", gameflowSession=tft)
        info = window_info(self.main)
        for name, snapshot in (("game-tab-tft-silent.png", None), ("game-tab-tft.png", answering)):
            self.live.snapshot = snapshot
            asked = len(self.live.requests)
            wait_for(lambda: len(self.live.requests) > asked + 2, "the page to read the game",
                     limit=60)
            settled_screenshot(name, info)
            # The minimap and the HUD would show without Tab in a League game; here neither does.
            for title in ("Brindleway Minimap", "Brindleway HUD", "Brindleway Overlay"):
                self.assertNotEqual(window_info(self.windows[title]).get("Map State"),
                                    "IsViewable", f"{title} over a TFT game ({name})")

    def test_a_swiftplay_lobby_import_writes_the_pick_into_the_client(self):
        slots = [
            {"championId": 103, "positionPreference": "MIDDLE",
             "perks": "{\"perkIds\":[],\"perkStyle\":0,\"perkSubStyle\":0}", "spell1": 4,
             "spell2": 12, "skinId": 103000},
            {"championId": 86, "positionPreference": "TOP", "perks": "", "spell1": 4,
             "spell2": 12, "skinId": 86000},
        ]
        self.client.set(phase="Lobby",
                        gameflowSession={"gameData": {"queue": {"id": 480}}, "map": {"id": 11}},
                        lobby={"gameConfig": {"queueId": 480},
                               "localMember": {"puuid": "fake-puuid-0001", "playerSlots": slots}})
        wait_for(lambda: "/api/champions/86?position=TOP" in self.asked,
                 "Garen's ranked statistics (too few Swiftplay games)", limit=60)
        info = window_info(self.main)
        # Four Import buttons: two pages per pick. The first is pick 1's best page.
        buttons = wait_for(lambda: (b := accent_buttons(screenshot("game-tab-swiftplay.png"),
                                                        info)) and len(b) >= 4 and b,
                           "the Import buttons", limit=60)
        xdo("mousemove", str(buttons[0][0]), str(buttons[0][1]), "click", "1")

        def written():
            with self.client._lock:
                perks = self.client.state["lobby"]["localMember"]["playerSlots"][0]["perks"]
            return json.loads(perks).get("perkIds") or None

        perk_ids = wait_for(written, "the pick's runes in the client", limit=30)
        self.assertEqual(perk_ids[0], 8112)
        with self.client._lock:
            after = self.client.state["lobby"]["localMember"]["playerSlots"]
        self.assertEqual([after[0]["spell1"], after[0]["spell2"]], [4, 14])
        self.assertEqual(after[1], slots[1])
        # The item set went in too: the detail has 640 games and item rows.
        wait_for(lambda: self.client.state["itemSets"].get("itemSets"), "the item set", limit=30)
        xdo("mousemove", "0", "0")
        settled_screenshot("game-tab-swiftplay.png", info)


if __name__ == "__main__":
    unittest.main()
