"""A League client that accepts requests and never answers does not hold up the live game data."""

import time
import unittest

from driver import Driver
from peers import HandMadeClient, RawTlsServer, http_reply


class HungClient(unittest.TestCase):
    def test_live_data_is_not_queued_behind_a_hung_client(self):
        client = HandMadeClient(reply=None)  # accepts, reads the request, never answers
        self.addCleanup(client.stop)
        game = RawTlsServer(port=2999, reply=http_reply(b'{"gameData":{"gameTime":1.0}}'))
        self.addCleanup(game.stop)
        driver = Driver("--hidden")
        self.addCleanup(driver.close)
        for i in range(6):
            driver.send({"call": {"id": 100 + i, "window": "main", "cmd": "lcu_request",
                                  "args": {"method": "GET", "path": "/lol-gameflow/v1/session"}}})
        deadline = time.monotonic() + 10
        while client.server.requests < 4 and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertGreaterEqual(client.server.requests, 4, "the requests never reached the client")
        started = time.monotonic()
        answer = driver.call("live_game_data", {}, timeout=10)
        took = time.monotonic() - started
        self.assertEqual(answer.get("value"), {"gameData": {"gameTime": 1.0}}, answer)
        self.assertLess(took, 1.0, f"live_game_data took {took:.2f} s behind the hung client")


if __name__ == "__main__":
    unittest.main()
