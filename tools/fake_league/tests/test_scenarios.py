"""Every shipped scenario plays to its end, and the scripted game reads as a real one."""

import base64
import copy
import json
import os
import ssl
import sys
import unittest
import urllib.request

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
                         {"arena", "champ-select", "client-restart", "closed-client",
                          "custom-bots", "fiddlesticks-jungle", "long-names", "nexus-blitz",
                          "no-riot-ids", "practice-tool", "ranked-game", "spectated-game",
                          "summoner-name-only", "swarm", "swiftplay-lobby", "tft", "tft-silent",
                          "unknown-mode", "urf"})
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
                game_times = [s["gameData"]["gameTime"] for s in live.snapshots
                              if isinstance(s, dict)]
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
            ({"steps": [{"live": "quiet"}]}, "live must be"),
            ({"steps": [{"clientClosed": "yes"}]}, "clientClosed must be"),
            ({"steps": [{"addMatch": "no-such-fixture.json"}]}, "No such file"),
            ({"steps": [{"restartClient": "same"}]}, "restartClient must be"),
            ({"steps": [{"live": {"roster": "aram"}}]}, "roster must be one of"),
            ({"steps": [{"live": {"activeNames": "puuid"}}]}, "activeNames must be one of"),
            ({"steps": [{"live": {"structures": "2026"}}]}, "structures must be one of"),
        ]
        for scenario, message in cases:
            with self.subTest(message=message):
                with self.assertRaisesRegex((ValueError, OSError), message):
                    fake_league._check_scenario(scenario, "test")


def live_steps(name):
    """The snapshots a scenario's live steps set, in order (null steps left out)."""
    return [fake_league.live_snapshot(step["live"])
            for step in fake_league.load_scenario(name)["steps"] if step.get("live")]


def fetch_raw(client, path):
    """The body of the fake client's answer, as the bytes it sends."""
    context = ssl.create_default_context()
    context.check_hostname, context.verify_mode = False, ssl.CERT_NONE
    request = urllib.request.Request(f"https://127.0.0.1:{client.port}{path}")
    token = f"riot:{client.password}".encode()
    request.add_header("Authorization", "Basic " + base64.b64encode(token).decode())
    with urllib.request.urlopen(request, context=context, timeout=5) as answer:
        return answer.read()


def the_player(snapshot):
    """The allPlayers entry whose Riot ID or summoner name the active player carries."""
    active = snapshot["activePlayer"]
    mine = {active.get("riotId"), active.get("summonerName")} - {None}
    return next(p for p in snapshot["allPlayers"]
                if {p.get("riotId"), p.get("summonerName")} & mine)


class RealShapes(unittest.TestCase):
    """The scenarios of the shapes the real game and client send, which the scripted ranked game
    leaves out."""

    def assert_common_shapes(self, snapshot):
        """What every real snapshot has: creep scores in steps of 10, ward scores and respawn
        timers as floats."""
        for player in snapshot["allPlayers"]:
            self.assertEqual(player["scores"]["creepScore"] % 10, 0, player["summonerName"])
            self.assertIsInstance(player["respawnTimer"], float)
            self.assertIsInstance(player["scores"]["wardScore"], float)

    def test_custom_game_against_bots(self):
        for snapshot in live_steps("custom-bots"):
            self.assert_common_shapes(snapshot)
            players = snapshot["allPlayers"]
            self.assertEqual({p["position"] for p in players}, {""})
            bots = [p for p in players if p["isBot"]]
            self.assertEqual(len(bots), 9)
            for bot in bots:
                self.assertFalse({"riotId", "riotIdGameName", "riotIdTagLine"} & set(bot))
                self.assertNotIn("#", bot["summonerName"])
            names = {b["summonerName"] for b in bots}
            self.assertTrue({"Tristana Bot", "麦林炮手（电脑）"} <= names)
            # Localised champion names are no keys: the raw names hold the static data's ids.
            self.assertTrue(all(not p["championName"].isascii() for p in players))
            self.assertIn("game_character_displayname_Tristana",
                          {p["rawChampionName"] for p in bots})
            me = the_player(snapshot)
            self.assertEqual((me["riotId"], me["isBot"]), ("风行者#56399", False))
            self.assertEqual(snapshot["gameData"]["gameMode"], "CLASSIC")
        late = live_steps("custom-bots")[-1]["events"]["Events"]
        turrets = [e["TurretKilled"] for e in late if e["EventName"] == "TurretKilled"]
        self.assertEqual(turrets, ["Turret_T200_L0_P2_528623213"])
        # Every scripted kill names players of this game: the bots by their summoner names.
        names = {p["summonerName"] for p in live_steps("custom-bots")[-1]["allPlayers"]}
        for event in late:
            for key in ("KillerName", "VictimName"):
                if key in event:
                    self.assertIn(event[key], names)

    def test_custom_game_client_session_and_champion_select(self):
        client = fake_league.FakeLeagueClient().start()
        self.addCleanup(client.stop)
        scenario = fake_league.load_scenario("custom-bots")
        fake_league.prepare_client(scenario, client)
        phases = []
        for step in scenario["steps"]:
            if not (step.get("client") or {}).get("champSelect"):
                continue
            fake_league.apply_step(step, client, RecordingLive())
            raw = fetch_raw(client, "/lol-champ-select/v1/session")
            # The client writes the bots' spell ids as the integers they are, above 2^53.
            self.assertIn(b'"spell1Id": 18446744073709552000', raw)
            self.assertNotIn(b"e+19", raw)
            session = json.loads(raw)
            phases.append(session["timer"]["phase"])
            self.assertTrue(session["isCustomGame"])
            members = session["myTeam"] + session["theirTeam"]
            self.assertEqual({m["assignedPosition"] for m in members}, {""})
            bots = [m for m in members if m["puuid"] == ""]
            self.assertEqual(len(bots), 9)
            self.assertEqual({m["summonerId"] for m in bots}, {0})
            self.assertTrue(all(m["spell1Id"] > 2**53 for m in bots))
        self.assertEqual(phases, ["BAN_PICK", "FINALIZATION", "GAME_STARTING"])
        flow = json.loads(fetch_raw(client, "/lol-gameflow/v1/session"))
        queue = flow["gameData"]["queue"]
        self.assertEqual((queue["id"], queue["type"], queue["category"]),
                         (-1, "PRACTICE_GAME", "Custom"))
        self.assertTrue(flow["gameData"]["isCustomGame"])
        summoner = json.loads(fetch_raw(client, "/lol-summoner/v1/current-summoner"))
        self.assertEqual((summoner["displayName"], summoner["tagLine"]), ("", "56399"))

    def test_practice_tool(self):
        for snapshot in live_steps("practice-tool"):
            self.assert_common_shapes(snapshot)
            self.assertEqual(snapshot["gameData"]["gameMode"], "PRACTICETOOL")
            self.assertEqual([p["position"] for p in snapshot["allPlayers"]], ["NONE"])
            self.assertIs(the_player(snapshot), snapshot["allPlayers"][0])

    def test_spectated_game(self):
        for snapshot in live_steps("spectated-game"):
            self.assert_common_shapes(snapshot)
            self.assertEqual(snapshot["activePlayer"], snapshots.SPECTATOR_ERROR)
            self.assertEqual(len(snapshot["allPlayers"]), 10)
            self.assertEqual({p["position"] for p in snapshot["allPlayers"]}, {"NONE"})
            events = snapshot["events"]["Events"]
            self.assertEqual((events[0]["EventName"], events[0]["EventTime"]), ("GameStart", 1560.0))
            self.assertGreater(len(events), 15, "the events from before the join are all there")
            self.assertGreater(snapshot["gameData"]["gameTime"], 1600)
        kinds = {e["EventName"] for e in events}
        self.assertTrue({"TurretKilled", "InhibKilled", "BaronKill", "DragonKill"} <= kinds)
        self.assertEqual({e["Stolen"] for e in events if "Stolen" in e}, {"True", "False"})

    def test_fiddlesticks_in_the_jungle(self):
        first, *later = live_steps("fiddlesticks-jungle")
        for snapshot in (first, *later):
            self.assert_common_shapes(snapshot)
            me = the_player(snapshot)
            self.assertEqual((me["championName"], me["position"], me["team"]),
                             ("Fiddlesticks", "JUNGLE", "ORDER"))
            self.assertEqual(me["rawChampionName"], "game_character_displayname_FiddleSticks")
            self.assertEqual([i["itemID"] for i in me["items"] if i["slot"] == 6], [3330])
            self.assertIs(me, snapshot["allPlayers"][2])
        # At the fountain: the jungle pet and a potion, and the trinket slot's effigy.
        self.assertEqual([i["itemID"] for i in the_player(first)["items"]], [1102, 2031, 3330])
        self.assertLess(first["gameData"]["gameTime"], 60)

    def test_active_player_with_only_its_summoner_name(self):
        for snapshot in live_steps("summoner-name-only"):
            self.assert_common_shapes(snapshot)
            active = snapshot["activePlayer"]
            self.assertNotIn("riotId", active)
            self.assertFalse({"riotIdGameName", "riotIdTagLine"} & set(active))
            me = the_player(snapshot)
            self.assertEqual(active["summonerName"], me["summonerName"])
            self.assertNotIn("#", active["summonerName"])
            self.assertIn("#", me["riotId"])
        events = live_steps("summoner-name-only")[-1]["events"]["Events"]
        stolen = [e for e in events if e["EventName"] == "DragonKill" and e["Stolen"] == "True"]
        self.assertEqual([e["DragonType"] for e in stolen], ["Earth"])

    def test_the_longest_riot_ids(self):
        longest = {"Syndra": ("WWWWWWWWWWWWWWWW", "EUW"),
                   "Vi": ("超级无敌长名字的玩家测试一二三四", "EUW"),
                   "Garen": ("MMMMMMMMMMMMMMMM", "MMMMM")}
        for snapshot in live_steps("long-names"):
            self.assert_common_shapes(snapshot)
            ids = {p["championName"]: (p["riotIdGameName"], p["riotIdTagLine"], p["riotId"],
                                       p["summonerName"]) for p in snapshot["allPlayers"]}
            for champion, (name, tag) in longest.items():
                self.assertEqual(ids[champion], (name, tag, f"{name}#{tag}", name))
                self.assertEqual(len(name), 16)
        # Each can be looked up by that Riot ID, as a player of their own.
        client = fake_league.FakeLeagueClient().start()
        self.addCleanup(client.stop)
        puuids = set()
        for name, tag in longest.values():
            query = urllib.parse.urlencode({"gameName": name, "tagLine": tag})
            alias = json.loads(fetch_raw(client, f"/lol-summoner/v1/alias/lookup?{query}"))
            summoner = json.loads(fetch_raw(
                client, f"/lol-summoner/v2/summoners/puuid/{alias['puuid']}"))
            self.assertEqual((summoner["gameName"], summoner["tagLine"]), (name, tag))
            puuids.add(alias["puuid"])
        self.assertEqual(len(puuids), 3)

    def test_a_player_killed_lately_waits_a_fraction_of_seconds(self):
        snapshot = snapshots.build_snapshot(915.0, timeline=True)
        dead = {p["summonerName"]: p["respawnTimer"] for p in snapshot["allPlayers"] if p["isDead"]}
        # Vi died at 905 and Darius at 910: both wait, a float each, Darius the longer.
        self.assertEqual(set(dead), {snapshots.GAME_NAMES["Vi"], snapshots.GAME_NAMES["Darius"]})
        self.assertTrue(all(isinstance(t, float) and t > 0 for t in dead.values()))
        self.assertGreater(dead[snapshots.GAME_NAMES["Darius"]], dead[snapshots.GAME_NAMES["Vi"]])


def client_after(name, upto=None):
    """The fake client's state after a scenario's steps (up to the step whose text starts with
    `upto`), and the steps' live snapshots, the silent ones included."""
    client = fake_league.FakeLeagueClient()
    scenario = fake_league.load_scenario(name)
    fake_league.prepare_client(scenario, client)
    live = RecordingLive()
    sessions = []
    for step in scenario["steps"]:
        if upto and step.get("say", "").startswith(upto):
            break
        client.set(**step.get("client", {}))
        if "addMatch" in step:
            client.add_match(fake_league.played_game(fake_league.load_fixture(step["addMatch"])))
        if "live" in step:
            live.snapshot = fake_league.live_snapshot(step["live"])
        if client.state["champSelect"]:
            sessions.append(copy.deepcopy(client.state["champSelect"]))
    return client, [s for s in live.snapshots if s is not None], sessions


# Each mode as the game and its client name it: the scenario, the game flow's queue, gameMode
# and map, the player's champion (None in Teamfight Tactics) and how many play.
MODES = [
    ("arena", 1700, "CHERRY", 30, 134, 16),
    ("swarm", 1840, "STRAWBERRY", 33, 147, 4),
    ("tft", 1100, "TFT", 22, None, 8),
    ("tft-silent", 1090, "TFT", 22, None, None),
    ("urf", 1900, "URF", 11, 86, 10),
    ("nexus-blitz", 1300, "NEXUSBLITZ", 21, 222, 10),
    ("unknown-mode", 2400, "STARFRUIT", 35, 412, 10),
    ("closed-client", 420, "CLASSIC", 11, 103, 10),
]


class GameModes(unittest.TestCase):
    """Every mode a player meets through the same client and live data port, with its ids."""

    def champion_keys(self):
        path = os.path.join(fake_league.DDRAGON, "15.22.1", "champion.json")
        if not os.path.isfile(path):
            self.fail(f"the shared game data is missing: {path}")
        with open(path, encoding="utf-8") as f:
            return {int(c["key"]): c["id"] for c in json.load(f)["data"].values()}

    def test_each_mode_sends_its_ids_everywhere(self):
        keys = self.champion_keys()
        for name, queue, mode, map_id, champion, players in MODES:
            with self.subTest(scenario=name):
                client, snapshots_sent, sessions = client_after(name)
                flow = client.state["gameflowSession"]
                self.assertEqual((flow["gameData"]["queue"]["id"],
                                  flow["gameData"]["queue"]["gameMode"], flow["map"]["id"],
                                  flow["map"]["gameMode"]), (queue, mode, map_id, mode))
                self.assertEqual(flow["gameData"]["queue"]["mapId"], map_id)
                self.assertFalse(flow["gameData"]["isCustomGame"])
                self.assertEqual(client.state["phase"], "None", "the scenario ends out of game")
                live = [s for s in snapshots_sent if s != fake_league.SILENT]
                self.assertEqual(bool(live), players is not None)
                for snapshot in live:
                    self.assertEqual((snapshot["gameData"]["gameMode"],
                                      snapshot["gameData"]["mapNumber"],
                                      snapshot["gameData"]["mapName"]),
                                     (mode, map_id, f"Map{map_id}"))
                    self.assertEqual(len(snapshot["allPlayers"]), players)
                games = client.state["matches"]["games"]["games"]
                if champion is None:
                    # Teamfight Tactics has no champion select, and League's history has no
                    # Teamfight Tactics games.
                    self.assertEqual((sessions, games), ([], []))
                    continue
                me = the_player(live[-1])
                self.assertEqual(me["rawChampionName"],
                                 f"game_character_displayname_{keys[champion]}")
                locked = sessions[-1]
                mine = next(m for m in locked["myTeam"]
                            if m["cellId"] == locked["localPlayerCellId"])
                self.assertEqual(mine["championId"], champion)
                self.assertEqual([(g["queueId"], g["gameMode"], g["mapId"],
                                   g["participants"][0]["championId"]) for g in games],
                                 [(queue, mode, map_id, champion)])

    def test_arena_is_sixteen_players_in_eight_teams_of_two_with_arena_items(self):
        _, live, sessions = client_after("arena")
        for snapshot in live:
            players = snapshot["allPlayers"]
            self.assertEqual([sum(p["team"] == side for p in players)
                              for side in ("ORDER", "CHAOS")], [8, 8])
            self.assertEqual(len({p["riotId"] for p in players}), 16)
            self.assertEqual({p["position"] for p in players}, {""})
            items = [i["itemID"] for p in players for i in p["items"]]
            self.assertTrue(items and all(i > 220000 for i in items), items)
            self.assertEqual({p["scores"]["creepScore"] for p in players}, {0})
            self.assertEqual({p["summonerSpells"]["summonerSpellTwo"]["displayName"]
                              for p in players}, {"Flee"})
        # The game flow goes through champion select: the player and their partner, no enemies
        # shown, Flash and Flee.
        for session in sessions:
            self.assertEqual((len(session["myTeam"]), session["theirTeam"]), (2, []))
            self.assertEqual({(m["spell1Id"], m["spell2Id"]) for m in session["myTeam"]},
                             {(4, 2202)})
        game = fake_league.load_fixture("arena-match.json")
        stats = game["participants"][0]["stats"]
        self.assertEqual((stats["kills"], stats["deaths"], stats["assists"],
                          stats["totalMinionsKilled"], stats["subteamPlacement"]), (11, 5, 6, 0, 1))

    def test_swarm_is_players_against_the_computer_without_a_shop(self):
        _, live, sessions = client_after("swarm")
        self.assertTrue(1810 <= MODES[1][1] <= 1840)
        for snapshot in live:
            players = snapshot["allPlayers"]
            self.assertEqual({p["team"] for p in players}, {"ORDER"}, "no enemy players")
            self.assertEqual([p["items"] for p in players], [[]] * 4)
            self.assertFalse(any(p["isBot"] for p in players))
        for session in sessions:
            self.assertEqual(session["theirTeam"], [])
            self.assertEqual({(m["spell1Id"], m["spell2Id"]) for m in session["myTeam"]}, {(0, 0)})

    def test_teamfight_tactics_answers_little_or_nothing(self):
        _, live, _ = client_after("tft")
        for snapshot in live:
            self.assertEqual(snapshot["events"]["Events"], [])
            for player in snapshot["allPlayers"]:
                self.assertEqual((player["championName"], player["items"]), ("", []))
                self.assertFalse({"scores", "runes", "summonerSpells"} & set(player))
            self.assertFalse({"abilities", "championStats", "fullRunes"}
                             & set(snapshot["activePlayer"]))
        _, silent, _ = client_after("tft-silent")
        self.assertEqual(set(silent), {fake_league.SILENT})
        phases = [s["client"]["phase"] for s in fake_league.load_scenario("tft")["steps"]
                  if "phase" in s.get("client", {})]
        self.assertNotIn("ChampSelect", phases)
        self.assertIn("InProgress", phases)

    def test_the_client_closes_for_the_game_and_comes_back_after_it(self):
        steps = fake_league.load_scenario("closed-client")["steps"]
        closed = next(i for i, s in enumerate(steps) if s.get("clientClosed") is True)
        back = next(i for i, s in enumerate(steps) if s.get("clientClosed") is False)
        self.assertEqual(steps[closed - 1]["client"]["phase"], "InProgress")
        # The live data goes on while the client is gone, and the game ends before it is back.
        while_closed = [s["live"] for s in steps[closed:back] if "live" in s]
        self.assertGreaterEqual(len([s for s in while_closed if s]), 3)
        self.assertIsNone(while_closed[-1])
        self.assertEqual(steps[back]["client"]["phase"], "EndOfGame")
        client = fake_league.FakeLeagueClient().start()
        self.addCleanup(client.stop)
        live = RecordingLive()
        fake_league.run_scenario({"steps": steps[:back]}, client, live, log=lambda _: None,
                                 speed=400)
        self.assertFalse(client.running)
        fake_league.run_scenario({"steps": steps[back:]}, client, live, log=lambda _: None,
                                 speed=400)
        self.assertTrue(client.running)
        self.assertEqual(json.loads(fetch_raw(client, "/lol-gameflow/v1/gameflow-phase")), "None")

    def test_a_champion_newer_than_the_static_data(self):
        keys = self.champion_keys()
        _, live, sessions = client_after("closed-client")
        self.assertNotIn(904, keys)
        self.assertNotIn("Zaahen", keys.values())
        for snapshot in live:
            new = [p for p in snapshot["allPlayers"]
                   if p["rawChampionName"] == "game_character_displayname_Zaahen"]
            self.assertEqual([(p["championName"], p["team"]) for p in new], [("Zaahen", "CHAOS")])
            others = {p["rawChampionName"].rsplit("_", 1)[1] for p in snapshot["allPlayers"]} - {
                "Zaahen"}
            self.assertTrue(others <= set(keys.values()), others)
        self.assertIn(904, [m["championId"] for m in sessions[-1]["theirTeam"]])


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
