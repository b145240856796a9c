"""The simulated statistics service answers every request the pages send, in the shapes they read."""

import json
import os
import sys
import unittest
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import fake_league  # noqa: E402
import stats_answers  # noqa: E402

CHAMPION_JSON = os.path.join(fake_league.DDRAGON, "15.22.1", "champion.json")

# Fields the pages read of each record (pages/src/shared/stats/statsApi.ts).
ROW = {"championId": int, "position": str, "games": int, "wins": int, "winRate": float,
       "pickRate": float, "banRate": float}
RUNES = [{"primaryStyleId": int, "subStyleId": int, "perkIds": [int], "games": int, "winRate": float}]
ITEMS = [{"itemId": int, "games": int, "wins": int, "winRate": float}]
SECTION = {"games": int, "winRate": float, "items": ITEMS, "runes": RUNES, "spells": [{"spellIds": [int]}]}
DETAIL = dict(ROW, patches=[str], runes=RUNES, spells=[{"spellIds": [int]}], items=ITEMS,
              matchups=[{"opponentId": int, "games": int, "wins": int, "winRate": float}],
              otp=dict(SECTION, players=int),
              skills={"start": str, "maxOrder": [str], "winRate": float, "games": int},
              starters=[{"items": [int], "games": int, "winRate": float}],
              setups=[{"keystone": int, "subStyleId": int, "items": [int], "games": int,
                       "winRate": float}])
DETAIL_VS = dict(DETAIL, matchup=SECTION)
BOARD_PLAYER = {"name": str, "tag": str, "championId": int, "level": int, "spells": [int],
                "keystone": int, "subStyle": int, "position": str, "kills": int, "deaths": int,
                "assists": int, "damage": int, "damageTaken": int, "gold": int, "cs": int,
                "visionScore": int, "items": [int], "killParticipation": float,
                "details": {"physicalDamage": int, "magicDamage": int, "trueDamage": int,
                            "multiKills": {"double": int, "triple": int, "quadra": int, "penta": int},
                            "healing": int, "healingOnTeammates": int, "goldSpent": int,
                            "wardsPlaced": int, "wardsKilled": int, "controlWards": int,
                            "ccSeconds": int, "buildingDamage": int}}
BOARD = {"durationMin": float, "teams": [{
    "teamId": int, "win": bool, "kills": int, "gold": int, "bans": [int], "players": [BOARD_PLAYER],
    "objectives": {"towers": int, "dragons": int, "barons": int, "grubs": int, "inhibitors": int}}]}
COUNTS = {"towers": int, "dragons": int, "grubs": int, "heralds": int, "barons": int}
BREAKDOWN = {"habits": [{"flag": str, "text": str, "games": int, "of": int}],
             "review": {"headline": str, "whyResult": str, "focusNext": str,
                        "hurt": [{"point": str, "evidence": str}],
                        "helped": [{"point": str, "evidence": str}]},
             "facts": {"champion": {"id": int, "name": str}, "opponent": {"id": int, "name": str},
                       "win": bool, "queueId": int, "position": str, "durationMin": float,
                       "stats": {"kills": int, "deaths": int, "assists": int,
                                 "killParticipation": float, "cs": int, "csPerMin": float,
                                 "damage": int, "damageShare": float, "visionScore": int,
                                 "wardsPlaced": int, "controlWards": int},
                       "lane": {"cs10": int, "oppCs10": int, "goldDiff10": int},
                       "goldCurve": [{"minute": int, "team": int, "lane": int}],
                       "deaths": [{"time": str, "minute": float, "killer": str,
                                   "enemiesInvolved": int, "area": str, "levelDiff": int}],
                       "keyEvents": [{"minute": float, "kind": str, "ally": bool}],
                       "objectivesLostWhileDead": [{"what": str, "time": str}],
                       "unspentGold": [{"peak": int, "from": str, "to": str}],
                       "objectives": {"ally": COUNTS, "enemy": COUNTS}}}

# The requests the pages send, as statsApi writes them, with the shape of each answer.
ENDPOINTS = [
    ("/api/health", {"queues": [{"queue": int, "patch": str, "matches": int}]}),
    ("/api/patch", {"patch": str, "champions": [{"name": str, "verdict": str, "summary": str,
                                                  "details": [{"title": str, "lines": [str]}]}]}),
    ("/api/champions", {"champions": [ROW], "patches": [str]}),
    ("/api/champions?position=JUNGLE", {"champions": [ROW], "patches": [str]}),
    ("/api/champions?queue=450", {"champions": [ROW], "patches": [str]}),
    ("/api/champions/103?position=MIDDLE", DETAIL),
    ("/api/champions/103?position=MIDDLE&queue=480&vs=134", DETAIL_VS),
    ("/api/champions/64/slot?slot=3&mode=general&position=JUNGLE",
     {"games": int, "winRate": float, "options": [{"itemId": int, "games": int, "wins": int,
                                                   "pickRate": float}]}),
    ("/api/champions/103/slot?slot=1&mode=otp&position=MIDDLE", {"mains": int}),
    ("/api/pool/103?position=MIDDLE", {"weakTo": [{"opponentId": int, "winRate": float}],
                                       "picks": [{"championId": int, "score": float}]}),
    ("/api/jungle-path/64", {"steps": [str], "games": int, "share": float, "scope": str}),
    ("/api/premades?riotIds=SyndraPlayer5%23EUW%2CCaitlynPlayer8%23EUW%2CLeonaPlayer9%23EUW",
     {"groups": [{"riotIds": [str], "sharedGames": int}]}),
    ("/api/scout?riotId=SyndraPlayer5%23EUW&position=MIDDLE&queue=420",
     {"games": int, "wins": int, "position": str, "avgCs10": float, "earlyDeathGames": int,
      "firstBloodGames": int, "startSide": {"top": int, "bot": int}, "roamsPerGame": float,
      "gankShare": {"top": None, "mid": None, "bot": None},
      "roamTargets": {"top": float, "mid": None, "bot": float}}),
    ("/api/combos/103", {"combos": [{"name": str, "sequence": [str], "when": str}], "tip": str}),
    ("/api/combos/86", {"combos": [{"name": str, "sequence": [str], "when": str}]}),
    ("/api/insights?riotId=Fake%20Player%23EUW",
     {"games": int, "matchups": [{"opponentId": int, "games": int, "wins": int, "earlyDeaths": int}],
      "deaths": [{"x": int, "y": int, "minute": float, "area": str}],
      "deathPattern": {"share": float, "area": str, "phase": str},
      "recalls": {"first": {"minute": float, "gold": int}, "avgGold": int,
                  "opponentFirst": {"minute": float, "gold": int}, "laterThanOpponent": float}}),
    ("/api/mastery?riotId=Fake%20Player%23EUW", [{"championId": int, "level": int, "points": int}]),
    ("/api/benchmarks/103?queue=420&position=MIDDLE",
     {"cs": float, "vision": float, "takedowns": float, "deaths": float, "damage": int, "scope": str}),
    ("/api/benchmarks/222?queue=450",
     {"cs": float, "vision": float, "takedowns": float, "deaths": float, "damage": int, "scope": str}),
]


class Shapes(unittest.TestCase):
    def check(self, value, shape, where="answer"):
        if shape is None:
            return  # the field may be null
        if isinstance(shape, dict):
            self.assertIsInstance(value, dict, where)
            for key, inner in shape.items():
                self.assertIn(key, value, f"{where} lacks {key}")
                self.check(value[key], inner, f"{where}.{key}")
        elif isinstance(shape, list):
            self.assertIsInstance(value, list, where)
            self.assertTrue(value, f"{where} is empty")
            for n, element in enumerate(value):
                self.check(element, shape[0], f"{where}[{n}]")
        elif shape is float:
            self.assertIsInstance(value, (int, float), where)
            self.assertNotIsInstance(value, bool, where)
        else:
            self.assertIsInstance(value, shape, where)
            if shape is int:
                self.assertNotIsInstance(value, bool, where)


@fake_league.game_data.needed
class Endpoints(Shapes):
    @classmethod
    def setUpClass(cls):
        cls.answers = stats_answers.StatsAnswers(CHAMPION_JSON)

    def test_every_endpoint_answers_in_the_pages_shape(self):
        for path, shape in ENDPOINTS:
            with self.subTest(path=path):
                status, value = self.answers.answer(path)
                self.assertEqual(status, 200)
                self.check(json.loads(json.dumps(value)), shape)

    def test_figures_are_plausible(self):
        _, value = self.answers.answer("/api/champions")
        rows = value["champions"]
        self.assertGreater(len({r["championId"] for r in rows}), 150, "every champion has a row")
        for position in stats_answers.POSITIONS:
            self.assertGreaterEqual(sum(1 for r in rows if r["position"] == position), 20, position)
        for row in rows:
            self.assertTrue(0.4 < row["winRate"] < 0.6 and 0 <= row["pickRate"] <= 0.3
                            and 0 <= row["banRate"] <= 0.2, row)
            self.assertEqual(row["wins"], round(row["games"] * row["winRate"]), row)
        _, detail = self.answers.answer("/api/champions/103?position=MIDDLE")
        self.assertEqual(detail["winRate"], 0.5172, "the scripted champions keep their figures")
        for page in detail["runes"] + detail["otp"]["runes"]:
            self.assertEqual(len(page["perkIds"]), 9)
        self.assertLessEqual(sum(p["games"] for p in detail["runes"]), detail["games"])

    def test_the_same_request_answers_the_same(self):
        again = stats_answers.StatsAnswers(CHAMPION_JSON)
        for path, _ in ENDPOINTS:
            self.assertEqual(self.answers.answer(path), again.answer(path), path)

    def test_queues_differ(self):
        ranked = self.answers.answer("/api/champions/103?position=MIDDLE")[1]
        swift = self.answers.answer("/api/champions/103?position=MIDDLE&queue=480")[1]
        self.assertLess(swift["games"], ranked["games"])
        aram = self.answers.answer("/api/champions?queue=450")[1]["champions"]
        self.assertEqual({r["position"] for r in aram}, {""})

    def test_bad_requests(self):
        cases = [
            ("/api/champions/999999?position=MIDDLE", 404),
            ("/api/champions/abc", 404),
            ("/api/benchmarks/999999?queue=420", 404),
            ("/api/champions/103/slot?slot=9&mode=general", 400),
            ("/api/champions/103/slot?mode=general", 400),
            ("/api/scout?riotId=&queue=420", 400),
            ("/api/insights", 400),
            ("/api/match/EUW1_1", 404),
        ]
        for path, status in cases:
            with self.subTest(path=path):
                self.assertEqual(self.answers.answer(path)[0], status)
        self.assertIsNone(self.answers.answer("/api/nothing/here"))


class Matches(Shapes):
    MATCH = "EUW1_7100000042"

    def test_board_and_breakdown_after_two_pending_answers(self):
        answers = stats_answers.StatsAnswers()
        riot_id = "Fake%20Player%23EUW"
        for path, shape in ((f"/api/match/{self.MATCH}", BOARD),
                            (f"/api/breakdown?matchId={self.MATCH}&riotId={riot_id}&review=1", BREAKDOWN)):
            with self.subTest(path=path):
                self.assertEqual([answers.answer(path)[0] for _ in range(3)], [404, 404, 200])
                self.check(answers.answer(path)[1], shape)

    def test_breakdown_without_review_has_none(self):
        answers = stats_answers.StatsAnswers()
        answers.matches[self.MATCH]["pendingAnswers"] = 0
        status, value = answers.answer(f"/api/breakdown?matchId={self.MATCH}&riotId=a%23b")
        self.assertEqual((status, value["review"]), (200, None))
        self.assertTrue(value["habits"])

    def test_the_board_is_the_scripted_game(self):
        board = stats_answers.StatsAnswers()
        board.matches[self.MATCH]["pendingAnswers"] = 0
        _, value = board.answer(f"/api/match/{self.MATCH}")
        players = [p for t in value["teams"] for p in t["players"]]
        self.assertEqual(len(players), 10)
        me = next(p for p in players if p["championId"] == 103)
        history = fake_league.load_fixture("ranked-game-match.json")["participants"][0]["stats"]
        self.assertEqual((me["kills"], me["deaths"], me["assists"]),
                         (history["kills"], history["deaths"], history["assists"]))
        self.assertEqual([t["win"] for t in value["teams"]], [True, False])
        # Home shows the client's figures and the review the service's: one game, one set.
        _, breakdown = board.answer(f"/api/breakdown?matchId={self.MATCH}&riotId=a%23b")
        facts = breakdown["facts"]["stats"]
        client = (history["totalMinionsKilled"] + history["neutralMinionsKilled"],
                  history["totalDamageDealtToChampions"], history["visionScore"])
        self.assertEqual((me["cs"], me["damage"], me["visionScore"]), client)
        self.assertEqual((facts["cs"], facts["damage"], facts["visionScore"]), client)
        self.assertEqual(me["items"], [history[f"item{slot}"] for slot in range(7)])


    def test_every_match_of_the_history_has_a_review(self):
        answers = stats_answers.StatsAnswers()
        history = fake_league.load_fixture("match-history.json")
        for game in history["games"]["games"]:
            match_id = f"{game['platformId']}_{game['gameId']}"
            me = game["participants"][0]
            with self.subTest(match=match_id):
                status, board = answers.answer(f"/api/match/{match_id}")
                self.assertEqual(status, 200, "an old match is published")
                self.check(board, BOARD)
                team = next(t for t in board["teams"] if t["teamId"] == me["teamId"])
                self.assertEqual(team["win"], me["stats"]["win"])
                self.assertIn(me["championId"], [p["championId"] for p in team["players"]])
                status, breakdown = answers.answer(
                    f"/api/breakdown?matchId={match_id}&riotId=Fake%20Player%23EUW&review=1")
                self.assertEqual(status, 200)
                self.check(breakdown, BREAKDOWN)
                facts = breakdown["facts"]
                self.assertEqual((facts["champion"]["id"], facts["win"], facts["queueId"]),
                                 (me["championId"], me["stats"]["win"], game["queueId"]))


class OverHttp(unittest.TestCase):
    def setUp(self):
        self.stats = fake_league.FakeStats(
            port=fake_league.free_port(), records={"/api/patch": {"patch": "9.9", "champions": []}},
            extra_route=lambda m, p, b: (200, {"probe": True}, "application/json")
            if p.startswith("/probe") else None)
        self.addCleanup(self.stats.stop)
        self.base = f"http://127.0.0.1:{self.stats.server.port}"

    def get(self, path):
        try:
            with urllib.request.urlopen(self.base + path, timeout=10) as r:
                return r.status, json.loads(r.read())
        except urllib.error.HTTPError as e:
            return e.code, json.loads(e.read())

    def test_records_and_routes_come_first_and_errors_are_kept(self):
        self.assertEqual(self.get("/api/patch"), (200, {"patch": "9.9", "champions": []}))
        self.assertEqual(self.get("/probe/next"), (200, {"probe": True}))
        self.assertEqual(self.get("/api/health")[1]["ok"], True)
        report = json.dumps({"message": "boom", "window": "main"}).encode()
        request = urllib.request.Request(self.base + "/api/errors", data=report, method="POST",
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as r:
            self.assertEqual(r.status, 204)
        self.assertEqual(self.stats.errors, [{"message": "boom", "window": "main"}])
        self.assertEqual(self.get("/api/match/EUW1_7100000042")[0], 404)

    def test_a_service_that_is_down_answers_503_but_keeps_the_error_reports(self):
        self.stats.down = True
        for path in ("/api/patch", "/api/health", "/api/champions/103?position=MIDDLE"):
            self.assertEqual(self.get(path)[0], 503, path)
        self.assertEqual(self.get("/probe/next"), (200, {"probe": True}))
        request = urllib.request.Request(self.base + "/api/errors", data=b"{}", method="POST")
        with urllib.request.urlopen(request, timeout=10) as r:
            self.assertEqual(r.status, 204)
        self.stats.down = False
        self.assertEqual(self.get("/api/patch")[0], 200)


if __name__ == "__main__":
    unittest.main()
