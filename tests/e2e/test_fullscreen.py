"""The overlays over a game window that fills the screen, the way League runs: undecorated over
the whole monitor ("Borderless") or fullscreen. Window managers stack such a window, once it has
the focus, above every "keep above" window; the overlays must still be drawn over it. Run inside
tests/e2e/run-x.sh, under openbox and under xfwm4 (`--wm xfwm4`); the screenshots carry the
window manager's name. BW_FAKE_DESKTOP names the program built for the simulated League."""

import os
import shutil
import subprocess
import unittest

from league import GAME_TITLE, fake_league, snapshots
from test_desktop import GI_PYTHON, screenshot, user_folders, wait_for, watch, window_info, \
    six_windows, xdo
from test_game_tab import window_pixels

FAKE_DESKTOP = os.environ.get("BW_FAKE_DESKTOP", "")
WM = os.environ.get("BW_X_WM", "openbox")
HERE = os.path.dirname(os.path.abspath(__file__))
GAME_COLOUR = bytes((26, 102, 51))  # game_window.py's flat colour, as the screen shows it


def mapped(window_id):
    return window_info(window_id).get("Map State") == "IsViewable"


def game_coloured(raw, i=0):
    return all(abs(raw[i + k] - GAME_COLOUR[k]) <= 2 for k in range(3))


def drawn_over_game(path, window_id):
    """How many pixels of the window's rectangle on the screenshot are not the game's colour:
    none when the game covers the overlay."""
    raw, _ = window_pixels(path, window_info(window_id))
    return sum(1 for i in range(0, len(raw), 3) if not game_coloured(raw, i))


@unittest.skipUnless(FAKE_DESKTOP and os.path.exists(FAKE_DESKTOP),
                     "the program for the simulated League was not built")
@unittest.skipUnless(GI_PYTHON, "needs python3-gi for the game's window")
class OverGameWindow(unittest.TestCase):
    def setUp(self):
        self.root, env = user_folders()
        self.addCleanup(shutil.rmtree, self.root, True)
        self.stats = fake_league.FakeStats()
        self.addCleanup(self.stats.stop)
        self.cdn = fake_league.FakeCdn()
        self.addCleanup(self.cdn.stop)
        self.live = fake_league.FakeLiveGame(snapshots.build_snapshot(game_time=600.0))
        self.addCleanup(self.live.stop)
        self.client = fake_league.FakeLeagueClient().start()
        self.addCleanup(self.client.stop)
        self.process = subprocess.Popen([FAKE_DESKTOP], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop, self.process)
        watch(self, self.process)
        self.windows = six_windows(self.process)
        self.main = self.windows["Brindleway"]
        wait_for(lambda: mapped(self.main), "main to be shown")
        wait_for(lambda: self.client.server.recorded("GET", "/lol-gameflow/v1/gameflow-phase"),
                 "the page to read the phase", limit=60)

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.kill()
        process.wait()

    def open_game(self, mode):
        game = subprocess.Popen([GI_PYTHON, os.path.join(HERE, "game_window.py"), mode],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(self.stop, game)
        self.assertEqual(game.stdout.readline().strip(), "mapped")
        pattern = "^" + GAME_TITLE.replace("(", r"\(").replace(")", r"\)") + "$"
        window = wait_for(lambda: xdo("search", "--onlyvisible", "--name", pattern),
                          "the game window")[0]
        xdo("windowactivate", "--sync", window)
        wait_for(lambda: " ".join(xdo("getactivewindow", "getwindowname")) == GAME_TITLE,
                 "the game in front")
        return window

    def overlays_over(self, game, name):
        """The HUD and the minimap are shown and drawn over the game, which keeps the focus."""
        hud, minimap = self.windows["Brindleway HUD"], self.windows["Brindleway Minimap"]
        wait_for(lambda: mapped(hud) and mapped(minimap), "the HUD and the minimap", limit=60)

        def drawn():
            path = screenshot(name)
            # The game fills the screen (its colour at the top left, where no overlay stands),
            # and the HUD's figures are drawn over it. The minimap, with no camp down yet, may
            # draw nothing: its window is only checked to be shown.
            corner, _ = window_pixels(path, window_info(game), (4, 4, 1, 1))
            return game_coloured(corner) and drawn_over_game(path, hud) > 500
        wait_for(drawn, f"the overlays drawn over the game ({name})", limit=60)
        self.assertEqual(" ".join(xdo("getactivewindow", "getwindowname")), GAME_TITLE)
        return hud, minimap

    def check(self, mode):
        game = self.open_game(mode)
        self.client.set(phase="InProgress")
        self.overlays_over(game, f"fullscreen-{mode}-{WM}.png")

        # The game raised again (a click on it, or alt-tab back) keeps them under the overlays.
        xdo("windowactivate", "--sync", self.main)
        xdo("windowactivate", "--sync", game)
        hud, minimap = self.overlays_over(game, f"fullscreen-{mode}-{WM}-raised.png")

        # The player switches to the main window: the click-through overlays step aside so that
        # none covers it, and come back over the game.
        xdo("windowactivate", "--sync", self.main)
        wait_for(lambda: not mapped(hud) and not mapped(minimap),
                 "the HUD and the minimap to step aside for the main window")
        screenshot(f"fullscreen-{mode}-{WM}-main-in-front.png")
        xdo("windowactivate", "--sync", game)
        self.overlays_over(game, f"fullscreen-{mode}-{WM}-back.png")

    def test_borderless_game(self):
        self.check("borderless")

    def test_fullscreen_game(self):
        self.check("fullscreen")


if __name__ == "__main__":
    unittest.main()
