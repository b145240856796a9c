"""The real main page's Home tab in the real program, built for the simulated League's addresses
(BW_FAKE_DESKTOP), against the simulated client, statistics service and CDN: Home loads, a recent
match opens its review, and back returns (run inside tests/e2e/run-x.sh; CTest sets the paths)."""

import copy
import json
import os
import shutil
import subprocess
import time
import unittest
import urllib.parse

from league import fake_league
from test_desktop import user_folders, wait_for, watch, window_info, six_windows, xdo
from test_game_tab import changed_screenshot, settled_screenshot, window_pixels

FAKE_DESKTOP = os.environ.get("BW_FAKE_DESKTOP", "")
# The game data the fake CDN serves; beside the repository unless the environment names it.
DDRAGON = fake_league.DDRAGON
HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "..", "..", "pages", "test", "fixtures", "match-review.json")


def history(now_ms):
    """Three games of the player, newest first: two reviewable ranked games and a custom game."""
    def game(game_id, hours_ago, champion_id, queue_id=420, win=True):
        return {
            "gameId": game_id, "queueId": queue_id, "gameDuration": 26 * 60 + 24,
            "gameCreation": now_ms - hours_ago * 3_600_000,
            "participants": [{
                "championId": champion_id, "timeline": {"lane": "MIDDLE", "role": "SOLO"},
                "stats": {"win": win, "kills": 8, "deaths": 3, "assists": 11,
                          "totalMinionsKilled": 200, "neutralMinionsKilled": 12,
                          "visionScore": 27, "goldEarned": 13000,
                          "totalDamageDealtToChampions": 24310,
                          "item0": 3020, "item1": 1056, "item2": 3089}}],
        }
    return {"platformId": "EUW1", "games": {"games": [
        game(7003, 30, 238, queue_id=0, win=False),
        game(7002, 3, 238, win=False),
        game(7001, 1, 103),
    ]}}


class StatsAnswers:
    """The statistics service's answers for the match of the review, by path and query."""

    def __init__(self, riot_id):
        with open(FIXTURE, encoding="utf-8") as f:
            fixture = json.load(f)
        reviewed = dict(fixture["breakdown"], review=fixture["review"])
        query = "riotId=" + urllib.parse.quote(riot_id, safe="")
        benchmarks = {"cs": 7, "vision": 0.8, "takedowns": 0.5, "deaths": 0.2, "damage": 700,
                      "scope": "champion"}
        self.routes = {
            f"/api/insights?{query}": {
                "games": 12,
                "deaths": [{"x": 7200, "y": 7400, "minute": 8.2, "area": "mid"},
                           {"x": 4200, "y": 9800, "minute": 19, "area": "jungle"}],
                "deathPattern": {"share": 0.5, "area": "mid", "phase": "early"},
                "recalls": {"first": {"minute": 6.4, "gold": 1320}, "avgGold": 1410,
                            "opponentFirst": None, "laterThanOpponent": None},
                "matchups": [],
            },
            "/api/benchmarks/103?queue=420&position=MIDDLE": benchmarks,
            "/api/benchmarks/238?queue=420&position=MIDDLE": benchmarks,
        }
        for match_id in ("EUW1_7001", "EUW1_7002"):
            self.routes[f"/api/match/{match_id}"] = {"durationMin": 26.4, "teams": []}
            self.routes[f"/api/breakdown?matchId={match_id}&{query}"] = fixture["breakdown"]
            self.routes[f"/api/breakdown?matchId={match_id}&{query}&review=1"] = reviewed

    def route(self, method, raw_path, body):
        if method == "GET" and raw_path in self.routes:
            return 200, self.routes[raw_path], "application/json"
        return None


def asked(fake, prefix):
    """The GET requests a fake received whose path (with its query) begins with the prefix."""
    return [r for r in fake.requests if r.method == "GET" and r.path.startswith(prefix)]


@unittest.skipUnless(FAKE_DESKTOP and os.path.exists(FAKE_DESKTOP), "brindleway-fake was not built")
@fake_league.game_data.needed
class HomeTab(unittest.TestCase):
    def setUp(self):
        state = copy.deepcopy(fake_league.DEFAULT_CLIENT_STATE)
        summoner = state["summoner"]
        riot_id = f"{summoner['gameName']}#{summoner['tagLine']}"
        state["matches"] = history(int(time.time() * 1000))
        self.answers = StatsAnswers(riot_id)
        self.stats = fake_league.FakeStats(extra_route=self.answers.route)
        self.cdn = fake_league.FakeCdn(root=DDRAGON)
        self.client = fake_league.FakeLeagueClient(state).start()
        for fake in (self.client, self.cdn, self.stats):
            self.addCleanup(fake.stop)
        self.root, self.env = user_folders()
        self.addCleanup(shutil.rmtree, self.root, True)

    def launch(self):
        process = subprocess.Popen([FAKE_DESKTOP], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (process.kill(), process.wait()))
        watch(self, process)
        windows = six_windows(process)
        main = windows["Brindleway"]
        wait_for(lambda: window_info(main).get("Map State") == "IsViewable", "main to be shown")
        return main, window_info(main)

    def test_home_opens_a_match_review_and_back_returns(self):
        main, info = self.launch()
        insights = "/api/insights?"
        wait_for(lambda: asked(self.stats, insights), "Home to ask for the insights", 90)
        history_path = "/lol-match-history/v1/products/lol/current-summoner/matches"
        wait_for(lambda: asked(self.client.server, history_path), "Home to read the history")
        wait_for(lambda: asked(self.stats, "/api/benchmarks/"), "the performance scores")
        # The page-in animation and the images settle before the picture.
        settled_screenshot("home-tab.png", info)

        # End scrolls the page to the recent matches, whose last row is the custom game; the two
        # rows above it are the reviewable games.
        xdo("windowactivate", "--sync", main)
        xdo("mousemove", "--window", main, "700", "70", "click", "1")
        top = window_pixels(settled_screenshot("home-tab-matches.png", info), info)[0]
        xdo("key", "End")
        # Scrolled once the window shows something else and holds still: the click goes there.
        changed_screenshot("home-tab-matches.png", info, top)
        xdo("mousemove", "--window", main, "420", "585", "click", "1")
        wait_for(lambda: asked(self.stats, "/api/breakdown?matchId=EUW1_700"), "the review")
        wait_for(lambda: asked(self.stats, "/api/match/EUW1_700"), "the scoreboard request")
        settled_screenshot("match-review.png", info)

        # The review starts at the top of the tab, below the title and the fake client's
        # full-screen banner; its back button sits at the hero's top left.
        before = len(asked(self.stats, insights))
        xdo("mousemove", "--window", main, "300", "248", "click", "1")
        wait_for(lambda: len(asked(self.stats, insights)) > before, "Home to show again")
        settled_screenshot("home-after-review.png", info)


if __name__ == "__main__":
    unittest.main()
