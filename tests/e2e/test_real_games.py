"""Games as the real game and client send them, walked with the real program and the real pages
(brindleway-fake, run inside tests/e2e/run-x.sh), one program start for the whole walk: a custom
game against bots on a Chinese client from its champion select (the simulated League's
custom-bots scenario: localised champion names, bots without Riot IDs, no positions), then a
ranked game as Fiddlesticks in the jungle, whom the game names `FiddleSticks`
(fiddlesticks-jungle), the Practice Tool (practice-tool) and a game spectated from its 26th
minute (spectated-game). The test moves each scenario on step by step once the program has answered
the step before. Every step leaves a screenshot in build/artifacts/real-games/, and the main
window's text, as tesseract reads it, must never show a raw name, "NaN" or "undefined", a
lane opponent in a game without positions, or an endless wait. BW_FAKE_DESKTOP names the
program; CTest sets it."""

import os
import unittest

from league import fake_league
from test_desktop import screenshot, wait_for
from test_journey import (FAKE_DESKTOP, Scenario, Walk, colours, line_with, near,
                          pixels, screen_lines)
from test_league import stop

FOLDER = "real-games"
WAITING = "Waiting for the game to load"
AHEAD, BEHIND = (0x30, 0xD1, 0x58), (0xFF, 0x6B, 0x61)  # the HUD's figures' verdict colours


@unittest.skipUnless(FAKE_DESKTOP and os.path.exists(FAKE_DESKTOP), "brindleway-fake was not built")
@fake_league.game_data.needed
class RealGames(Walk):
    folder = FOLDER

    def end_game(self, scenario):
        """Plays the scenario's end of the game and takes the client back out of it."""
        scenario.play("Game over")
        self.phase_seen("InProgress", "EndOfGame")
        self.client.set(phase="None")
        self.phase_seen("EndOfGame", "None")

    def live_game(self, name, champion):
        """Main's Game tab once the game is read: the title "Live game", the champion and role
        under it in place of the wait, and the build panel's tabs."""
        def ready(lines):
            # Tesseract reads the "·" between champion and role as a dash at times.
            return (line_with(lines, "Live game") and line_with(lines, champion)
                    and line_with(lines, "One-trick") and not line_with(lines, WAITING))
        return self.reading(name, ready, f"the live game of {champion}")

    def overlays_shot(self, name, champion, verdicts=True):
        """The build panel, the lanes and the HUD over a game window while Tab is held: all
        drawn, the build panel on this game's champion (never the last game's) with its text
        sound; without `verdicts` the HUD's figures stand without the ahead or behind colours,
        as in a game without a fair benchmark. The game window goes again after, so that main
        shows."""
        game = self.open_game_window()
        overlay, lanes = self.windows["Brindleway Overlay"], self.windows["Brindleway Lanes"]
        hud = self.windows["Brindleway HUD"]
        last = {}

        def drawn():
            path = screenshot(os.path.join(FOLDER, name))
            if not (colours(pixels(path, overlay)) > 20 and colours(pixels(path, lanes)) > 5
                    and colours(pixels(path, hud)) > 5):
                return None
            last["lines"] = screen_lines(path, overlay)
            return line_with(last["lines"], champion) and path
        try:
            with self.holding_tab(game):
                try:
                    shot = wait_for(drawn, f"the overlays over the game on {champion} ({name})",
                                    limit=60)
                except AssertionError as error:
                    raise AssertionError(f"{error}; the build panel showed {last.get('lines')}")
                self.assert_sound(last["lines"], name)
                if not verdicts:
                    raw = pixels(shot, hud)
                    toned = [raw[i:i + 3] for i in range(0, len(raw) - 2, 3)
                             if near(raw[i:i + 3], AHEAD) or near(raw[i:i + 3], BEHIND)]
                    self.assertEqual(len(toned), 0, f"{name}: the HUD gives a verdict")
        finally:
            stop(game)

    def test_a_bot_game_a_fiddlesticks_jungler_the_practice_tool_and_a_spectated_game(self):
        self.launch()

        # Champion select of a custom game: bots without names or puuids, spell ids above 2^53.
        bots = Scenario("custom-bots", self.client, self.live)
        bots.play("Champion select of a custom game")
        self.phase_seen("None", "ChampSelect")
        self.reading("01-bots-champ-select.png",
                     lambda lines: line_with(lines, "Champion select"), "champion select")
        bots.play("Ahri locked in")
        self.polls()
        self.reading("02-bots-locked.png", lambda lines: line_with(lines, "Champion select"),
                     "champion select after the lock")
        bots.play("Game starting")
        self.polls()

        # The game against bots: Chinese champion names, nobody with a position.
        bots.play("In game against bots")
        self.phase_seen("ChampSelect", "InProgress")
        lines = self.live_game("03-bots-game.png", "Ahri")
        self.assertTrue(line_with(lines, "No lane positions"), lines)
        # Without positions there is no lane opponent: the build panel's tab is "Matchup", never
        # "vs" someone.
        self.assertIn("Matchup", line_with(lines, "One-trick").text, lines)
        # A game against bots has no fair benchmark: the HUD's figures stand without a verdict.
        self.overlays_shot("04-bots-overlays.png", "Ahri", verdicts=False)
        bots.play("Later in the game")
        self.polls()
        lines = self.live_game("05-bots-later.png", "Ahri")
        self.assertTrue(line_with(lines, "No lane positions"), lines)
        self.end_game(bots)

        # Fiddlesticks in the jungle: the Game tab, the build panel and the lanes follow him from
        # the fountain on.
        fiddle = Scenario("fiddlesticks-jungle", self.client, self.live)
        fiddle.play("In game as Fiddlesticks")
        self.phase_seen("None", "InProgress")
        self.live_game("06-fiddlesticks-fountain.png", "Fiddlesticks")
        fiddle.play("First clear")
        self.polls()
        lines = self.live_game("07-fiddlesticks-clear.png", "Fiddlesticks")
        self.assertTrue(line_with(lines, "Lanes"), lines)
        self.overlays_shot("08-fiddlesticks-overlays.png", "Fiddlesticks")
        fiddle.play("Fiddlesticks finishes")
        self.polls()
        self.live_game("09-fiddlesticks-later.png", "Fiddlesticks")
        self.end_game(fiddle)

        # The Practice Tool: position "NONE" is no lane either.
        practice = Scenario("practice-tool", self.client, self.live)
        practice.play("In the Practice Tool")
        self.phase_seen("None", "InProgress")
        lines = self.live_game("10-practice-tool.png", "Ahri")
        self.assertTrue(line_with(lines, "No lane positions"), lines)
        self.assertIn("Matchup", line_with(lines, "One-trick").text, lines)
        practice.play("Later in the Practice Tool")
        self.polls()
        practice.play("Left the Practice Tool")
        self.phase_seen("InProgress", "None")

        # Spectating a game joined at its 26th minute: the Game tab says so, and does not wait
        # for a game that has long been loaded.
        spectated = Scenario("spectated-game", self.client, self.live)
        spectated.play("Spectating a game")
        self.phase_seen("None", "InProgress")
        self.reading("11-spectating.png",
                     lambda lines: line_with(lines, "pectat") and not line_with(lines, WAITING),
                     "that the player is spectating")


if __name__ == "__main__":
    unittest.main()
