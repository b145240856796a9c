"""Every game mode a player meets, walked with the real program and the real pages
(brindleway-fake, run inside tests/e2e/run-x.sh), one program start per mode: Arena, Swarm,
Teamfight Tactics with its live data port answering little and silent, URF, Nexus Blitz, a mode
the program cannot know, and a ranked game whose League client closes at the start of the game
and comes back after its end (the simulated League's scenarios of those names). The test moves
each scenario on once the program has answered the step before, and fails on:

- any write into the client (rune pages, summoner spells, item sets) in a mode without imports
  (Arena, Swarm, Teamfight Tactics, the unknown mode);
- an overlay window shown over a Teamfight Tactics game;
- an overlay whose content is cut off by its window (the build panel with 16 players);
- figures of another queue in a mode: a statistics request about the game with a queue other
  than the mode's own, and a history game scored against another mode's benchmarks;
- overlays that vanish while the client is closed, and an import repeated when it comes back.

Every step leaves a screenshot in build/artifacts/game-modes/. BW_FAKE_DESKTOP names the program;
CTest sets it."""

import os
import re
import subprocess
import unittest
import urllib.parse

from league import GAME_TITLE, fake_league
from test_desktop import GI_PYTHON, wait_for, xdo
from test_journey import (FAKE_DESKTOP, HOME_TAB, Scenario, Walk, box, colours,
                          line_with, pixels, screen_lines)
from test_league import log_text, mapped, stop, wait_quietly

HERE = os.path.dirname(os.path.abspath(__file__))

OVERLAYS = ("Brindleway Overlay", "Brindleway Lanes", "Brindleway Minimap", "Brindleway HUD",
            "Brindleway Scouting")
WAITING = "Waiting for the game to load"
NO_GAME = "No game right now"
# The statistics service's answers that depend on a queue, about the game's champions and
# players: a champion's builds and slot options, benchmarks, scouting. Without a queue the service
# answers for ranked solo.
QUEUED = re.compile(r"^/api/(champions/\d+(/slot)?|benchmarks/\d+|scout)$")
# A team gold difference as the overlays write it ("+36.9k").
TEAM_GOLD = re.compile(r"^[+\-\u2212]\d+(\.\d)?k$")
# Along a window's edge: a jump of more than this in a channel breaks the colour, and a frame
# with rounded corners breaks it at most this often.
EDGE_JUMP = 40
EDGE_BREAKS = 4
HISTORY = "/lol-match-history/v1/products/lol/current-summoner/matches"


def queue_of(path):
    """The queue a statistics request asks for, as the service reads it (420 without one)."""
    value = urllib.parse.parse_qs(urllib.parse.urlsplit(path).query).get("queue", ["420"])[0]
    try:
        return int(value)
    except ValueError:
        return value


def edge_breaks(raw, box, others):
    """How often the colour jumps along the rightmost column and along the bottom row of a
    window's pixels (`raw`, the window at `box` on the screen), leaving out where another
    window (`others`, their boxes) lies over it. A page drawn inside its window leaves its edges
    to the game behind it or to a frame, a gradient at most; a page cut off by its window draws its
    content (text, icons) across them."""
    x0, y0, width, height = box

    def hidden(x, y):
        return any(ox <= x0 + x < ox + ow and oy <= y0 + y < oy + oh for ox, oy, ow, oh in others)

    def breaks(points):
        colours = [raw[(y * width + x) * 3:(y * width + x) * 3 + 3] for x, y in points
                   if not hidden(x, y)]
        return sum(1 for a, b in zip(colours, colours[1:])
                   if max(abs(a[i] - b[i]) for i in range(3)) > EDGE_JUMP)
    return (breaks([(width - 1, y) for y in range(height)]),
            breaks([(x, height - 1) for x in range(width)]))


@fake_league.game_data.needed
class GameModes(Walk):
    folder = "game-modes"

    def setUp(self):
        if not (FAKE_DESKTOP and os.path.exists(FAKE_DESKTOP)):
            self.fail("brindleway-fake was not built (BW_FAKE_DESKTOP names it; CTest sets it)")
        if not GI_PYTHON:
            self.fail("the game's window (game_window.py) needs python3-gi")
        super().setUp()

    # -- what the program shows --
    def open_game_window(self):
        """The game's window over the whole screen in one flat colour, in front: what an
        overlay draws stands out against it to its edges."""
        game = subprocess.Popen([GI_PYTHON, os.path.join(HERE, "game_window.py"), "borderless"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(stop, game)
        self.assertEqual(game.stdout.readline().strip(), "mapped")
        pattern = "^" + GAME_TITLE.replace("(", r"\(").replace(")", r"\)") + "$"
        game.window = wait_for(lambda: xdo("search", "--onlyvisible", "--name", pattern),
                               "the game window")[0]
        xdo("windowactivate", "--sync", game.window)
        wait_for(lambda: " ".join(xdo("getactivewindow", "getwindowname")) == GAME_TITLE,
                 "the game in front")
        return game

    def phase_polls(self):
        return len([r for r in self.client.all_requests
                    if r.method == "GET" and r.path == "/lol-gameflow/v1/gameflow-phase"])

    def live_reads(self):
        return len(self.live.requests)

    def settle(self, reads=3, limit=60):
        """Waits until the program has read the live game `reads` more times: what a page shows
        follows the snapshot within a read."""
        seen = self.live_reads()
        wait_for(lambda: self.live_reads() >= seen + reads, f"{reads} more reads of the live game",
                 limit, program=self.process)

    def overlays_shown(self):
        return [title for title in OVERLAYS if mapped(self.windows[title])]

    def assert_fits(self, path, title, where):
        """The overlay's page is drawn inside its window: its content crosses neither the right
        edge nor the bottom one, and its text stays whole ("LIVE", never "LIV")."""
        window = self.windows[title]
        boxes = {t: box(self.windows[t]) for t in self.overlays_shown()}
        others = [b for t, b in boxes.items() if t != title]
        right, bottom = edge_breaks(pixels(path, window), box(window), others)
        self.assertLessEqual(right, EDGE_BREAKS, f"{where}: {title}'s content crosses its right "
                                                 f"edge (the colour jumps {right} times along it)")
        self.assertLessEqual(bottom, EDGE_BREAKS, f"{where}: {title}'s content crosses its "
                                                  f"bottom edge (the colour jumps {bottom} times "
                                                  "along it)")
        lines = screen_lines(path, window)
        self.assert_sound(lines, f"{where} ({title})")
        words = [word for line in lines for word in line.text.split()]
        if "LIV" in words:
            self.fail(f"{where}: {title} cuts \"LIVE\" to \"LIV\": {lines}")
        return lines

    def overlays_over_the_game(self, name, wanted=("Brindleway Overlay",), game=None):
        """The overlays over the game window in front (`game`, or one opened for this and closed
        again after, so that main shows), with Tab held: waits for the `wanted` ones to be drawn
        and the live game to be read again, then checks that every overlay shown fits its
        window. Gives the lines each shown overlay reads."""
        own = game is None
        game = game or self.open_game_window()
        try:
            with self.holding_tab(game):
                def drawn():
                    path = self.shot(name)
                    return all(mapped(self.windows[t])
                               and colours(pixels(path, self.windows[t])) > 5
                               for t in wanted) and path
                wait_for(drawn, f"{', '.join(wanted) or 'a shot'} over the game ({name})",
                         limit=60, program=self.process)
                self.settle(2)
                path = self.shot(name)
                return {title: self.assert_fits(path, title, name)
                        for title in self.overlays_shown()}
        finally:
            if own:
                stop(game)

    def assert_no_overlay_over_the_game(self, name, polls=5):
        """A game window in front with Tab held: no overlay window maps while the page reads the
        phase `polls` more times (every 1.5 s) and the live game is asked what it is asked."""
        game = self.open_game_window()
        try:
            with self.holding_tab(game):
                seen = self.phase_polls()

                def none_shown():
                    shown = self.overlays_shown()
                    if shown:
                        # The proof: the shown windows once they have drawn (mapped comes first).
                        wait_quietly(lambda: all(colours(pixels(self.shot(name), self.windows[t]))
                                                 > 5 for t in shown), 10)
                        self.fail(f"{name}: {shown} shown over a Teamfight Tactics game")
                    return self.phase_polls() >= seen + polls
                wait_for(none_shown, f"{polls} more phase polls", limit=60, program=self.process)
                self.shot(name)
        finally:
            stop(game)

    # -- what the client and the statistics service were asked --
    def assert_no_writes(self, where):
        self.assertEqual([f"{r.method} {r.path}" for r in self.client.writes], [],
                         f"{where}: written into the client")

    def queued_requests(self, since=0):
        return [r.path for r in self.stats.requests[since:]
                if r.method == "GET" and QUEUED.match(urllib.parse.urlsplit(r.path).path)]

    def assert_own_queue(self, queue, since=0, only=None):
        """Every statistics request about the game (or, with `only`, every one whose path starts
        with it) asks for the mode's own queue; a mode without figures of its own asks none."""
        paths = [p for p in self.queued_requests(since) if only is None or p.startswith(only)]
        other = [p for p in paths if queue_of(p) != queue]
        self.assertEqual(other, [], f"figures of another queue asked in a game of queue {queue}")

    # -- the walk's parts --
    def lobby_to_champ_select(self, walk, locked, name):
        """From the lobby to the champion locked in, which champion select shows (and a mode
        with imports has imported by then); the screenshot kept as `name`."""
        walk.play("Lobby")
        self.phase_seen("None", "Lobby")
        walk.play("Searching")
        self.phase_seen("Lobby", "Matchmaking")
        walk.play("Champion select")
        self.phase_seen("Matchmaking", "ChampSelect")
        walk.play(f"{locked} locked in")
        self.polls(3)
        return self.reading(name, lambda lines: line_with(lines, "Champion select")
                            and line_with(lines, locked), f"champion select with {locked}")

    def into_the_game(self, walk, say):
        walk.play("Game starting")
        self.phase_seen("ChampSelect", "GameStart")
        walk.play(say)
        self.phase_seen("GameStart", "InProgress")

    def out_of_the_game(self, walk):
        walk.play("Game over")
        self.phase_seen("InProgress", "EndOfGame")
        walk.play("Back to the start")
        self.phase_seen("EndOfGame", "None")

    def history_game(self, name, figures, champion, queue, ranked=False):
        """Home lists the game just played (its `figures`, such as "11/5/6") under its own mode,
        neither a custom game nor a ranked one unless it is `ranked`, and no score of it was asked
        against another mode's benchmarks."""
        read = len([r for r in self.client.all_requests if r.path.startswith(HISTORY)])
        self.click_main(*HOME_TAB)
        wait_for(lambda: len([r for r in self.client.all_requests if r.path.startswith(HISTORY)])
                 > read, "Home to read the history", program=self.process)
        row, lines = self.showing(name, figures, limit=90, scroll=True)
        self.assert_sound(lines, name)
        self.assertEqual(len([line for line in lines if figures in line.text]), 1,
                         f"{name}: the game is listed once: {lines}")
        # The row's head line stands over its figures: "Win Ranked Solo · 26m · just now".
        head = " ".join(line.text for line in lines[max(0, lines.index(row) - 2):lines.index(row)])
        self.assertNotIn("Custom", head, f"{name}: the game read as a custom game: {lines}")
        if ranked:
            self.assertIn("Ranked", head, f"{name}: {lines}")
        else:
            self.assertNotIn("Ranked", head, f"{name}: the game read as a ranked one: {lines}")
        self.polls(2)
        scored = [p for p in self.queued_requests()
                  if p.startswith(f"/api/benchmarks/{champion}?") or
                  p == f"/api/benchmarks/{champion}"]
        self.assertEqual([p for p in scored if queue_of(p) != queue], [],
                         f"{name}: the game of queue {queue} scored against another mode's "
                         "benchmarks")

    # -- the modes --
    def test_arena(self):
        """Sixteen players in eight teams of two, Arena items, augments for rune pages: nothing
        written into the client, no Summoner's Rift figures, nothing cut off by 16 players."""
        self.process = self.launch()
        walk = Scenario("arena", self.client, self.live)
        lines = self.lobby_to_champ_select(walk, "Syndra", "arena-01-champ-select.png")
        self.assert_no_writes("Arena's champion select")
        self.assertTrue(line_with(lines, "Arena"), f"champion select names the mode: {lines}")
        self.into_the_game(walk, "In an Arena game")
        self.settle()
        shown = self.overlays_over_the_game("arena-02-overlays.png")
        self.assertNotIn("BUY NOW", " ".join(l.text for l in shown["Brindleway Overlay"]),
                         "a Summoner's Rift build in Arena")
        walk.play("Later in the game")
        self.settle()
        self.overlays_over_the_game("arena-03-overlays-later.png")
        self.reading("arena-04-game-tab.png", lambda lines: not line_with(lines, WAITING),
                     "the Game tab of an Arena game")
        self.out_of_the_game(walk)
        self.assert_no_writes("Arena")
        self.assert_own_queue(1700)
        self.history_game("arena-05-history.png", "11/5/6", 134, 1700)

    def test_swarm(self):
        """Players against the computer: nothing written, no build of a shop that is not there,
        no team gold against an enemy side that is empty."""
        self.process = self.launch()
        walk = Scenario("swarm", self.client, self.live)
        lines = self.lobby_to_champ_select(walk, "Seraphine", "swarm-01-champ-select.png")
        self.assert_no_writes("Swarm's champion select")
        self.assertTrue(line_with(lines, "Swarm"), f"champion select names the mode: {lines}")
        self.into_the_game(walk, "In a Swarm game")
        self.settle()
        for title, lines in self.overlays_over_the_game("swarm-02-overlays.png", ()).items():
            text = " ".join(line.text for line in lines)
            self.assertNotIn("BUY NOW", text, f"a shop's build in Swarm ({title})")
            gold = [word for word in text.split() if TEAM_GOLD.match(word)]
            self.assertEqual(gold, [], f"team gold against no enemy side ({title})")
        walk.play("Later in the game")
        self.settle()
        lines = self.reading("swarm-03-game-tab.png", lambda lines: not line_with(lines, WAITING),
                             "the Game tab of a Swarm game")
        self.assertFalse(line_with(lines, "BUY NOW"), lines)
        self.out_of_the_game(walk)
        self.assert_no_writes("Swarm")
        self.assert_own_queue(1840)
        self.history_game("swarm-04-history.png", "1460/1/0", 147, 1840)

    def teamfight_tactics(self, scenario, say, prefix):
        self.process = self.launch()
        walk = Scenario(scenario, self.client, self.live)
        for step, before, after in (("Lobby", "None", "Lobby"),
                                    ("Searching", "Lobby", "Matchmaking"),
                                    ("Ready check", "Matchmaking", "ReadyCheck"),
                                    ("Game starting", "ReadyCheck", "GameStart"),
                                    (say, "GameStart", "InProgress")):
            walk.play(step)
            self.phase_seen(before, after)
        self.assert_no_overlay_over_the_game(f"{prefix}-01-no-overlays.png")
        walk.play("Later in the game")
        self.assert_no_overlay_over_the_game(f"{prefix}-02-no-overlays-later.png")
        lines = self.reading(f"{prefix}-03-game-tab.png",
                             lambda lines: line_with(lines, "League games")
                             and not line_with(lines, WAITING),
                             "that advice and overlays are for League games")
        self.assertFalse(line_with(lines, "Unknown champion"), lines)
        walk.play("Game over")
        self.phase_seen("InProgress", "EndOfGame")
        self.assert_no_writes("Teamfight Tactics")
        self.assertEqual(self.queued_requests(), [], "statistics of League asked in a TFT game")

    def test_teamfight_tactics_with_little_live_data(self):
        self.teamfight_tactics("tft", "In a Teamfight Tactics game", "tft")

    def test_teamfight_tactics_with_the_live_data_port_silent(self):
        self.teamfight_tactics("tft-silent", "In a Teamfight Tactics game", "tft-silent")

    def rift_variant(self, scenario, champion_name, champion, queue, say, prefix, figures):
        """A mode on a map of League's with a shop and rune pages but no fair benchmark: the
        overlays fit, and neither the game nor its history is scored against ranked figures."""
        self.process = self.launch()
        walk = Scenario(scenario, self.client, self.live)
        self.lobby_to_champ_select(walk, champion_name, f"{prefix}-01-champ-select.png")
        self.into_the_game(walk, say)
        self.settle()
        self.overlays_over_the_game(f"{prefix}-02-overlays.png")
        walk.play("Later in the game")
        self.settle()
        self.overlays_over_the_game(f"{prefix}-03-overlays-later.png")
        self.out_of_the_game(walk)
        self.assert_own_queue(queue, only="/api/benchmarks/")
        self.history_game(f"{prefix}-04-history.png", figures, champion, queue)

    def test_urf(self):
        self.rift_variant("urf", "Garen", 86, 1900, "In a URF game", "urf", "18/7/12")

    def test_nexus_blitz(self):
        self.rift_variant("nexus-blitz", "Jinx", 222, 1300, "In a Nexus Blitz game",
                          "nexus-blitz", "9/4/10")

    def test_a_mode_the_program_does_not_know(self):
        """An event mode of a later patch: no advice, no import, never ranked figures."""
        self.process = self.launch()
        walk = Scenario("unknown-mode", self.client, self.live)
        self.lobby_to_champ_select(walk, "Thresh", "unknown-01-champ-select.png")
        self.assert_no_writes("the unknown mode's champion select")
        self.into_the_game(walk, "In a STARFRUIT game")
        self.settle()
        self.overlays_over_the_game("unknown-02-overlays.png", ())
        walk.play("Later in the game")
        self.settle()
        self.reading("unknown-03-game-tab.png", lambda lines: not line_with(lines, WAITING),
                     "the Game tab of a game of an unknown mode")
        self.out_of_the_game(walk)
        self.assert_no_writes("the unknown mode")
        self.assertEqual(self.queued_requests(), [], "figures asked for a mode without any")
        self.history_game("unknown-04-history.png", "2/6/19", 412, 2400)

    def test_a_game_whose_client_closes(self):
        """The client closes itself at the start of a ranked game and comes back after its end:
        the overlays and the Game tab stay through the game on the live data alone, and the
        import of champion select is not made again when the client is back. The red side's
        Zaahen is newer than the static data: shown as unknown, said once in the log."""
        self.process = self.launch()
        walk = Scenario("closed-client", self.client, self.live)
        self.lobby_to_champ_select(walk, "Ahri", "closed-00-champ-select.png")
        wait_for(lambda: "Imported runes, spells and the item set for Ahri" in log_text(self.root),
                 "the import's log line", program=self.process)
        self.polls(2)
        imported = [f"{r.method} {r.path}" for r in self.client.writes]
        self.assertTrue(imported, "ranked champion select imports")
        self.into_the_game(walk, "Loading screen")
        game = self.open_game_window()
        minimap = self.windows["Brindleway Minimap"]
        try:
            walk.play("The client closes")
            self.phase_seen("InProgress", "no client")
            # The overlays stay while the live data answers: the minimap over the game without
            # Tab, the build panel and the lanes with it.
            wait_for(lambda: mapped(minimap), "the minimap over the game with the client closed",
                     limit=30, program=self.process)
            walk.play("In game with the client closed")
            self.settle()
            self.shot("closed-01-minimap.png")
            self.assertTrue(mapped(minimap), "the minimap went with the client")
            self.overlays_over_the_game("closed-02-overlays.png", game=game)
            self.assertTrue(mapped(minimap), "the minimap went with the client")
        finally:
            stop(game)
        lines = self.reading("closed-03-game-tab.png",
                             lambda lines: line_with(lines, "Live game")
                             and line_with(lines, "Ahri"),
                             "the live game with the client closed")
        self.assertFalse(line_with(lines, NO_GAME), lines)
        walk.play("Later, the client still closed")
        self.settle()
        walk.play("Game over, the client still closed")
        wait_for(lambda: not mapped(minimap), "the minimap to go at the game's end", limit=30,
                 program=self.process)
        walk.play("The client is back")
        self.phase_seen("no client", "EndOfGame")
        self.polls(4)
        self.shot("closed-04-client-back.png")
        self.assertEqual([f"{r.method} {r.path}" for r in self.client.writes], imported,
                         "written again once the client was back")
        walk.play("Back to the start")
        self.phase_seen("EndOfGame", "None")
        self.history_game("closed-05-history.png", "7/2/9", 103, 420, ranked=True)
        said = [line for line in log_text(self.root).splitlines() if "Zaahen" in line]
        self.assertEqual(len(said), 1, f"the new champion is said once in the log: {said}")


if __name__ == "__main__":
    unittest.main()
