"""The simulated client answers in the League client's types (client_types.json): every reply the
program reads holds the described fields with their types, and what the real client refuses or
lacks, the simulated one refuses too. The request handler is called directly: no sockets."""

import copy
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import client_types  # noqa: E402
import fake_league  # noqa: E402

DESCRIPTION = client_types.load()


def scenario_state(name, key):
    """The first value a shipped scenario gives the client's `key`."""
    for step in fake_league.load_scenario(name)["steps"]:
        if key in (step.get("client") or {}):
            return copy.deepcopy(step["client"][key])
    raise KeyError(key)


class SimulatedClientTypes(unittest.TestCase):
    def setUp(self):
        self.client = fake_league.FakeLeagueClient()
        self.addCleanup(self.client.stop)
        fake_league.prepare_client(fake_league.load_scenario("ranked-game"), self.client)
        self.client.set(champSelect=scenario_state("ranked-game", "champSelect"),
                        lobby=scenario_state("swiftplay-lobby", "lobby"))

    def answer(self, method, raw_path, body=None):
        import urllib.parse
        path = urllib.parse.urlsplit(raw_path).path
        # The body goes through JSON as on the wire.
        status, value, _ = self.client._answer(method, path, raw_path, json.loads(json.dumps(body)))
        return status, json.loads(json.dumps(value))

    def assertFits(self, kind, value, where):
        found = client_types.problems(DESCRIPTION, kind, value, strict=False, where=where)
        self.assertEqual(found, [], where)

    def test_every_described_reply(self):
        for endpoint in DESCRIPTION["endpoints"]:
            if endpoint["method"] != "GET":
                continue
            path = endpoint.get("example", endpoint["path"])
            with self.subTest(path=path):
                self.assertIsNotNone(client_types.endpoint_for(DESCRIPTION, "GET", path))
                status, value = self.answer("GET", path)
                if endpoint.get("absent"):
                    self.assertEqual(status, 404)
                    continue
                self.assertEqual(status, 200, value)
                self.assertFits(endpoint["reply"], value, path)

    def test_every_scenario_state_in_the_clients_types(self):
        kinds = {"champSelect": "ChampSelectSession", "lobby": "Lobby", "itemSets": "ItemSets",
                 "gameSettings": "GameSettings", "rankedStats": "RankedStats",
                 "summoner": "Summoner", "perkPages": ["RunePage"]}
        found = []
        for name in fake_league.scenario_names():
            scenario = fake_league.load_scenario(name)
            states = [scenario.get("client") or {}] + [
                step.get("client") or {} for step in scenario["steps"]]
            for number, state in enumerate(states):
                for key, kind in kinds.items():
                    if state.get(key):
                        found += client_types.problems(DESCRIPTION, kind, state[key], strict=False,
                                                       where=f"{name}, state {number}, {key}")
        self.assertEqual(found, [])

    def test_the_recommended_pages_name_their_keystone(self):
        path = "/lol-perks/v1/recommended-pages/champion/103/position/MIDDLE/map/11"
        for page in self.answer("GET", path)[1]:
            self.assertEqual(page["keystone"]["id"], page["perks"][0]["id"])

    def test_a_page_written_comes_back_in_the_clients_type(self):
        self.assertEqual(self.answer("DELETE", "/lol-perks/v1/pages/101")[0], 204)
        body = {"name": "Brindleway: Ahri", "primaryStyleId": 8100, "subStyleId": 8300,
                "selectedPerkIds": [8112, 8139, 8140, 8135, 8226, 8210, 5008, 5008, 5011],
                "current": True}
        self.assertEqual(client_types.problems(DESCRIPTION, "RunePageWrite", body, strict=True), [])
        status, page = self.answer("POST", "/lol-perks/v1/pages", body)
        self.assertEqual(status, 200)
        self.assertFits("RunePage", page, "POST /lol-perks/v1/pages")
        self.assertFits(["RunePage"], self.answer("GET", "/lol-perks/v1/pages")[1], "pages")

    def test_item_sets_take_one_set_by_post_and_the_document_by_put(self):
        path = "/lol-item-sets/v1/item-sets/40001/sets"
        document = self.answer("GET", path)[1]
        item_set = {"title": "Brindleway: Ahri", "type": "custom", "map": "any", "mode": "any",
                    "associatedChampions": [103], "associatedMaps": [11],
                    "blocks": [{"type": "Consumables", "items": [{"id": "2003", "count": 2}],
                                "hideIfSummonerSpell": "", "showIfSummonerSpell": ""}],
                    "preferredItemSlots": [], "sortrank": 0, "startedFrom": "blank",
                    "uid": "6f1c2d7e-3a4b-4c5d-8e9f-0a1b2c3d4e5f"}
        whole = dict(document, itemSets=[item_set])
        held = len(document["itemSets"])
        self.assertEqual(self.answer("POST", path, whole)[0], 400)
        self.assertEqual(self.answer("POST", path, item_set)[0], 204)
        self.assertEqual(len(self.answer("GET", path)[1]["itemSets"]), held + 1)
        self.assertEqual(self.answer("PUT", path, whole)[0], 204)
        self.assertFits("ItemSets", self.answer("GET", path)[1], path)

    def test_only_the_v1_lobby_slots_path_exists(self):
        slots = self.answer("GET", "/lol-lobby/v2/lobby")[1]["localMember"]["playerSlots"]
        v1 = "/lol-lobby/v1/lobby/members/localMember/player-slots"
        v2 = "/lol-lobby/v2/lobby/members/localMember/player-slots"
        self.assertEqual(self.answer("PUT", v2, slots)[0], 404)
        self.assertEqual(self.answer("PUT", v1, slots)[0], 200)

    def test_other_players_are_their_own(self):
        me = self.answer("GET", "/lol-summoner/v1/current-summoner")[1]
        alias = "/lol-summoner/v1/alias/lookup?gameName=leesinplayer2&tagLine=euw"
        found = self.answer("GET", alias)[1]
        self.assertNotEqual(found["puuid"], me["puuid"])
        by_name = self.answer("GET", "/lol-summoner/v1/summoners?name=LeeSinPlayer2%23EUW")[1]
        self.assertEqual(by_name["puuid"], found["puuid"])
        summoner = self.answer("GET", f"/lol-summoner/v2/summoners/puuid/{found['puuid']}")[1]
        self.assertEqual((summoner["gameName"], summoner["tagLine"]), ("LeeSinPlayer2", "EUW"))
        ranks = self.answer("GET", f"/lol-ranked/v1/ranked-stats/{found['puuid']}")[1]
        self.assertNotEqual(ranks, self.answer("GET", "/lol-ranked/v1/current-ranked-stats")[1])
        history = self.answer(
            "GET", f"/lol-match-history/v1/products/lol/{found['puuid']}/matches?begIndex=0&endIndex=5")[1]
        games = history["games"]["games"]
        self.assertEqual(len(games), 5)
        for game in games:
            self.assertEqual(game["participantIdentities"][0]["player"]["puuid"], found["puuid"])
            self.assertEqual(game["participants"][0]["championId"], 64)
        for path in ("/lol-summoner/v1/alias/lookup?gameName=Nobody&tagLine=EUW",
                     "/lol-summoner/v1/summoners?name=Nobody%23EUW",
                     "/lol-summoner/v2/summoners/puuid/nobody",
                     "/lol-ranked/v1/ranked-stats/nobody",
                     "/lol-match-history/v1/products/lol/nobody/matches?begIndex=0&endIndex=5"):
            self.assertEqual(self.answer("GET", path)[0], 404, path)


class CheckerItself(unittest.TestCase):
    def test_the_description_names_only_known_types(self):
        for endpoint in DESCRIPTION["endpoints"]:
            for key in ("request", "reply"):
                if key in endpoint:
                    # An empty list fits any list type, so only unknown names are reported.
                    kind = endpoint[key]
                    sample = [] if isinstance(kind, list) else None
                    found = client_types.problems(DESCRIPTION, kind, sample, strict=True)
                    self.assertFalse([f for f in found if "unknown type" in f], endpoint)

    def test_it_finds_each_kind_of_drift(self):
        page = {"name": "x", "primaryStyleId": 1, "subStyleId": 2, "selectedPerkIds": [1],
                "current": True}
        cases = [
            (dict(page, primaryStyleId="8100"), "body.primaryStyleId: expected integer"),
            ({k: v for k, v in page.items() if k != "name"}, "body.name: missing"),
            (dict(page, isTemporary=False), "body.isTemporary: not a field of the client's"),
            (dict(page, selectedPerkIds=[1, True]), "body.selectedPerkIds[1]: expected integer"),
        ]
        for body, problem in cases:
            found = client_types.problems(DESCRIPTION, "RunePageWrite", body, strict=True)
            self.assertTrue(any(f.startswith(problem) for f in found), (problem, found))
        self.assertEqual(client_types.problems(DESCRIPTION, "RunePageWrite", page, strict=True), [])


if __name__ == "__main__":
    unittest.main()
