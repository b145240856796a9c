"""A League client that accepts requests and never answers holds up neither the live game data
nor the client requests it does answer."""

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

    def test_an_accept_is_answered_while_many_reads_hang(self):
        def reply(head):  # reads hang, the ready-check accept is answered at once
            return None if head.startswith(b"GET ") else http_reply(b"", status="204 No Content")

        client = HandMadeClient(reply=reply)
        self.addCleanup(client.stop)
        driver = Driver("--hidden")
        self.addCleanup(driver.close)
        hung = range(200, 216)
        for i in hung:
            driver.send({"call": {"id": i, "window": "main", "cmd": "lcu_request",
                                  "args": {"method": "GET", "path": "/lol-gameflow/v1/session"}}})
        deadline = time.monotonic() + 10
        while client.server.requests < len(hung) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(client.server.requests, len(hung), "every read reaches the client")
        # Well within the reads' 5 s time-out, which ends none of them before.
        answer = driver.call("lcu_request", {"method": "POST",
                                             "path": "/lol-matchmaking/v1/ready-check/accept"},
                             timeout=4)
        self.assertEqual(answer, {"id": answer["id"], "ok": True, "value": None})
        answered = [line["answer"]["id"] for line in driver.seen if "answer" in line]
        self.assertEqual(answered, [answer["id"]], "the accept is the first answer")


if __name__ == "__main__":
    unittest.main()
