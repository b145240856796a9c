"""The start-up sequence, run for real through the headless driver."""

import os
import unittest

from driver import Driver


class Startup(unittest.TestCase):
    def setUp(self):
        self.driver = None

    def tearDown(self):
        if self.driver:
            self.driver.close()

    def test_start_logs_and_shows_main(self):
        self.driver = Driver()
        self.driver.window_op("main", "show")
        self.driver.window_op("main", "focus")
        log = os.path.join(self.driver.home, "data", "app.thornmere.brindleway", "logs",
                           "brindleway.log")
        with open(log, encoding="utf-8") as f:
            self.assertRegex(f.read(), r"^\d+ INFO  Brindleway 1\.6\.0 started\n")

    def test_unknown_command_is_not_found(self):
        self.driver = Driver()
        answer = self.driver.call("no_such_command", {})
        self.assertEqual(answer, {"id": 1, "ok": False, "error": "Command no_such_command not found"})

    def test_quit_ends_with_code_zero(self):
        self.driver = Driver()
        self.driver.window_op("main", "show")
        self.driver.send({"quit": True})
        self.assertEqual(self.driver.exit_code(), 0)


if __name__ == "__main__":
    unittest.main()
