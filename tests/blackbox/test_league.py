"""Round trips to the simulated League client and live game through the headless program."""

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


if __name__ == "__main__":
    unittest.main()
