"""The real program and pages, built for the simulated League's addresses, with the statistics
service down (every request answered 503, as by a proxy in front of a service that is down), run
inside tests/e2e/run-x.sh: Home, the tier list, champion select, the scouting cards of the
loading screen and a game in the Game tab each say that the service could not be reached, never
that there are not enough games, and no wait goes on for ever. One program walks all five; each
leaves a screenshot in build/artifacts/stats-down/, whose text tesseract reads. BW_FAKE_DESKTOP
names brindleway-fake; CTest sets it."""

import copy
import os
import shutil
import time
import unittest

from league import fake_league, snapshots
from test_champ_select import AHRI, champ_select
from test_desktop import ARTIFACTS, screenshot, user_folders, wait_for, watch, window_info, xdo
from test_desktop import six_windows
from test_game_tab import accent_buttons, settled_screenshot
from test_home import history
from test_journey import line_with, screen_lines
from test_league import mapped, open_game_window, start, stop

FAKE_DESKTOP = os.environ.get("BW_FAKE_DESKTOP", "")
DDRAGON = fake_league.DDRAGON
DOWN = ("Could not reach", "statistics")
# The side bar's tabs, from the window's top left.
GAME_TAB = (90, 161)
TIERS_TAB = (90, 202)
# Texts a failure must never be shown as, and texts of a page that went wrong.
NEVER = ("Not enough games", "appear after a few", "Reading your recent", "Loading…", "NaN",
         "undefined")
# Of those, the texts of a wait that is still going: a screen is read as it ends once none shows
# (its cards each end their wait on their own, one a moment after the other).
WAITING = ("Reading your recent", "Loading…", "Reading their")


def still_waiting(lines):
    return any(text in line.text for line in lines for text in WAITING)


@unittest.skipUnless(FAKE_DESKTOP and os.path.exists(FAKE_DESKTOP), "brindleway-fake was not built")
@fake_league.game_data.needed
class StatisticsServiceDown(unittest.TestCase):
    def setUp(self):
        state = copy.deepcopy(fake_league.DEFAULT_CLIENT_STATE)
        state["matches"] = history(int(time.time() * 1000))
        self.stats = fake_league.FakeStats(down=True)
        self.cdn = fake_league.FakeCdn(root=DDRAGON)
        self.live = fake_league.FakeLiveGame(None)
        self.client = fake_league.FakeLeagueClient(state).start()
        for fake in (self.stats, self.cdn, self.live, self.client):
            self.addCleanup(fake.stop)
        self.root, self.env = user_folders()
        self.addCleanup(shutil.rmtree, self.root, True)
        os.makedirs(os.path.join(ARTIFACTS, "stats-down"), exist_ok=True)

    def asked(self, prefix):
        return [r for r in self.stats.requests if r.method == "GET" and r.path.startswith(prefix)]

    def click_tab(self, where):
        xdo("windowactivate", "--sync", self.main)
        xdo("mousemove", "--window", self.main, *map(str, where), "click", "1")

    def showing(self, name, *parts, also=(), limit=60):
        """Waits until main shows a line holding every part (and, with `also`, another line
        holding each of those parts: what tells one screen from the one before); keeps the
        screenshot as `name` and gives all the lines read."""
        last = {}

        def read():
            xdo("mousemove", "0", "0")
            last["path"] = settled_screenshot("stats-down-settling.png", window_info(self.main))
            last["lines"] = screen_lines(last["path"], self.main)
            return (line_with(last["lines"], *parts) and (not also or
                                                          line_with(last["lines"], *also))
                    and not still_waiting(last["lines"]))
        try:
            wait_for(read, f"main to show {parts}" + (f" and {also}" if also else "")
                     + " with every wait ended", limit)
        except AssertionError as error:
            raise AssertionError(f"{error}; it showed {last.get('lines')}") from None
        finally:
            if "path" in last:
                shutil.copy(last["path"], os.path.join(ARTIFACTS, "stats-down", name))
        text = " ".join(line.text for line in last["lines"])
        for wrong in NEVER:
            self.assertNotIn(wrong, text, f"{name}: {last['lines']}")
        return last["lines"]

    def test_every_screen_says_it_could_not_reach_the_statistics_service(self):
        process = start(FAKE_DESKTOP, self.env)
        self.addCleanup(stop, process)
        watch(self, process)
        windows = six_windows(process)
        self.main = windows["Brindleway"]
        wait_for(lambda: window_info(self.main).get("Map State") == "IsViewable", "main shown")

        # Home: the games come from the client; the insights and the scores need the service.
        wait_for(lambda: self.asked("/api/insights?"), "Home to ask for the insights", 90)
        wait_for(lambda: self.asked("/api/benchmarks/"), "Home to ask for the averages", 60)
        self.showing("home.png", *DOWN)
        # Beside the Fullscreen banner's button, a "Try again" for the scores and the insights.
        buttons = accent_buttons(os.path.join(ARTIFACTS, "stats-down", "home.png"),
                                 window_info(self.main))
        self.assertGreaterEqual(len(buttons), 3, buttons)

        # The tier list keeps its queue choice and says why it has no rows (as Home said: the
        # tab is in front once its queue shows).
        self.click_tab(TIERS_TAB)
        self.showing("tier-list.png", *DOWN, also=("Swiftplay",))

        # Champion select: the hovered champion and the client's own pages stay. The tier
        # list said the same failure: the Game tab is in front once Ahri shows.
        self.client.set(phase="ChampSelect", champSelect=champ_select(intent=AHRI))
        wait_for(lambda: self.asked(f"/api/champions/{AHRI}?"), "Ahri's figures", 60)
        self.click_tab(GAME_TAB)
        self.showing("champ-select.png", *DOWN, also=("Ahri",))

        # The loading screen over the game's window: each scouting card ends its wait with the
        # failure (the service is asked again at each poll).
        game, window = open_game_window("1920x1080+0+0")
        self.addCleanup(stop, game)
        scout = windows["Brindleway Scouting"]
        self.live.snapshot = snapshots.build_snapshot(game_time=0.0)
        self.client.set(phase="InProgress")
        wait_for(lambda: mapped(scout), "the scouting window on the loading screen", 60)
        wait_for(lambda: self.asked("/api/scout?"), "the scouting reports", 60)
        last = {}

        def scouting_says_so():
            last["path"] = screenshot(os.path.join("stats-down", "scouting.png"))
            last["lines"] = screen_lines(last["path"], scout)
            return line_with(last["lines"], *DOWN) and not still_waiting(last["lines"])
        try:
            wait_for(scouting_says_so, "the scouting cards to say the service failed and every "
                     "card to end its wait", 60)
        except AssertionError as error:
            raise AssertionError(f"{error}; it showed {last.get('lines')}") from None
        scouted = " ".join(line.text for line in last["lines"])
        for wrong in NEVER + ("Reading their",):
            self.assertNotIn(wrong, scouted, last["lines"])

        # The game runs: the build panel in the Game tab says the service failed, not that the
        # champion has too few games.
        self.live.snapshot = snapshots.build_snapshot(game_time=600.0)
        stop(game)
        wait_for(lambda: not mapped(scout), "the scouting window to hide", 60)
        wait_for(lambda: [r for r in self.asked("/api/champions/") if "/slot?" in r.path],
                 "the build panel's statistics", 60)
        self.showing("game.png", *DOWN)
        screenshot(os.path.join("stats-down", "game-screen.png"))


if __name__ == "__main__":
    unittest.main()
