"""What the main window says while it waits, in the program built for the simulated League
(BW_FAKE_DESKTOP), run inside tests/e2e/run-x.sh: a start without Riot's static data that says
why, offers "Try again" and recovers by itself once the data can be had, one load of the static
data for every window, a "Try again" in the main window that every window's page follows, and the
data within about 10 s of Riot's servers coming back; the Game tab through the queue, the ready check and the loading screen; a
review whose match Riot never publishes."""

import copy
import os
import shutil
import subprocess
import time
import unittest

from league import STATIC_DATA_FILES, fake_league, static_data_asks
from test_desktop import (screenshot, user_folders, wait_for, watch, window_info, six_windows,
                          xdo)
from test_game_tab import changed_screenshot, settled_screenshot, window_pixels
from test_home import asked, history

FAKE_DESKTOP = os.environ.get("BW_FAKE_DESKTOP", "")
# Places in the main window (1080 x 760): the side navigation's tabs and the player search.
HOME_TAB = (90, 120)
GAME_TAB = (90, 164)
TIERS_TAB = (90, 203)
PATCH_TAB = (90, 244)
SETTINGS_TAB = (90, 724)
# The "Alignment preview" switch of "Minimap & HUD alignment", with the Settings tab scrolled
# to its end.
MINIMAP_PREVIEW_SWITCH = (1001, 137)
SEARCH = (110, 74)


# The static-data notice's "Try again": a column through the button, whose row depends on how many
# lines the notice's text takes.
TRY_AGAIN_X = 290


def try_again_row(path, info):
    """The middle row of the "Try again" button (light blue) in the main window's screenshot."""
    pixels, width = window_pixels(path, info, (TRY_AGAIN_X, 0, 1, 400))
    rows = [y for y in range(400)
            if pixels[3 * y + 2] > 200 and pixels[3 * y] < 150 and pixels[3 * y + 1] > 150]
    if not rows:
        raise AssertionError(f"no Try again button in {path} at x {TRY_AGAIN_X}")
    return (rows[0] + rows[-1]) // 2


@unittest.skipUnless(FAKE_DESKTOP and os.path.exists(FAKE_DESKTOP),
                     "the program for the simulated League was not built")
class Waits(unittest.TestCase):
    def setUp(self):
        self.root, self.env = user_folders()
        self.addCleanup(shutil.rmtree, self.root, True)
        self.stats = None
        self.cdn = None

    def fakes(self, state=None, cdn=True, stats_route=None):
        self.stats = fake_league.FakeStats(extra_route=stats_route)
        self.addCleanup(self.stats.stop)
        if cdn:
            self.start_cdn()
        self.client = fake_league.FakeLeagueClient(state).start()
        self.addCleanup(self.client.stop)

    def start_cdn(self):
        self.cdn = fake_league.FakeCdn()
        self.addCleanup(self.cdn.stop)

    def launch(self):
        process = subprocess.Popen([FAKE_DESKTOP], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (process.kill(), process.wait()))
        watch(self, process)
        windows = six_windows(process)
        self.main = windows["Brindleway"]
        wait_for(lambda: window_info(self.main).get("Map State") == "IsViewable",
                 "main to be shown")
        self.info = window_info(self.main)
        return self.main

    def click(self, x, y):
        xdo("windowactivate", "--sync", self.main)
        xdo("mousemove", "--window", self.main, str(x), str(y), "click", "1")
        xdo("mousemove", "0", "0")

    def test_without_static_data_it_says_why_and_recovers_on_its_own(self):
        self.fakes(cdn=False)
        self.launch()
        time.sleep(3)
        settled_screenshot("offline-home.png", self.info)

        # A valid Riot ID: the search says why nothing opens yet.
        self.click(*SEARCH)
        xdo("type", "--delay", "20", "Someone#EUW")
        xdo("key", "Return")
        time.sleep(1)
        settled_screenshot("offline-search.png", self.info)

        # Riot's servers come back: the page gets its data at its next try, by itself, and the
        # waiting search opens the profile.
        self.start_cdn()
        wait_for(lambda: asked(self.cdn, "/cdn/"), "the page to try again", limit=90)
        wait_for(lambda: asked(self.stats, "/api/insights?"), "Home to load", limit=60)
        time.sleep(3)
        settled_screenshot("offline-recovered-search.png", self.info)
        xdo("key", "Escape")
        time.sleep(2)
        settled_screenshot("offline-recovered-home.png", self.info)

    def test_one_load_of_the_static_data_serves_every_window(self):
        # Six windows' pages start together and each asks for the static data: the CDN sees one
        # versions list and one of each data file for the whole program, and no more later.
        self.fakes()
        self.launch()
        wait_for(lambda: asked(self.stats, "/api/insights?"), "Home to load", limit=90)
        time.sleep(5)
        self.assertEqual(static_data_asks(self.cdn), {name: 1 for name in STATIC_DATA_FILES})

    def test_one_try_again_and_one_recovery_serve_every_window(self):
        # Riot's servers answer 503: the program's one load fails, and the pages of all six
        # windows try again through it, each every 10 s.
        self.fakes(cdn=False)
        self.start_cdn()
        self.cdn.down = True
        self.launch()
        versions = lambda: len(asked(self.cdn, "/api/versions.json"))  # noqa: E731
        wait_for(lambda: versions() >= 2, "the pages to try again", limit=60)
        path = settled_screenshot("down-home.png", self.info)
        # "Try again" in the main window makes every window's page try at once; the program
        # joins their tries into a load of its own, well before any page's own next try.
        before = versions()
        self.click(TRY_AGAIN_X, try_again_row(path, self.info))
        wait_for(lambda: versions() > before, "a try at once", limit=3)
        # Riot's servers come back: the next try loads the data, within about 10 s, and that one
        # load serves every window's page: the CDN sees no second set of requests.
        self.cdn.down = False
        champions = lambda: [r for r in asked(self.cdn, "/cdn/")  # noqa: E731
                             if r.path.endswith("/data/en_US/champion.json")]
        wait_for(lambda: champions(), "the program to have its data", limit=15)
        wait_for(lambda: asked(self.stats, "/api/insights?"), "Home to load", limit=30)
        loaded = versions()
        time.sleep(12)  # longer than any page's wait before its next try
        self.assertEqual(versions(), loaded)
        self.assertEqual(len(champions()), 1)
        settled_screenshot("down-recovered-home.png", self.info)

    def test_the_game_tab_follows_the_phase(self):
        self.fakes()
        self.launch()
        wait_for(lambda: self.client.server.recorded("GET", "/lol-gameflow/v1/gameflow-phase"),
                 "the page to read the phase", limit=60)
        self.click(*GAME_TAB)
        for phase, name in (("Matchmaking", "queue"), ("ReadyCheck", "match-found"),
                            ("GameStart", "loading")):
            self.client.set(phase=phase)
            time.sleep(3)
            settled_screenshot(f"game-tab-{name}.png", self.info)

    def test_the_tier_list_and_the_patch_notes_name_one_patch(self):
        self.fakes()
        self.launch()
        wait_for(lambda: asked(self.stats, "/api/insights?"), "Home to load", limit=90)
        self.click(*TIERS_TAB)
        wait_for(lambda: asked(self.stats, "/api/champions"), "the tier list's statistics")
        time.sleep(2)
        settled_screenshot("tier-list-patch.png", self.info)
        self.click(*PATCH_TAB)
        wait_for(lambda: asked(self.stats, "/api/patch"), "the patch notes")
        time.sleep(2)
        settled_screenshot("patch-notes-patch.png", self.info)

    def test_the_minimap_preview_keeps_the_camp_timers_clear_of_the_path(self):
        self.fakes()
        self.launch()
        time.sleep(3)
        self.click(*SETTINGS_TAB)
        time.sleep(2)
        self.click(640, 400)
        xdo("key", "End")
        time.sleep(1)
        self.click(*MINIMAP_PREVIEW_SWITCH)
        time.sleep(3)
        screenshot("minimap-preview.png")

    def test_a_scoreboard_counts_one_baron_and_one_inhibitor_in_the_singular(self):
        # The statistics service's match of one Baron and one inhibitor, just ended; it is
        # published at its third request, 60 s after the first.
        state = copy.deepcopy(fake_league.DEFAULT_CLIENT_STATE)
        now = int(time.time() * 1000)
        state["matches"] = history(now)
        newest = next(g for g in state["matches"]["games"]["games"] if g["gameId"] == 7001)
        newest["gameId"] = 7100000042
        newest["gameCreation"] = now - (newest["gameDuration"] + 60) * 1000
        self.fakes(state)
        self.launch()
        wait_for(lambda: asked(self.stats, "/api/insights?"), "Home to load", limit=90)
        board = "/api/breakdown?matchId=EUW1_7100000042"
        # Home may still grow as its cards load: scroll to the end and open the newest match
        # again until its review asks.
        for _ in range(10):
            self.click(700, 70)
            xdo("key", "End")
            time.sleep(1)
            self.click(420, 535)
            time.sleep(2)
            if asked(self.stats, board):
                break
        wait_for(lambda: len(asked(self.stats, board)) >= 3, "the published review", 120)
        time.sleep(3)
        self.click(700, 300)
        for _ in range(4):
            xdo("key", "Page_Down")
        time.sleep(1)
        settled_screenshot("match-review-scoreboard.png", self.info)

    def test_a_review_that_riot_never_publishes_ends_with_a_final_text(self):
        state = copy.deepcopy(fake_league.DEFAULT_CLIENT_STATE)
        now = int(time.time() * 1000)
        state["matches"] = history(now)
        # The newest game ended a minute ago: its row reads "26m · 1m ago".
        newest = next(g for g in state["matches"]["games"]["games"] if g["gameId"] == 7001)
        newest["gameCreation"] = now - (newest["gameDuration"] + 60) * 1000

        def unpublished(method, raw_path, body):
            if method == "GET" and raw_path.startswith(("/api/breakdown?", "/api/match/")):
                return 404, {"error": "not found"}, "application/json"
            return None

        self.fakes(state, stats_route=unpublished)
        self.launch()
        wait_for(lambda: asked(self.stats, "/api/insights?"), "Home to load", limit=90)
        # A game later the player has more LP: Home reads the ranks again at the phase's change
        # and the LP graph has two points of one day, its axis the two times.
        ranks = "/lol-ranked/v1/current-ranked-stats"
        before = len(self.client.server.recorded("GET", ranks))
        # The axis shows the two readings' times to the minute: they differ once the clock has
        # passed the end of the minute of Home's first reading, half a minute on average.
        time.sleep(60 - time.time() % 60 + 0.5)
        with self.client._lock:
            self.client.state["rankedStats"]["queues"][0]["leaguePoints"] = 61
        self.client.set(phase="Lobby")
        wait_for(lambda: len(self.client.server.recorded("GET", ranks)) > before,
                 "Home to read the ranks again", limit=30)
        time.sleep(2)
        settled_screenshot("home-tab-recent.png", self.info)
        # End scrolls to the recent matches; the rows above the last are the reviewable games,
        # the older one (3 hours ago) first. The click goes there once the window shows the
        # scroll and holds still.
        self.click(700, 70)
        top = window_pixels(settled_screenshot("home-tab-recent-matches.png", self.info),
                            self.info)[0]
        xdo("key", "End")
        changed_screenshot("home-tab-recent-matches.png", self.info, top)
        self.click(420, 585)
        wait_for(lambda: asked(self.stats, "/api/breakdown?matchId=EUW1_700"), "the review")
        time.sleep(2)
        settled_screenshot("match-review-gave-up.png", self.info)


if __name__ == "__main__":
    unittest.main()
