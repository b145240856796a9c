"""A player's evening with the real program and the real pages (brindleway-fake, run inside
tests/e2e/run-x.sh): one ranked game of the simulated League's ranked-game scenario from the lobby
to the game's end and on to the match's review on Home, the test moving the scenario on step by
step once the program has answered the step before, and a Swiftplay lobby whose first pick is
imported into the client. Every step leaves a screenshot in build/artifacts/journey/, named by
step, and is checked against what the fakes recorded and what the windows show: their pixels, and
their text as tesseract reads it off the screenshots. BW_FAKE_DESKTOP names the program; CTest
sets it."""

import contextlib
import copy
import json
import os
import shutil
import subprocess
import time
import unittest
import urllib.parse

from league import GAME_TITLE, fake_league, snapshots
from test_desktop import (ARTIFACTS, screenshot, user_folders, wait_for, watch, window_info,
                          six_windows, xdo)
from test_game_tab import accent_buttons, colours, settled_screenshot, window_pixels
from test_league import log_text, mapped, open_game_window, start, stop

FAKE_DESKTOP = os.environ.get("BW_FAKE_DESKTOP", "")
DDRAGON = fake_league.DDRAGON
AHRI = 103
PURCHASE_CHECK_SECONDS = 2.0  # how often the program compares the player's items
ORANGE = (0xFF, 0x9F, 0x0A)  # the lane opponent's alert tag in the build panel
SCREEN = os.environ.get("BW_X_SIZE", "1920x1080")  # run-x.sh's screen, which the game fills


def pixels(path, window_id, box=None):
    """The RGB bytes of a window's rectangle in a screenshot, or of `box` inside it."""
    return window_pixels(path, window_info(window_id), box)[0]


def near(pixel, colour, tolerance=8):
    return all(abs(pixel[k] - colour[k]) <= tolerance for k in range(3))


class Line:
    """One line of text read off the screen, and where it stands on the screen."""

    def __init__(self, words, scale, x0, y0):
        self.text = " ".join(w[0] for w in words)
        left, top = min(w[1] for w in words), min(w[2] for w in words)
        right, bottom = max(w[1] + w[3] for w in words), max(w[2] + w[4] for w in words)
        self.box = (x0 + left // scale, y0 + top // scale, (right - left) // scale,
                    (bottom - top) // scale)

    def centre(self):
        x, y, width, height = self.box
        return x + width // 2, y + height // 2

    def __repr__(self):
        return f"{self.text!r} at {self.box}"


def screen_lines(path, window_id, scale=3):
    """The lines of text a window shows in a screenshot, top to bottom, read by tesseract."""
    info = window_info(window_id)
    return image_lines(path, (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
                              int(info["Width"]), int(info["Height"])), scale)


def image_lines(path, box, scale=3):
    """The lines of text in a rectangle (x, y, width, height) of an image, top to bottom, read by
    tesseract: the rectangle enlarged and turned to dark text on a light ground, which it reads
    best."""
    x0, y0, width, height = box
    image = subprocess.run(["convert", path, "-crop", f"{width}x{height}+{x0}+{y0}", "+repage",
                            "-colorspace", "Gray", "-negate", "-resize", f"{scale * 100}%",
                            "png:-"], capture_output=True, check=True).stdout
    # One thread: on a loaded machine tesseract's threads wait on each other for many seconds.
    one_thread = dict(os.environ, OMP_THREAD_LIMIT="1")
    tsv = subprocess.run(["tesseract", "stdin", "stdout", "--psm", "11", "tsv"], input=image,
                         capture_output=True, check=True, env=one_thread).stdout.decode()
    rows = [row.split("\t") for row in tsv.splitlines()[1:]]
    words = [(r[11], int(r[6]), int(r[7]), int(r[8]), int(r[9])) for r in rows
             if len(r) == 12 and r[11].strip() and float(r[10]) > 0]
    # A word joins the line whose middle lies nearest its own, within half the smaller of the
    # two heights (but at least half a letter's): bold and plain words of one line stand a little
    # apart, and an icon beside two lines of text joins neither. Marks far lower than a letter (the "·" between figures) only
    # join a line of letters, never start one.
    heights = sorted(w[4] for w in words)
    letter = heights[len(heights) // 2] if heights else 0
    lines = []
    for word in sorted(words, key=lambda w: (w[4] < letter / 2, w[2])):
        middle = word[2] + word[4] / 2
        near = [(abs(middle - line[0]), line) for line in lines
                if abs(middle - line[0]) <= max(min(word[4], line[1]), letter) / 2]
        if near:
            min(near, key=lambda n: n[0])[1].append(word)
        elif word[4] >= letter / 2:
            lines.append([middle, word[4], word])
    lines = sorted(lines, key=lambda line: line[0])
    lines = [line[2:] for line in lines]
    return [Line(sorted(line, key=lambda w: w[1]), scale, x0, y0) for line in lines]


def line_with(lines, *parts):
    """The first line that holds every part, or None."""
    return next((line for line in lines if all(part in line.text for part in parts)), None)


def orange_rows(path, window_id):
    """The rows of a window where the lane tag's orange shows (the lane opponent's alerts)."""
    raw = pixels(path, window_id)
    width = int(window_info(window_id)["Width"]) * 3
    return {i // width for i in range(0, len(raw) - 2, 3) if near(raw[i:i + 3], ORANGE)}


class Scenario:
    """The steps of a shipped scenario, played one at a time into the fakes."""

    def __init__(self, name, client, live):
        self.scenario = fake_league.load_scenario(name)
        self.client, self.live = client, live
        self.next = 0
        fake_league.prepare_client(self.scenario, client)

    def play(self, say):
        """Applies the next step, which must be the one whose text starts with `say`."""
        step = self.scenario["steps"][self.next]
        assert step.get("say", "").startswith(say), (say, step.get("say"))
        self.next += 1
        fake_league.apply_step(step, self.client, self.live)
        return step


# Texts that never belong on a page: a raw name of the game's, a broken figure, a missing value.
NEVER = ("game_character_displayname", "displayname_", "NaN", "undefined", "[object")


class Walk(unittest.TestCase):
    """The fakes, the program and the helpers the walks share. A walk keeps its screenshots in
    its `folder` of build/artifacts/."""

    folder = "journey"

    def setUp(self):
        self.stats = fake_league.FakeStats()
        self.cdn = fake_league.FakeCdn(root=DDRAGON)
        self.live = fake_league.FakeLiveGame(None)
        self.client = fake_league.FakeLeagueClient().start()
        for fake in (self.stats, self.cdn, self.live, self.client):
            self.addCleanup(fake.stop)
        self.root, self.env = user_folders()
        self.addCleanup(shutil.rmtree, self.root, True)
        os.makedirs(os.path.join(ARTIFACTS, self.folder), exist_ok=True)
        # The shots that wait for calm: one file for each test process, since walks run side by
        # side and write the same artifacts folder.
        self.settling = f"settling-{os.getpid()}.png"
        settling = os.path.join(ARTIFACTS, self.settling)
        self.addCleanup(lambda: os.path.exists(settling) and os.remove(settling))

    # -- helpers --
    def shot(self, name):
        return screenshot(os.path.join(self.folder, name))

    def requests(self, method, path_start):
        return [r for r in self.client.requests
                if r.method == method and r.path.startswith(path_start)]

    def phase_seen(self, before, after):
        line = f"Phase: {before} -> {after}"
        wait_for(lambda: line in log_text(self.root), f"the page to see {after}", limit=60)

    def polls(self, count=2):
        """Waits until the page has read the phase `count` more times."""
        seen = len(self.requests("GET", "/lol-gameflow/v1/gameflow-phase"))
        wait_for(lambda: len(self.requests("GET", "/lol-gameflow/v1/gameflow-phase"))
                 >= seen + count, "more phase polls")

    def launch(self):
        process = self.process = start(FAKE_DESKTOP, self.env)
        self.addCleanup(stop, process)
        watch(self, process)
        self.windows = six_windows(process)
        self.main = self.windows["Brindleway"]
        wait_for(lambda: mapped(self.main), "main to be shown")
        self.phase_seen("no client", "None")
        return process

    def click_main(self, x, y):
        xdo("windowactivate", "--sync", self.main)
        xdo("mousemove", "--window", self.main, str(x), str(y), "click", "1")

    def settled(self, window_id):
        return settled_screenshot(self.settling, window_info(window_id))

    def read_main(self):
        """Main's settled screenshot and the lines of text it shows."""
        path = self.settled(self.main)
        return path, screen_lines(path, self.main)

    def assert_sound(self, lines, where):
        for line in lines:
            for text in NEVER:
                self.assertNotIn(text, line.text, f"{where}: {lines}")

    def reading(self, name, until, what, limit=90):
        """Reads main's text until `until(lines)` holds; keeps the last screenshot as `name` in
        the walk's folder and checks that no line shows what never belongs on a page."""
        last = {}

        def read():
            xdo("mousemove", "0", "0")  # no row hovered, no tooltip
            last["path"], last["lines"] = self.read_main()
            return until(last["lines"])
        try:
            wait_for(read, f"main to show {what}", limit)
        except AssertionError as error:
            raise AssertionError(f"{error}; it showed {last.get('lines')}") from None
        finally:
            if "path" in last:
                shutil.copy(last["path"], os.path.join(ARTIFACTS, self.folder, name))
        self.assert_sound(last["lines"], name)
        return last["lines"]

    def showing(self, name, *parts, limit=120, scroll=False):
        """Waits until main shows a line that holds every part; keeps that screenshot (or the
        last one, when it never shows) as the journey's `name` and gives the line and all the
        lines read. With `scroll` the page is scrolled until the line stands in the window's
        upper half, or in view with the page at its end: down while the line is not in the
        upper half, and back up once the end came without it (a card that loads late moves
        the line while the page scrolls, past the view at times). Every read is of a screen
        that holds still after the step before it showed, or after it showed that the page
        could go no further that way."""
        last = {}
        info = window_info(self.main)
        half = int(info["Absolute upper-left Y"]) + int(info["Height"]) // 2
        way = {"down": True}

        def read():
            # The pointer rests off the window, so no row is hovered and no tooltip shows.
            xdo("mousemove", "0", "0")
            last["path"], last["lines"] = self.read_main()
            line = line_with(last["lines"], *parts)
            if not scroll or (line and line.box[1] < half):
                return line and self.still(last["path"], line) and line
            if self.scrolled(last["path"], way["down"]):
                return None
            if line and way["down"]:
                return self.still(last["path"], line) and line  # at the end, with the line in view
            way["down"] = not way["down"]  # at the end or the top: the line is the other way
            return None
        try:
            line = wait_for(read, f"main to show {parts}", limit)
        except AssertionError as error:
            raise AssertionError(f"{error}; it showed {last.get('lines')}") from None
        finally:
            if "path" in last:
                shutil.copy(last["path"], os.path.join(ARTIFACTS, self.folder, name))
        return line, last["lines"]

    def still(self, shown, line):
        """Whether main still shows the line where `shown` (a screenshot) had it, however long
        the reading took: for a click to find it there (a clock elsewhere may tick)."""
        x, y, width, height = line.box
        info = window_info(self.main)
        inside = (x - int(info["Absolute upper-left X"]), y - int(info["Absolute upper-left Y"]),
                  max(width, 1), max(height, 1))
        before = pixels(shown, self.main, inside)
        return pixels(screenshot(self.settling), self.main, inside) == before

    def scrolled(self, shown, down):
        """Turns the wheel over main's page, down or up, and tells whether the page moved from
        `shown` (a settled screenshot): it has once the window changed and holds still unlike
        before; it has not when nothing changed within SCROLL_SHOWS seconds (the page stands at
        its end that way) or the window came back to the same picture (a hover's flash)."""
        before = pixels(shown, self.main)
        xdo("mousemove", "--window", self.main, *map(str, PAGE_MIDDLE),
            "click", "--repeat", str(SCROLL_NOTCHES), "5" if down else "4")
        xdo("mousemove", "0", "0")
        try:
            wait_for(lambda: pixels(screenshot(self.settling), self.main) != before,
                      "the page to scroll", SCROLL_SHOWS)
        except AssertionError:
            if self.process.poll() is not None:
                raise
            return False
        return pixels(self.settled(self.main), self.main) != before

    def open_game_window(self):
        game, game.window = open_game_window(f"{SCREEN}+0+0")
        self.addCleanup(stop, game)
        return game

    @contextlib.contextmanager
    def holding_tab(self, game):
        """Tab held over the game, which stays the active window while the overlays show."""
        xdo("windowactivate", "--sync", game.window)
        xdo("keydown", "Tab")
        try:
            yield
            self.assertEqual(" ".join(xdo("getactivewindow", "getwindowname")), GAME_TITLE)
        finally:
            xdo("keyup", "Tab")


def box(window_id):
    """A window's outer rectangle on the screen: x, y, width, height."""
    info = window_info(window_id)
    return tuple(int(info[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y",
                                            "Width", "Height"))


@unittest.skipUnless(FAKE_DESKTOP and os.path.exists(FAKE_DESKTOP), "brindleway-fake was not built")
@fake_league.game_data.needed
class SmallScreen(Walk):
    """A game on a smaller screen than the journey's: the main window opens centred and fits the
    screen, and the build panel, with three fresh enemy alerts, stays above the game's minimap
    and on the screen."""

    def test_a_game_on_a_small_screen(self):
        self.launch()
        screen_w, screen_h = map(int, SCREEN.split("x"))
        # Xvfb's screen has no task bar: the work area is the whole screen.
        height = min(760, screen_h)
        self.assertEqual(box(self.main),
                         ((screen_w - 1080) // 2, (screen_h - height) // 2, 1080, height))
        self.showing("small-00-home.png", "Fake Player")

        self.live.snapshot = snapshots.build_snapshot(game_time=1150.0)
        self.client.set(phase="InProgress")
        self.phase_seen("None", "InProgress")
        game = self.open_game_window()
        minimap, overlay = self.windows["Brindleway Minimap"], self.windows["Brindleway Overlay"]
        wait_for(lambda: mapped(minimap), "the minimap overlay", limit=30)
        with self.holding_tab(game):
            wait_for(lambda: mapped(overlay) and colours(pixels(self.shot("small-01-panel.png"),
                                                                overlay)) > 20,
                     "the build panel to be drawn", limit=30)
            before = pixels(self.settled(overlay), overlay)
            # Three enemies finish an item at 20:00: three alerts join the panel.
            self.live.snapshot = snapshots.build_snapshot(game_time=1210.0)
            wait_for(lambda: pixels(self.shot("small-02-alerts.png"), overlay) != before,
                     "the build panel to show the enemies' items", limit=30)
            self.settled(overlay)
            shown = self.shot("small-03-alerts-settled.png")
            x, y, width, height = box(overlay)
            # The default minimap's top: the screen's height less 0.3% and 24.5% of it.
            self.assertLessEqual(y + height, screen_h * (1 - 0.003 - 0.245), (x, y, width, height))
            self.assertGreaterEqual(y, 0)
            self.assertGreater(colours(pixels(shown, overlay)), 20)
        wait_for(lambda: not mapped(overlay), "Tab's release to hide the panel")


def load_tests(loader, tests, pattern):
    """The module's cases for its own screen: SmallScreen is for other screens than the journey's
    (CTest's e2e_test_journey_720 names it to run it on 1280 by 720)."""
    if SCREEN != "1920x1080":
        return tests
    kept = unittest.TestSuite()
    for suite in tests:
        if not any(isinstance(case, SmallScreen) for case in suite):
            kept.addTest(suite)
    return kept


@unittest.skipUnless(FAKE_DESKTOP and os.path.exists(FAKE_DESKTOP), "brindleway-fake was not built")
@fake_league.game_data.needed
class RankedGame(Walk):
    def test_one_ranked_game_from_the_lobby_to_the_end(self):
        self.launch()
        walk = Scenario("ranked-game", self.client, self.live)
        self.showing("00-home.png", "Fake Player")

        # Auto-accept is off until the player turns it on in Settings.
        self.turn_on_auto_accept()
        self.shot("01-settings-auto-accept.png")

        # The lobby and the queue.
        walk.play("Lobby")
        self.phase_seen("None", "Lobby")
        self.shot("02-lobby.png")
        walk.play("Searching")
        self.phase_seen("Lobby", "Matchmaking")
        self.shot("03-queue.png")

        # The ready check is accepted once, and not again while the client still shows it.
        walk.play("Ready check")
        self.phase_seen("Matchmaking", "ReadyCheck")
        wait_for(lambda: self.client.accepted_ready_checks, "the ready check to be accepted")
        wait_for(lambda: "Auto-accepted the match" in log_text(self.root), "the accept's log line")
        self.shot("04-ready-check.png")
        self.polls(3)
        self.assertEqual(self.client.accepted_ready_checks, 1)
        self.assertEqual(len(self.requests("POST", "/lol-matchmaking/v1/ready-check/accept")), 1)

        # Champion select: the hover asks for advice and writes nothing.
        walk.play("Champion select: Ahri hovered")
        self.phase_seen("ReadyCheck", "ChampSelect")
        wait_for(lambda: self.requests("GET", f"/lol-perks/v1/recommended-pages/champion/{AHRI}/"),
                 "the hovered champion's recommended pages")
        self.polls()
        self.assertEqual(self.requests("POST", "/lol-perks/v1/pages"), [])
        self.shot("05-champ-select-hover.png")

        # The lock-in writes the rune page, the spells and the item set, keeping the player's own.
        player_sets = copy.deepcopy(self.client.state["itemSets"]["itemSets"])
        walk.play("Champion select: Ahri locked")
        put = wait_for(lambda: self.requests("PUT", "/lol-item-sets/v1/item-sets/"),
                       "the item set to be written", limit=60)
        wait_for(lambda: "Imported runes, spells and the item set for Ahri" in log_text(self.root),
                 "the import's log line")
        pages = self.requests("POST", "/lol-perks/v1/pages")
        self.assertEqual(len(pages), 1)
        self.assertEqual((pages[0].body["name"], pages[0].body["current"]),
                         ("Brindleway: Ahri", True))
        self.assertEqual(len(pages[0].body["selectedPerkIds"]), 9)
        spells = self.requests("PATCH", "/lol-champ-select/v1/session/my-selection")
        self.assertEqual(len(spells), 1)
        self.assertEqual(sorted(spells[0].body.values()), [4, 14])
        written = self.client.state["itemSets"]
        self.assertEqual(put[-1].body, written)
        mine, *kept = written["itemSets"]
        self.assertEqual((mine["title"], mine["associatedChampions"]), ("Brindleway: Ahri", [AHRI]))
        self.assertEqual(kept, player_sets)
        self.polls()
        self.assertEqual(len(self.requests("POST", "/lol-perks/v1/pages")), 1)
        self.shot("06-champ-select-locked.png")

        walk.play("Game starting")
        self.phase_seen("ChampSelect", "GameStart")
        self.shot("07-game-start.png")

        # The loading screen: the game's window comes to the front and the scouting shows.
        game = self.open_game_window()
        scout = self.windows["Brindleway Scouting"]
        walk.play("Loading screen")
        game_started = time.monotonic()
        live_before = len(self.live.requests)
        self.phase_seen("GameStart", "InProgress")
        wait_for(lambda: mapped(scout), "the scouting window on the loading screen", limit=30)
        wait_for(lambda: colours(pixels(self.shot("08-loading-scouting.png"), scout)) > 20,
                 "the scouting report to be drawn", limit=30)

        walk.play("Minions")
        wait_for(lambda: not mapped(scout), "the scouting window to hide once the game runs",
                 limit=30)
        wait_for(lambda: mapped(self.windows["Brindleway Minimap"]), "the minimap overlay")
        self.shot("09-minions.png")
        walk.play("First blood")
        self.polls()
        self.shot("10-first-blood.png")

        # Tab over the game shows the build panel and the lanes; letting go hides them.
        overlay, lanes = self.windows["Brindleway Overlay"], self.windows["Brindleway Lanes"]
        with self.holding_tab(game):
            wait_for(lambda: mapped(overlay) and mapped(lanes), "the build panel and the lanes")
            # Mapped comes before painted: the shot waits for both windows' content.
            wait_for(lambda: (path := self.shot("11-tab-build-panel.png"))
                     and colours(pixels(path, overlay)) > 20 and colours(pixels(path, lanes)) > 5,
                     "the build panel and the lanes to be drawn", limit=30)
            # A purchase, and nothing else, changes in the game. The program looks for purchases
            # every two seconds and the panel follows within a second of that: timed from the
            # program's first read of the game after the purchase to the grab of the first
            # screenshot that shows it (not to the end of its slow encoding and comparing).
            before = pixels(self.settled(overlay), overlay)
            self.buy_next_items()
            bought = time.monotonic()

            def panel_changed():
                grabbed = time.monotonic()
                path = self.shot("12-purchase.png")
                return pixels(path, overlay) != before and grabbed
            changed = wait_for(panel_changed, "the build panel to show the purchase")
            read = min(r.received for r in list(self.live.requests) if r.received >= bought)
            self.assertLess(changed - read, PURCHASE_CHECK_SECONDS + 1.0, (changed - bought))
        wait_for(lambda: not mapped(overlay) and not mapped(lanes), "Tab's release to hide them")
        self.shot("13-tab-released.png")

        # The scenario's own purchase step, then the drake: the build panel counts it (no page
        # shows objective timers; the minimap's are the camps' and the inhibitors').
        walk.play("First back")
        self.polls()
        with self.holding_tab(game):
            wait_for(lambda: mapped(overlay), "the build panel")
            before = pixels(self.settled(overlay), overlay)
            walk.play("Infernal Drake")
            wait_for(lambda: pixels(self.shot("14-drake-count.png"), overlay) != before,
                     "the build panel to follow the drake", limit=30)
        walk.play("Sorcerer's Shoes")
        self.polls()

        # The lane opponent finishes an item: a new alert with the lane tag joins the panel.
        with self.holding_tab(game):
            wait_for(lambda: mapped(overlay), "the build panel")
            before = orange_rows(self.settled(overlay), overlay)
            walk.play("Syndra finishes")
            wait_for(lambda: (rows := orange_rows(self.shot("15-enemy-item-alert.png"), overlay))
                     and rows != before and len(rows) >= len(before),
                     "the lane opponent's item alert", limit=30)
        for say, name in (("Ahri finishes", "16-own-item.png"), ("Baron", "17-baron.png")):
            walk.play(say)
            self.polls()
            self.shot(name)
        # An inhibitor fell at 23:00: the minimap counts down to its return.
        minimap = self.windows["Brindleway Minimap"]
        before = pixels(self.settled(minimap), minimap)
        walk.play("Rabadon")
        wait_for(lambda: pixels(self.shot("18-inhibitor-timer.png"), minimap) != before,
                 "the inhibitor's timer on the minimap", limit=30)

        # The game ends: its overlays go, and the live game was asked at most 1.12 times a second.
        walk.play("Game over")
        game_time = time.monotonic() - game_started
        live_asked = len(self.live.requests) - live_before
        self.assertLessEqual(live_asked / game_time, 1.12, (live_asked, game_time))
        self.phase_seen("InProgress", "WaitingForStats")
        stop(game)
        for title in ("Brindleway Minimap", "Brindleway HUD", "Brindleway Scouting"):
            wait_for(lambda t=title: not mapped(self.windows[t]), f"{title} to hide after the game")
        self.shot("19-game-over.png")
        walk.play("Post-game")
        self.phase_seen("WaitingForStats", "PreEndOfGame")
        walk.play("End of game")
        self.phase_seen("PreEndOfGame", "EndOfGame")
        wait_for(lambda: mapped(self.main), "main after the game")
        # The game ended while the client waited for its statistics: the tab stays on Game,
        # which says the game is over and where its review will be.
        self.showing("20-end-of-game.png", "shows on Home once Riot")
        self.review_the_match()

    def review_the_match(self):
        """After the game the tab stays on Game. The player opens Home, where the match just
        played heads the recent matches, and opens its review, which waits while the statistics
        service answers "pending" twice and then shows the game as the service has it."""
        history = "/lol-match-history/v1/products/lol/current-summoner/matches"
        read = len(self.requests("GET", history))
        self.click_main(*HOME_TAB)
        wait_for(lambda: len(self.requests("GET", history)) > read, "Home to read the history")
        # The recent matches stand at the page's foot.
        title, lines = self.showing("21-home-matches.png", "Recent matches", scroll=True)
        # The first row is the game just played: Ahri's 3/1/0 with 161 + 8 CS, won in 25.5
        # minutes.
        # Its figures' last one wraps onto the next line together with "· Review →".
        below = lines[lines.index(title) + 1:]
        row = line_with(below, "3/1/0")
        self.assertTrue(row, lines)
        self.assertIn("169 CS", row.text, lines)
        self.assertIn("Review", below[below.index(row) + 1].text, lines)
        head = " ".join(line.text for line in below[:below.index(row)])
        self.assertTrue("Win" in head and "Ranked Solo" in head and "26m" in head, lines)

        match_id = "EUW1_7100000042"
        board = f"/api/match/{match_id}"
        breakdown = f"/api/breakdown?matchId={match_id}&"
        asked = len(self.stats_asked("/api/breakdown?"))
        xdo("mousemove", *map(str, row.centre()), "click", "1")
        xdo("mousemove", "0", "0")
        # The review asks the statistics service for the match of the row it opened.
        opened = wait_for(lambda: self.stats_asked("/api/breakdown?")[asked:],
                          f"the click on {row} to open a review", limit=30)
        self.assertTrue(opened[0].path.startswith(breakdown), (row, opened[0].path))
        self.showing("22-review-pending.png", "Riot hasn't published this match yet", limit=30)
        # Asked again 30 s after each of the two pending answers, the service has the game.
        wait_for(lambda: len(self.stats_asked(breakdown)) >= 3, "the third breakdown ask",
                 limit=120)
        wait_for(lambda: len(self.stats_asked(board)) >= 3, "the third scoreboard ask", limit=60)
        # The scoreboard's head line: the blue side's 6 kills and 8 towers of the fake's board.
        _, lines = self.showing("23-review.png", "Blue side", "6 kills", "8 towers")
        self.assertTrue(line_with(lines, "VICTORY"), lines)
        self.assertTrue(line_with(lines, "Ranked Solo", "Mid", "26 min", "Syndra"), lines)
        wait_for(lambda: self.stats_asked(breakdown, review=True), "the written review's ask")
        # One ask for the written review once the facts came; the scoreboard asked no more.
        asked = [("review=1" in urllib.parse.urlsplit(r.path).query)
                 for r in self.stats_asked(breakdown)]
        self.assertEqual(asked, [False, False, False, True])
        self.assertEqual(len(self.stats_asked(board)), 3)

        # The gold card: the fixture's team gold swings most from 20:00 (+5,100) to 23:00
        # (+8,300), when Baron and an inhibitor were taken. (The digits are grouped in English
        # whatever the machine's locale; tesseract may miss a comma, so commas are not compared.)
        _, lines = self.showing("24-turning-point.png", "Gold over time", scroll=True)
        turning = line_with(lines, "Turning point")
        self.assertTrue(turning, lines)
        for part in ("20:00", "23:00", "+5100", "+8300", "Took Baron, took an inhibitor"):
            self.assertIn(part.replace(",", ""), turning.text.replace(",", ""), lines)

    def stats_asked(self, prefix, review=False):
        """The statistics service's GETs whose path and query begin with the prefix; with
        `review`, only those that asked for the written review."""
        return [r for r in self.stats.requests if r.method == "GET" and r.path.startswith(prefix)
                and (not review or "review=1" in urllib.parse.urlsplit(r.path).query)]

    def turn_on_auto_accept(self):
        self.click_main(*SETTINGS_TAB)
        # The switch is clicked where it stands once the page shows its row: the tab's click
        # is seen a moment later on a loaded machine.
        self.showing("01-settings.png", "Auto-accept matches")
        self.click_main(*AUTO_ACCEPT_SWITCH)
        x, y = AUTO_ACCEPT_SWITCH
        # A switch that is on is green where its knob was.
        wait_for(lambda: (p := pixels(screenshot(self.settling), self.main, (x - 10, y, 1, 1)))
                 and p[1] > 150 and p[1] > p[0] + 80 and p[1] > p[2] + 80,
                 "the auto-accept switch to be on")

    def buy_next_items(self):
        """The player's items grow in the next snapshot; nothing else changes."""
        snapshot = copy.deepcopy(self.live.snapshot)
        me = snapshot["allPlayers"][0]
        me["items"].insert(0, {"itemID": 1052, "count": 1, "slot": 1, "consumable": False,
                               "displayName": "1052", "canUse": False, "price": 0,
                               "rawDescription": "", "rawDisplayName": ""})
        self.live.snapshot = snapshot


@unittest.skipUnless(FAKE_DESKTOP and os.path.exists(FAKE_DESKTOP), "brindleway-fake was not built")
@fake_league.game_data.needed
class SwiftplayLobby(Walk):
    def test_a_lobby_pick_is_imported_into_the_client(self):
        self.launch()
        walk = Scenario("swiftplay-lobby", self.client, self.live)
        walk.play("Swiftplay lobby")
        self.phase_seen("None", "Lobby")
        slots = copy.deepcopy(self.client.state["lobby"]["localMember"]["playerSlots"])
        # Two pages per pick, each with its Import button; the first is pick 1's best page.
        info = window_info(self.main)
        # Read off a window that holds still: a button found mid-way through the page's entry
        # is not where the click goes.
        buttons = wait_for(lambda: (b := accent_buttons(settled_screenshot(
            os.path.join("journey", "swiftplay-01-lobby.png"), info), info)) and len(b) >= 4 and b,
            "the picks' Import buttons", limit=60)
        xdo("mousemove", str(buttons[0][0]), str(buttons[0][1]), "click", "1")
        wait_for(lambda: "Swiftplay: imported runes, spells" in log_text(self.root),
                 "the import's log line", limit=30)
        after = self.client.state["lobby"]["localMember"]["playerSlots"]
        self.assertEqual(len(json.loads(after[0]["perks"])["perkIds"]), 9)
        self.assertEqual(sorted([after[0]["spell1"], after[0]["spell2"]]), [4, 14])
        self.assertEqual(after[1], slots[1])
        puts = [r for r in self.requests("PUT", "/lol-lobby/")
                if r.path.endswith("/lobby/members/localMember/player-slots")]
        self.assertEqual(len(puts), 1)
        xdo("mousemove", "0", "0")
        self.shot("swiftplay-02-imported.png")


# Where things stand in the main window, in window coordinates: the Home and Settings tabs, the
# auto-accept switch, and a place over the page for the mouse wheel.
HOME_TAB = (90, 120)
PAGE_MIDDLE = (640, 400)
SCROLL_NOTCHES = 5  # a wheel notch scrolls about 50 pixels, a fraction of the window
SCROLL_SHOWS = 10.0  # how long a turn of the wheel may take to show on a loaded machine
SETTINGS_TAB = (90, 724)
AUTO_ACCEPT_SWITCH = (1000, 503)


if __name__ == "__main__":
    unittest.main()
