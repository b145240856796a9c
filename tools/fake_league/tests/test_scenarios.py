"""Every shipped scenario plays to its end, and the scripted game reads as a real one."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import fake_league  # noqa: E402
import snapshots  # noqa: E402
import stats_answers  # noqa: E402


class RecordingLive:
    """Stands in for the live game: keeps every snapshot a scenario sets."""

    def __init__(self):
        self.snapshots = []

    @property
    def snapshot(self):
        return self.snapshots[-1] if self.snapshots else None

    @snapshot.setter
    def snapshot(self, value):
        self.snapshots.append(value)


def last_game_time(scenario):
    times = [s["live"]["gameTime"] for s in scenario["steps"] if isinstance(s.get("live"), dict)]
    return times[-1] if times else None


class ShippedScenarios(unittest.TestCase):
    def test_every_scenario_plays_to_its_end(self):
        self.assertEqual(set(fake_league.scenario_names()),
                         {"champ-select", "client-restart", "no-riot-ids", "ranked-game",
                          "swiftplay-lobby"})
        for name in fake_league.scenario_names():
            with self.subTest(scenario=name):
                scenario = fake_league.load_scenario(name)
                client = fake_league.FakeLeagueClient().start()
                self.addCleanup(client.stop)
                live = RecordingLive()
                said = []
                finished = fake_league.run_scenario(scenario, client, live, log=said.append,
                                                    speed=400)
                self.assertTrue(finished)
                self.assertEqual(len(said), len(scenario["steps"]))
                game_times = [s["gameData"]["gameTime"] for s in live.snapshots if s]
                if last_game_time(scenario) is not None:
                    self.assertEqual(game_times[-1], last_game_time(scenario))
                    self.assertEqual(game_times, sorted(game_times), "the game clock never runs back")

    def test_ranked_game_ends_with_the_match_in_the_history(self):
        client = fake_league.FakeLeagueClient().start()
        self.addCleanup(client.stop)
        scenario = fake_league.load_scenario("ranked-game")
        fake_league.run_scenario(scenario, client, RecordingLive(), log=lambda _: None, speed=400)
        self.assertEqual(client.state["phase"], "EndOfGame")
        games = client.state["matches"]["games"]["games"]
        self.assertEqual(games[0]["gameId"], 7100000042)
        self.assertGreater(len(games), 5, "the older games stay")
        created = [g["gameCreation"] for g in games]
        self.assertEqual(created, sorted(created, reverse=True), "newest first")
        # The statistics service knows the match the client now lists.
        self.assertIn("EUW1_7100000042", stats_answers.StatsAnswers().matches)

    def test_ranked_game_walks_every_phase_at_about_a_minute(self):
        scenario = fake_league.load_scenario("ranked-game")
        phases = [s["client"]["phase"] for s in scenario["steps"] if "phase" in s.get("client", {})]
        self.assertEqual(phases, ["Lobby", "Matchmaking", "ReadyCheck", "ChampSelect", "GameStart",
                                  "InProgress", "WaitingForStats", "PreEndOfGame", "EndOfGame"])
        seconds = sum(s.get("after", 0) for s in scenario["steps"])
        self.assertTrue(45 <= seconds <= 75, seconds)
        sessions = [s["client"]["champSelect"] for s in scenario["steps"]
                    if s.get("client", {}).get("champSelect")]
        hover, lock = (next(m for m in s["myTeam"] if m["cellId"] == s["localPlayerCellId"])
                       for s in sessions)
        self.assertEqual((hover["championId"], hover["championPickIntent"]), (0, 103))
        self.assertEqual(lock["championId"], 103)

    def test_mistakes_in_a_scenario_are_found_when_it_is_read(self):
        cases = [
            ({"steps": [{"live": {"game_time": 5}}]}, "unknown live keys"),
            ({"steps": [{"after": -1}]}, "after must be"),
            ({"steps": [{"clinet": {}}]}, "unknown keys"),
            ({"steps": [{"live": 5}]}, "live must be"),
            ({"steps": [{"addMatch": "no-such-fixture.json"}]}, "No such file"),
            ({"steps": [{"restartClient": "same"}]}, "restartClient must be"),
        ]
        for scenario, message in cases:
            with self.subTest(message=message):
                with self.assertRaisesRegex((ValueError, OSError), message):
                    fake_league._check_scenario(scenario, "test")


class ScriptedGame(unittest.TestCase):
    """The snapshots of the timeline: what the overlays count and alert on."""

    def snapshot(self, game_time):
        return snapshots.build_snapshot(game_time, timeline=True)

    def player(self, snapshot, name):
        return next(p for p in snapshot["allPlayers"] if p["championName"] == name)

    def test_scores_follow_the_kills(self):
        for game_time in (0, 200, 900, 1530):
            with self.subTest(game_time=game_time):
                snap = self.snapshot(game_time)
                events = snap["events"]["Events"]
                kills = [e for e in events if e["EventName"] == "ChampionKill"]
                self.assertTrue(all(e["EventTime"] <= game_time for e in events))
                players = snap["allPlayers"]
                self.assertEqual(sum(p["scores"]["kills"] for p in players), len(kills))
                self.assertEqual(sum(p["scores"]["deaths"] for p in players), len(kills))
                names = {p["riotIdGameName"] for p in players}
                for event in events:
                    for key in ("KillerName", "VictimName"):
                        if key in event:
                            self.assertIn(event[key], names, event)
                self.assertEqual([e["EventID"] for e in events], list(range(len(events))))

    def test_a_drake_is_credited_to_a_player_of_the_game(self):
        snap = self.snapshot(430)
        drakes = [e for e in snap["events"]["Events"] if e["EventName"] == "DragonKill"]
        self.assertEqual(len(drakes), 1)
        self.assertEqual(self.player(snap, "Lee Sin")["riotIdGameName"], drakes[0]["KillerName"])

    def test_levels_and_purchases_grow(self):
        earlier, later = self.snapshot(340), self.snapshot(600)
        me_then, me_now = earlier["allPlayers"][0], later["allPlayers"][0]
        self.assertGreater(me_now["level"], me_then["level"])
        self.assertEqual(later["activePlayer"]["level"], me_now["level"])
        spent = sum(a["abilityLevel"] for a in later["activePlayer"]["abilities"].values())
        self.assertEqual(spent, me_now["level"])
        bought = {i["itemID"] for i in me_now["items"]} - {i["itemID"] for i in me_then["items"]}
        self.assertEqual(bought, {3020, 1026})
        self.assertTrue(all(p["level"] <= 18 for p in self.snapshot(3600)["allPlayers"]))

    def test_the_enemy_mid_finishes_an_item_before_the_player(self):
        def has_ludens(snap, name):
            return 6655 in [i["itemID"] for i in self.player(snap, name)["items"]]
        snap = self.snapshot(880)
        self.assertTrue(has_ludens(snap, "Syndra"))
        self.assertFalse(has_ludens(snap, "Ahri"))
        self.assertFalse(has_ludens(self.snapshot(860), "Syndra"))

    def test_names_are_as_the_game_gives_them(self):
        snap = self.snapshot(600)
        active, me = snap["activePlayer"], snap["allPlayers"][0]
        self.assertEqual(active["summonerName"], me["riotId"])
        self.assertEqual(active["summonerName"], f"{me['summonerName']}#EUW")
        self.assertTrue(all("#" not in p["summonerName"] for p in snap["allPlayers"]))
        bare = snapshots.build_snapshot(600, riot_ids=False)
        self.assertFalse([p for p in [bare["activePlayer"], *bare["allPlayers"]] if "riotId" in p])
        self.assertEqual(bare["activePlayer"]["summonerName"], active["summonerName"])

    def test_without_the_timeline_the_snapshot_stays_as_before(self):
        snap = snapshots.build_snapshot(600)
        self.assertEqual([e["EventName"] for e in snap["events"]["Events"]],
                         ["GameStart", "MinionsSpawning"])
        self.assertEqual([i["itemID"] for i in snap["allPlayers"][0]["items"]], [1056, 3020, 1026, 3340])


if __name__ == "__main__":
    unittest.main()
