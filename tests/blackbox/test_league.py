"""Round trips to the simulated League client and live game through the headless program."""

import base64
import os
import sys
import unittest

from driver import Driver

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "fake_league"))
import fake_league  # noqa: E402
import snapshots  # noqa: E402


class LeagueRoundTrips(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.client = fake_league.FakeLeagueClient().start()
        cls.live = fake_league.FakeLiveGame(snapshots.build_snapshot(game_time=300.0))

    @classmethod
    def tearDownClass(cls):
        cls.client.stop()
        cls.live.stop()

    def setUp(self):
        self.driver = Driver("--hidden")
        self.addCleanup(self.driver.close)

    def test_client_request_and_live_snapshot(self):
        answer = self.driver.call("lcu_request", {"method": "GET", "path": "/lol-perks/v1/pages"},
                                  timeout=10)
        self.assertEqual(answer.get("value"), self.client.state["perkPages"], answer)
        answer = self.driver.call("live_game_data", {}, timeout=10)
        self.assertEqual(answer.get("value"), self.live.snapshot, answer)

    def test_client_errors_come_back_as_its_text(self):
        answer = self.driver.call("lcu_request", {"method": "GET", "path": "/lol-lobby/v2/lobby"},
                                  timeout=10)
        self.assertFalse(answer["ok"])
        self.assertIn("Invalid URI format: /lol-lobby/v2/lobby", answer["error"])


class ClientRestartOnTheSamePort(unittest.TestCase):
    def test_requests_follow_the_client_to_its_new_password(self):
        client = fake_league.FakeLeagueClient(state={"phase": "ReadyCheck"}).start()
        self.addCleanup(client.stop)
        driver = Driver("--hidden")
        self.addCleanup(driver.close)
        phase = {"method": "GET", "path": "/lol-gameflow/v1/gameflow-phase"}
        self.assertEqual(driver.call("lcu_request", phase, timeout=10).get("value"), "ReadyCheck")
        port, old_password = client.port, client.password
        client.restart(same_port=True)
        self.assertEqual(client.port, port)
        # The first request after the restart is refused, then sent again with the new password;
        # a write too, as the client did not carry out what it refused.
        accept = {"method": "POST", "path": "/lol-matchmaking/v1/ready-check/accept"}
        self.assertTrue(driver.call("lcu_request", accept, timeout=10)["ok"])
        self.assertEqual(client.accepted_ready_checks, 1)
        self.assertEqual(driver.call("lcu_request", phase, timeout=10).get("value"), "ReadyCheck")
        auth = [r.headers.get("Authorization") for r in client.requests]
        basic = ["Basic " + base64.b64encode(f"riot:{p}".encode()).decode()
                 for p in (old_password, client.password)]
        self.assertEqual(auth, [basic[0], basic[1], basic[1]])


if __name__ == "__main__":
    unittest.main()
