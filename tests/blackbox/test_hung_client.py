"""A League client that accepts requests and never answers holds up neither the live game data
nor the client requests it does answer."""

import os
import resource
import time
import unittest

from driver import Driver
from peers import HandMadeClient, RawTlsServer, http_reply


ACCEPT = {"method": "POST", "path": "/lol-matchmaking/v1/ready-check/accept"}
NOT_SENT = "League client request not sent: "


def hang_reads(head):  # reads hang, the ready-check accept is answered at once
    return None if head.startswith(b"GET ") else http_reply(b"", status="204 No Content")


def held(pid):
    """The threads and the descriptors the process holds now."""
    return len(os.listdir(f"/proc/{pid}/task")), len(os.listdir(f"/proc/{pid}/fd"))


def send_reads(driver, ids):
    for i in ids:
        driver.send({"call": {"id": i, "window": "main", "cmd": "lcu_request",
                              "args": {"method": "GET", "path": "/lol-gameflow/v1/session"}}})


def answers_of(driver, ids, timeout):
    """The answers to the calls with these ids, by id, each waited for."""
    wanted, got = set(ids), {}
    deadline = time.monotonic() + timeout
    while len(got) < len(wanted):
        line = driver.wait_for(lambda l: l.get("answer", {}).get("id") in wanted
                               and l["answer"]["id"] not in got,
                               timeout=max(0.1, deadline - time.monotonic()))
        got[line["answer"]["id"]] = line["answer"]
    return got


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
        client = HandMadeClient(reply=hang_reads)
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

    def test_a_burst_of_reads_holds_few_threads_and_every_request_is_answered(self):
        client = HandMadeClient(reply=hang_reads)
        self.addCleanup(client.stop)
        driver = Driver("--hidden")
        self.addCleanup(driver.close)
        self.assertTrue(driver.call("lcu_request", ACCEPT)["ok"])
        threads, descriptors = held(driver.proc.pid)
        reads = range(1000, 2000)
        send_reads(driver, reads)
        deadline = time.monotonic() + 10
        while client.server.requests < 16 and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(0.5)
        threads_now, descriptors_now = held(driver.proc.pid)
        # At most 16 reads in flight, each on a thread with a connection (and curl's wake-up pair).
        self.assertLessEqual(threads_now - threads, 16, "threads for the reads")
        self.assertLessEqual(descriptors_now - descriptors, 16 * 3 + 4, "descriptors for the reads")
        answer = driver.call("lcu_request", ACCEPT, timeout=4)
        self.assertEqual(answer, {"id": answer["id"], "ok": True, "value": None})
        answered = answers_of(driver, reads, timeout=90)
        texts = [a["error"] if "error" in a else a for a in answered.values()]
        self.assertFalse([a for a in answered.values() if a["ok"]], "a hung read succeeded")
        self.assertNotIn("League client not running", texts)
        self.assertTrue(any(t.startswith(NOT_SENT) for t in texts), "the reads beyond the bound")

    def test_reads_short_of_descriptors_say_so_and_the_program_goes_on(self):
        client = HandMadeClient(reply=None)
        self.addCleanup(client.stop)
        driver = Driver("--hidden")
        self.addCleanup(driver.close)
        self.assertIn("value", driver.call("log_path"))
        _, descriptors = held(driver.proc.pid)
        resource.prlimit(driver.proc.pid, resource.RLIMIT_NOFILE, (descriptors + 12,) * 2)
        reads = range(1000, 1100)
        send_reads(driver, reads)
        texts = [a.get("error") for a in answers_of(driver, reads, timeout=90).values()]
        self.assertNotIn("League client not running", texts)
        self.assertIn(NOT_SENT + "the program has no file descriptors left", texts)
        self.assertIn("value", driver.call("log_path"))


if __name__ == "__main__":
    unittest.main()
