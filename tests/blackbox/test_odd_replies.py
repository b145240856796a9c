"""Whatever the League client or the game sends back, the program answers with an error text and
goes on answering."""

import time
import unittest

from driver import Driver
from peers import HandMadeClient, RawTlsServer, http_reply

BIG = 64 * 1024 * 1024

CUT = "error reading response body"

# (name, raw reply, what the lcu_request error text may begin with)
ODD_REPLIES = [
    ("JSON then a multi-byte character", http_reply('{"a":1}é'.encode()), ("parse error",)),
    ("a lone multi-byte character", http_reply("é".encode()), ("parse error",)),
    ("a number beyond a double", http_reply(b'{"x":1e400}'), ("number overflow",)),
    # Far past what the client or the game ever sends: refused while it is read.
    ("a 64 MiB body", http_reply(b"[" + b"0," * (BIG // 2)), (CUT,)),
    ("a reply cut mid-way", http_reply(b'{"a":[1,2', length=4096), (CUT,)),
]


class OddReplies(unittest.TestCase):
    def setUp(self):
        self.driver = Driver("--hidden")
        self.addCleanup(self.driver.close)

    def assert_still_answering(self, after):
        answer = self.driver.call("log_path", {}, timeout=10)
        self.assertTrue(answer["ok"], f"after {after}: {answer}")

    def test_client_replies_end_as_error_texts(self):
        client = HandMadeClient()
        self.addCleanup(client.stop)
        for name, reply, expected in ODD_REPLIES:
            with self.subTest(name):
                client.server.reply = reply
                answer = self.driver.call("lcu_request", {"method": "GET", "path": "/x"},
                                          timeout=20)
                self.assertFalse(answer["ok"], answer)
                self.assertTrue(answer["error"].startswith(expected), answer["error"][:300])
                self.assert_still_answering(name)

    def test_live_replies_end_as_error_texts(self):
        game = RawTlsServer(port=2999)
        self.addCleanup(game.stop)
        for name, reply, _ in ODD_REPLIES:
            with self.subTest(name):
                game.reply = reply
                asked = game.requests
                time.sleep(0.95)  # past the snapshot cache, so this reply is fetched
                answer = self.driver.call("live_game_data", {}, timeout=20)
                self.assertGreater(game.requests, asked)
                self.assertEqual(answer.get("error"), "error decoding response body", answer)
                self.assert_still_answering(name)


if __name__ == "__main__":
    unittest.main()
