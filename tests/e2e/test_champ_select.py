"""The real program and pages, built for the simulated League's addresses, in a scripted champion
select (run inside tests/e2e/run-x.sh): hovering shows the advice, locking in writes the rune page,
the summoner spells and the item set into the fake client. BW_FAKE_DESKTOP names
brindleway-fake; CTest sets it. BW_DDRAGON may name the game data the fake CDN serves."""

import copy
import os
import shutil
import unittest

from league import fake_league
from test_desktop import screenshot, user_folders, wait_for, watch, windows_by_title, window_info
from test_league import log_text, start, stop

FAKE_DESKTOP = os.environ.get("BW_FAKE_DESKTOP", "")
DDRAGON = fake_league.DDRAGON

AHRI, ZED = 103, 238
PERKS = [8112, 8139, 8138, 8135, 8345, 8347, 5008, 5008, 5011]


def champ_select(champion=0, intent=0):
    """The session with the player in the middle lane, hovering `intent` or locked on `champion`."""
    return {
        "localPlayerCellId": 0,
        "myTeam": [
            {"cellId": 0, "championId": champion, "championPickIntent": intent,
             "assignedPosition": "middle", "spell1Id": 4, "spell2Id": 14},
            {"cellId": 1, "championId": 86, "assignedPosition": "top"},
        ],
        "theirTeam": [{"cellId": 5, "championId": 54}, {"cellId": 6, "championId": ZED}],
        "actions": [],
        "bans": {"myTeamBans": [], "theirTeamBans": []},
    }


def row(champion, position, games, win_rate):
    return {"championId": champion, "position": position, "games": games,
            "wins": round(games * win_rate), "winRate": win_rate, "pickRate": 0.08,
            "banRate": 0.04}


# The statistics service's answers by path (the fake answers every query of a path alike).
STATS = {
    "/api/champions": {"patch": "15.22", "champions": [
        row(AHRI, "MIDDLE", 5200, 0.531), row(ZED, "MIDDLE", 4100, 0.497),
        row(99, "MIDDLE", 2600, 0.522), row(54, "TOP", 3000, 0.515), row(86, "TOP", 2900, 0.507),
    ]},
    f"/api/champions/{AHRI}": {
        "games": 5200, "winRate": 0.531, "pickRate": 0.08, "banRate": 0.04, "position": "MIDDLE",
        "patch": "15.22",
        "runes": [{"primaryStyleId": 8100, "subStyleId": 8300, "perkIds": PERKS, "games": 2400,
                   "winRate": 0.545}],
        "spells": [{"spellIds": [14, 4]}],
        "matchups": [{"opponentId": ZED, "games": 120, "wins": 66, "winRate": 0.55}],
        "items": [{"itemId": 3089, "games": 900, "wins": 500, "winRate": 0.556},
                  {"itemId": 3020, "games": 1200, "wins": 640, "winRate": 0.533}],
        "setups": [{"keystone": 8112, "subStyleId": 8300, "items": [3020, 3089], "games": 240,
                    "winRate": 0.56}],
    },
    f"/api/combos/{AHRI}": {"combos": [{"name": "Charm pick", "sequence": ["E", "Q", "AA"],
                                        "when": "When the enemy walks up to last-hit."}]},
}

PLAYER_SETS = {"accountId": 40001, "timestamp": 7, "itemSets": [
    {"title": "My Ahri", "associatedChampions": [AHRI], "uid": "mine", "blocks": [],
     "map": "any", "mode": "any", "type": "custom", "sortrank": 3},
]}


@unittest.skipUnless(FAKE_DESKTOP and os.path.exists(FAKE_DESKTOP), "brindleway-fake was not built")
@fake_league.game_data.needed
class ChampionSelect(unittest.TestCase):
    def setUp(self):
        self.stats = fake_league.FakeStats(records=copy.deepcopy(STATS))
        self.cdn = fake_league.FakeCdn(root=DDRAGON)
        self.client = fake_league.FakeLeagueClient({
            "phase": "ChampSelect",
            "champSelect": champ_select(intent=AHRI),
            "itemSets": copy.deepcopy(PLAYER_SETS),
        }).start()
        for fake in (self.stats, self.cdn, self.client):
            self.addCleanup(fake.stop)
        self.root, self.env = user_folders()
        self.addCleanup(shutil.rmtree, self.root, True)

    def client_requests(self, method, path_start):
        return [r for r in self.client.requests
                if r.method == method and r.path.startswith(path_start)]

    def two_more_polls(self):
        """Waits until the page has polled the session twice more, so what it fetched is drawn."""
        polls = lambda: len(self.client_requests("GET", "/lol-champ-select/v1/session"))  # noqa: E731
        seen = polls()
        wait_for(lambda: polls() >= seen + 2, "two more polls")

    def test_hover_then_lock_in_imports_runes_spells_and_item_set(self):
        process = start(FAKE_DESKTOP, self.env)
        self.addCleanup(stop, process)
        watch(self, process)
        main = wait_for(lambda: windows_by_title(process.pid).get("Brindleway"), "the main window")
        wait_for(lambda: window_info(main).get("Map State") == "IsViewable", "main to be shown")

        # Hovering: the page asks for Ahri's figures and the client's pages, and imports nothing.
        wait_for(lambda: self.client_requests("GET", f"/lol-perks/v1/recommended-pages/champion/{AHRI}/"),
                 "the hovered champion's recommended pages")
        wait_for(lambda: [r for r in self.stats.requests
                          if r.path.startswith(f"/api/champions/{AHRI}?") and "vs=" in r.path],
                 "Ahri's figures against her lane opponent")
        self.two_more_polls()
        self.assertEqual(self.client_requests("POST", "/lol-perks/v1/pages"), [])
        screenshot("champ-select-hovering.png")

        # Locking in imports the best page on its own.
        self.client.set(champSelect=champ_select(champion=AHRI))
        put = wait_for(lambda: self.client_requests("PUT", "/lol-item-sets/v1/item-sets/"),
                       "the item set to be written", limit=30)
        self.assertEqual(put[0].path, "/lol-item-sets/v1/item-sets/40001/sets")
        pages = self.client_requests("POST", "/lol-perks/v1/pages")
        self.assertEqual(len(pages), 1)
        self.assertEqual(pages[0].body, {"name": "Brindleway: Ahri", "primaryStyleId": 8100,
                                         "subStyleId": 8300, "selectedPerkIds": PERKS,
                                         "current": True})
        # Flash stays on the key the player has it on.
        spells = self.client_requests("PATCH", "/lol-champ-select/v1/session/my-selection")
        self.assertEqual([r.body for r in spells], [{"spell1Id": 4, "spell2Id": 14}])

        document = put[0].body
        mine, *kept = document["itemSets"]
        self.assertEqual(kept, PLAYER_SETS["itemSets"])
        self.assertEqual(document["accountId"], 40001)
        self.assertEqual((mine["title"], mine["associatedChampions"], mine["associatedMaps"]),
                         ("Brindleway: Ahri", [AHRI], [11]))
        self.assertEqual([b["type"] for b in mine["blocks"]],
                         ["Core build · 56% avg WR", "Boots", "Consumables"])
        self.assertEqual(self.client.state["itemSets"], document)

        done = "Imported runes, spells and the item set for Ahri"
        wait_for(lambda: done in log_text(self.root), "the import's log line")
        wait_for(lambda: [r for r in self.stats.requests if r.path == f"/api/combos/{AHRI}"],
                 "the combos request")
        # Later polls that still report the lock import nothing more.
        self.two_more_polls()
        self.assertEqual(len(self.client_requests("POST", "/lol-perks/v1/pages")), 1)
        screenshot("champ-select-locked-in.png")


if __name__ == "__main__":
    unittest.main()
