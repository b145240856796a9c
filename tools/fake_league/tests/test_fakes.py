"""The fakes speak the real protocols: lockfile, Basic authentication, HTTPS, recorded requests."""

import base64
import http.client
import json
import os
import shutil
import ssl
import struct
import sys
import unittest
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import fake_league  # noqa: E402
import icons  # noqa: E402
import snapshots  # noqa: E402

INSECURE = ssl.create_default_context()
INSECURE.check_hostname = False
INSECURE.verify_mode = ssl.CERT_NONE


def request(url, method="GET", body=None, auth=None):
    data = json.dumps(body).encode() if body is not None else None
    req = urllib.request.Request(url, data=data, method=method)
    if auth:
        req.add_header("Authorization", "Basic " + base64.b64encode(auth.encode()).decode())
    if data:
        req.add_header("Content-Type", "application/json")
    try:
        with urllib.request.urlopen(req, context=INSECURE, timeout=5) as r:
            raw = r.read()
            return r.status, json.loads(raw) if raw else None
    except urllib.error.HTTPError as e:
        return e.code, json.loads(e.read() or b"null")


class LeagueClientFake(unittest.TestCase):
    def setUp(self):
        self.client = fake_league.FakeLeagueClient().start()
        self.addCleanup(self.client.stop)

    def lockfile(self):
        with open(os.path.join(self.client.install_dir, "lockfile"), encoding="utf-8") as f:
            return f.read().split(":")

    def call(self, method, path, body=None, password=None):
        _, _, port, pw, _ = self.lockfile()
        return request(f"https://127.0.0.1:{port}{path}", method, body,
                       auth=f"riot:{password if password is not None else pw}")

    def test_lockfile_and_process(self):
        name, pid, port, password, protocol = self.lockfile()
        self.assertEqual((name, protocol), ("LeagueClient", "https"))
        self.assertEqual(int(port), self.client.port)
        self.assertTrue(password)
        exe = os.readlink(f"/proc/{pid}/exe")
        self.assertEqual(os.path.basename(exe), "LeagueClientUx.exe")
        self.assertEqual(os.path.dirname(exe), self.client.install_dir)

    def test_basic_authentication_is_required(self):
        self.assertEqual(self.call("GET", "/lol-gameflow/v1/gameflow-phase", password="wrong")[0], 401)
        self.assertEqual(self.call("GET", "/lol-gameflow/v1/gameflow-phase"), (200, "None"))

    def test_ready_check_is_recorded(self):
        self.assertEqual(self.call("POST", "/lol-matchmaking/v1/ready-check/accept")[0], 404)
        self.client.set(phase="ReadyCheck")
        self.assertEqual(self.call("POST", "/lol-matchmaking/v1/ready-check/accept")[0], 204)
        self.assertEqual(self.client.accepted_ready_checks, 1)
        self.assertEqual(len(self.client.server.recorded("POST", "/lol-matchmaking/v1/ready-check/accept")), 2)

    def test_rune_pages_fill_up(self):
        page = {"name": "Brindleway: Ahri", "primaryStyleId": 8100, "subStyleId": 8300,
                "selectedPerkIds": [8112], "current": True}
        self.assertEqual(self.call("POST", "/lol-perks/v1/pages", page)[0], 200)
        status, body = self.call("POST", "/lol-perks/v1/pages", page)
        self.assertEqual((status, body["message"]), (400, "Max pages reached"))
        self.assertEqual(self.call("DELETE", "/lol-perks/v1/pages/101")[0], 204)
        self.assertEqual(self.call("POST", "/lol-perks/v1/pages", page)[0], 200)

    def test_rune_book_says_when_it_is_full(self):
        self.assertEqual(self.call("GET", "/lol-perks/v1/inventory")[1]["canAddCustomPage"], True)
        page = {"name": "Brindleway: Ahri", "primaryStyleId": 8100, "subStyleId": 8300,
                "selectedPerkIds": [8112], "current": True}
        self.call("POST", "/lol-perks/v1/pages", page)
        self.assertEqual(self.call("GET", "/lol-perks/v1/inventory")[1]["canAddCustomPage"], False)

    @fake_league.game_data.needed
    def test_recommended_pages_for_a_champion(self):
        path = "/lol-perks/v1/recommended-pages/champion/{}/position/MIDDLE/map/11"
        status, pages = self.call("GET", path.format(103))
        self.assertEqual(status, 200)
        self.assertGreaterEqual(len(pages), 2)
        for page in pages:
            self.assertTrue(page["primaryPerkStyleId"] and page["secondaryPerkStyleId"])
            self.assertEqual(len(page["perks"]), 9)
            self.assertEqual(len(page["summonerSpellIds"]), 2)
        self.assertEqual(self.call("GET", path.format(999999)), (200, []))

    def test_match_history_pages_and_the_game_just_played(self):
        history = fake_league.recent_history(fake_league.load_fixture("match-history.json"))
        self.client.set(matches=history)
        path = "/lol-match-history/v1/products/lol/current-summoner/matches?begIndex={}&endIndex={}"
        first = self.call("GET", path.format(0, 3))[1]
        self.assertEqual(first["platformId"], "EUW1")
        self.assertEqual(len(first["games"]["games"]), 3)
        self.assertEqual(self.call("GET", path.format(3, 5))[1]["games"]["games"][0],
                         history["games"]["games"][3])
        game = fake_league.played_game(fake_league.load_fixture("ranked-game-match.json"))
        self.client.add_match(game)
        self.client.add_match(game)
        games = self.call("GET", path.format(0, 20))[1]["games"]["games"]
        self.assertEqual(games[0]["gameId"], game["gameId"])
        self.assertEqual(len(games), len(history["games"]["games"]) + 1, "added once")
        self.assertGreater(games[0]["gameCreation"], games[1]["gameCreation"])

    def test_every_write_is_recorded_over_restarts_and_closes(self):
        page = {"name": "Brindleway: Ahri", "primaryStyleId": 8100, "subStyleId": 8300,
                "selectedPerkIds": [8112], "current": True}
        self.client.set(champSelect={"localPlayerCellId": 0, "myTeam": [{"cellId": 0}]})
        writes = [("DELETE", "/lol-perks/v1/pages/101", None, 204),
                  ("POST", "/lol-perks/v1/pages", page, 200),
                  ("PUT", "/lol-perks/v1/pages/1001", dict(page, name="Edited"), 200),
                  ("PATCH", "/lol-champ-select/v1/session/my-selection",
                   {"spell1Id": 4, "spell2Id": 14}, 204),
                  ("PUT", "/lol-item-sets/v1/item-sets/40001/sets",
                   {"accountId": 40001, "itemSets": [], "timestamp": 1}, 204)]
        reads = [("GET", "/lol-perks/v1/pages"), ("GET", "/lol-item-sets/v1/item-sets/40001/sets"),
                 ("POST", "/lol-matchmaking/v1/ready-check/accept")]
        for method, path, body, status in writes[:2]:
            self.assertEqual(self.call(method, path, body)[0], status, path)
        self.client.restart()
        for method, path, body, status in writes[2:]:
            self.assertEqual(self.call(method, path, body)[0], status, path)
        self.assertEqual(self.client.state["perkPages"][0]["name"], "Edited")
        for method, path in reads:
            self.call(method, path)
        self.client.stop()
        self.assertEqual([(r.method, r.path) for r in self.client.writes],
                         [(method, path) for method, path, _, _ in writes])
        self.assertEqual(self.client.writes[1].body, page)
        self.assertEqual(len(self.client.all_requests), len(writes) + len(reads))

    def test_a_closed_client_is_gone_until_it_starts_again(self):
        _, _, port, _, _ = self.lockfile()
        pid = self.client.process.pid
        fake_league.apply_step({"clientClosed": True, "client": {"phase": "InProgress"}},
                               self.client, None)
        self.assertFalse(self.client.running)
        self.assertFalse(os.path.exists(os.path.join(self.client.install_dir, "lockfile")))
        self.assertFalse(os.path.exists(f"/proc/{pid}/exe"), "no LeagueClientUx.exe runs")
        with self.assertRaises(OSError):
            request(f"https://127.0.0.1:{port}/lol-gameflow/v1/gameflow-phase")
        fake_league.apply_step({"clientClosed": True}, self.client, None)  # closing twice is harmless
        fake_league.apply_step({"clientClosed": False, "client": {"phase": "EndOfGame"}},
                               self.client, None)
        _, _, new_port, _, _ = self.lockfile()
        self.assertNotEqual(new_port, port)
        self.assertEqual(self.call("GET", "/lol-gameflow/v1/gameflow-phase"), (200, "EndOfGame"))

    def test_unknown_path(self):
        status, body = self.call("GET", "/lol-nothing/v1/here")
        self.assertEqual(status, 404)
        self.assertIn("Invalid URI format", body["message"])

    def test_restart_moves_port_and_password(self):
        _, _, port, password, _ = self.lockfile()
        self.client.restart()
        _, _, new_port, new_password, _ = self.lockfile()
        self.assertNotEqual(password, new_password)
        self.assertNotEqual(port, new_port)
        self.assertEqual(self.call("GET", "/lol-gameflow/v1/gameflow-phase")[0], 200)

    def test_restart_on_the_same_port_refuses_the_old_password(self):
        _, _, port, password, _ = self.lockfile()
        fake_league.apply_step({"restartClient": "samePort"}, self.client, None)
        _, _, new_port, new_password, _ = self.lockfile()
        self.assertEqual(new_port, port)
        self.assertNotEqual(new_password, password)
        path = "/lol-gameflow/v1/gameflow-phase"
        self.assertEqual(self.call("GET", path, password=password)[0], 401)
        self.assertEqual(self.call("GET", path), (200, "None"))

    def test_restart_drops_kept_alive_connections(self):
        # A connection kept open to the old client must end, not answer with the new password.
        _, _, port, password, _ = self.lockfile()
        connection = http.client.HTTPSConnection("127.0.0.1", port, timeout=5,
                                                 context=ssl._create_unverified_context())
        self.addCleanup(connection.close)
        auth = {"Authorization": "Basic " + base64.b64encode(f"riot:{password}".encode()).decode()}
        connection.request("GET", "/lol-gameflow/v1/gameflow-phase", headers=auth)
        self.assertEqual(connection.getresponse().read(), b'"None"')
        self.client.restart()
        with self.assertRaises(OSError):
            connection.request("GET", "/lol-gameflow/v1/gameflow-phase", headers=auth)
            connection.getresponse()


class LiveGameAndCdn(unittest.TestCase):
    def test_live_snapshot(self):
        live = fake_league.FakeLiveGame(port=fake_league.free_port())
        self.addCleanup(live.stop)
        url = f"https://127.0.0.1:{live.server.port}/liveclientdata/allgamedata"
        self.assertEqual(request(url)[0], 404)
        live.snapshot = snapshots.build_snapshot(900)
        status, body = request(url)
        self.assertEqual(status, 200)
        self.assertEqual(len(body["allPlayers"]), 10)
        self.assertEqual(body["activePlayer"]["riotId"], body["allPlayers"][0]["riotId"])
        self.assertEqual(body["gameData"]["gameTime"], 900.0)

    def test_a_silent_live_port_closes_every_connection_unanswered(self):
        live = fake_league.FakeLiveGame(fake_league.SILENT, port=fake_league.free_port())
        self.addCleanup(live.stop)
        connection = http.client.HTTPSConnection("127.0.0.1", live.server.port, timeout=5,
                                                 context=INSECURE)
        self.addCleanup(connection.close)
        connection.request("GET", "/liveclientdata/allgamedata")
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionError)):
            connection.getresponse()
        self.assertEqual(len(live.requests), 1, "the ask is recorded")

    @fake_league.game_data.needed
    def test_cdn_serves_real_data(self):
        cdn = fake_league.FakeCdn(port=fake_league.free_port())
        self.addCleanup(cdn.stop)
        base = f"http://127.0.0.1:{cdn.server.port}"
        self.assertEqual(request(base + "/api/versions.json"), (200, ["15.22.1"]))
        status, items = request(base + "/cdn/15.22.1/data/en_US/item.json")
        self.assertEqual((status, items["version"]), (200, "15.22.1"))
        self.assertEqual(request(base + "/cdn/15.22.1/data/en_US/../../../../etc/passwd")[0], 404)
        # Down, it answers 503 to everything; back up, as before.
        cdn.down = True
        for path in ("/api/versions.json", "/cdn/15.22.1/data/en_US/item.json"):
            self.assertEqual(request(base + path)[0], 503, path)
        cdn.down = False
        self.assertEqual(request(base + "/api/versions.json"), (200, ["15.22.1"]))

    @fake_league.game_data.needed
    @unittest.skipUnless(shutil.which("convert"), "needs ImageMagick")
    def test_cdn_draws_an_image_of_its_own_for_each_icon(self):
        cdn = fake_league.FakeCdn(port=fake_league.free_port())
        self.addCleanup(cdn.stop)
        base = f"http://127.0.0.1:{cdn.server.port}/cdn/"
        paths = ["15.22.1/img/champion/Ahri.png", "15.22.1/img/champion/LeeSin.png",
                 "15.22.1/img/item/1001.png", "15.22.1/img/item/3020.png",
                 "15.22.1/img/spell/SummonerFlash.png", "15.22.1/img/spell/SummonerDot.png",
                 "img/perk-images/Styles/Domination/Electrocute/Electrocute.png",
                 "img/perk-images/Styles/7200_Domination.png",
                 "15.22.1/img/profileicon/29.png", "img/champion/splash/Ahri_0.jpg",
                 # Odd names are drawn as text, never read by ImageMagick as a file or format.
                 "15.22.1/img/champion/%40etc%2Fpasswd.png"]
        images = {}
        for path in paths:
            with urllib.request.urlopen(base + path, timeout=120) as r:
                images[path] = r.read()
            self.assertEqual(images[path][:8], b"\x89PNG\r\n\x1a\n", path)
        self.assertEqual(len(set(images.values())), len(paths), "every image differs")
        width, height = struct.unpack(">II", images[paths[0]][16:24])
        self.assertEqual((width, height), (64, 64))
        self.assertEqual(struct.unpack(">II", images["img/champion/splash/Ahri_0.jpg"][16:24]), (640, 360))

    def test_initials(self):
        cases = [("Lee Sin", "LS"), ("Ahri", "AH"), ("LeeSin", "LS"), ("Sorcerer's Shoes", "SS"),
                 ("Kai'Sa", "KS"), ("B. F. Sword", "BF"), ("", "?"), ("%@", "?")]
        for name, expected in cases:
            self.assertEqual(icons.initials(name), expected, name)


if __name__ == "__main__":
    unittest.main()
