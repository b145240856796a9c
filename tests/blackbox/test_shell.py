"""The resident shell run for real: heartbeat, hidden start, close to tray, tray, second launch,
the League-client watcher and the command bridge's argument errors."""

import base64
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from driver import Driver


def is_op(label, op):
    return lambda l: l.get("window", {}).get("label") == label and l["window"].get("op") == op


class Shell(unittest.TestCase):
    def setUp(self):
        self.drivers = []

    def tearDown(self):
        for driver in self.drivers:
            driver.close()

    def start(self, *args, home=None):
        driver = Driver(*args, home=home)
        self.drivers.append(driver)
        driver.wait_for(lambda l: "tray" in l)
        return driver

    def settled(self, driver):
        """Waits until everything sent before has been handled, and returns what was seen."""
        driver.call("log_path", {})
        return list(driver.seen)

    def test_heartbeat_goes_to_main_about_once_a_second(self):
        driver = self.start("--hidden")
        beats, times = [], []
        for _ in range(2):
            beats.append(driver.wait_for(lambda l: "event" in l and all(l is not b for b in beats)))
            times.append(time.monotonic())
        for beat in beats:
            self.assertEqual(beat["event"], {"target": "main", "name": "heartbeat", "payload": None})
        # One tick a second, not a busy loop.
        self.assertGreater(times[1] - times[0], 0.5)

    def test_only_the_whole_hidden_argument_starts_hidden(self):
        for args, hidden in [(["--hidden"], True), (["--HIDDEN"], False), (["--hidden=1"], False)]:
            driver = self.start(*args)
            seen = self.settled(driver)
            self.assertEqual(not any(is_op("main", "show")(l) for l in seen), hidden, args)
            driver.close()

    def test_close_with_close_to_tray_off_ends_with_code_zero(self):
        driver = self.start()
        driver.send({"close": "main"})
        self.assertEqual(driver.exit_code(), 0)
        self.assertEqual(driver.proc.wait(timeout=5), 0)

    def test_close_with_close_to_tray_on_only_hides(self):
        driver = self.start()
        answer = driver.call("set_shell_prefs", {"prefs": {"trayOnClose": True, "openOnLeague": False}})
        self.assertEqual(answer, {"id": 1, "ok": True, "value": None})
        driver.send({"close": "main"})
        driver.wait_for(is_op("main", "hide"))
        seen = self.settled(driver)
        self.assertFalse(any("exit" in l or is_op("main", "destroyed")(l) for l in seen))

    def test_tray_menu_and_left_click(self):
        driver = self.start("--hidden")
        driver.send({"tray": {"click": "left", "state": "down"}})
        driver.send({"tray": {"click": "right", "state": "up"}})
        seen = self.settled(driver)
        self.assertFalse(any(is_op("main", "show")(l) for l in seen))
        driver.send({"tray": {"click": "left", "state": "up"}})
        driver.wait_for(is_op("main", "show"))
        driver.send({"close": "main"})  # flag off: ends the program
        self.assertEqual(driver.exit_code(), 0)

        driver = self.start("--hidden")
        driver.send({"tray": {"menu": "open"}})
        driver.wait_for(is_op("main", "focus"))
        driver.call("set_shell_prefs", {"prefs": [True, True]})
        driver.send({"tray": {"menu": "quit"}})
        self.assertEqual(driver.exit_code(), 0)

    def test_a_second_launch_brings_main_forward_and_exits(self):
        first = self.start("--hidden")
        self.assertFalse(any(is_op("main", "show")(l) for l in self.settled(first)))
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(first.home, "data"),
                   XDG_CONFIG_HOME=os.path.join(first.home, "config"),
                   XDG_RUNTIME_DIR=os.path.join(first.home, "run"))
        second = subprocess.run([first.proc.args[0], "--hidden"], env=env, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=10)
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertNotIn('"tray"', second.stdout)
        first.wait_for(is_op("main", "show"))
        first.wait_for(is_op("main", "focus"))

        # After a crash the next launch is the one instance again.
        first.proc.send_signal(signal.SIGKILL)
        first.proc.wait()
        third = self.start(home=first.home)
        self.assertTrue(third.call("log_path", {})["ok"])

    def test_a_league_client_that_starts_shows_main(self):
        driver = self.start("--hidden")
        driver.call("set_shell_prefs", {"prefs": {"trayOnClose": True, "openOnLeague": True}})
        folder = tempfile.mkdtemp(prefix="bw-league-")
        fake = os.path.join(folder, "LeagueClientUx.exe")
        shutil.copy("/bin/sleep", fake)
        client = subprocess.Popen([fake, "60"])
        try:
            driver.wait_for(is_op("main", "show"), timeout=15)
            driver.wait_for(is_op("main", "focus"))
        finally:
            client.kill()
            client.wait()
            shutil.rmtree(folder)

    def test_argument_errors(self):
        driver = self.start("--hidden")
        prefs = "invalid args `prefs` for command `set_shell_prefs`: "
        cases = [
            ("set_shell_prefs", {}, prefs + "command set_shell_prefs missing required key prefs"),
            ("set_shell_prefs", {"prefs": [True]},
             prefs + "invalid length 1, expected struct Prefs with 2 elements"),
            ("set_shell_prefs", {"prefs": [True, False, True]},
             prefs + "invalid length 3, expected fewer elements in array"),
            ("set_shell_prefs", {"prefs": {"trayOnClose": True}}, prefs + "missing field `openOnLeague`"),
            ("set_shell_prefs", {"prefs": {"trayOnClose": 1, "openOnLeague": "yes"}},
             prefs + 'invalid type: string "yes", expected a boolean'),
            ("write_log", {"level": 5, "message": "x"},
             "invalid args `level` for command `write_log`: invalid type: integer `5`, expected a string"),
            ("write_log", {"level": "INFO"},
             "invalid args `message` for command `write_log`: command write_log missing required key message"),
            ("set_overlay_state", {},
             "invalid args `config` for command `set_overlay_state`: command set_overlay_state missing "
             "required key config"),
            ("Write_log", {}, "Command Write_log not found"),
        ]
        for cmd, args, error in cases:
            answer = driver.call(cmd, args)
            self.assertEqual((answer["ok"], answer.get("error")), (False, error), (cmd, args))
        answer = driver.call("write_log", None, bytes=base64.b64encode(b"raw").decode())
        self.assertEqual(answer["error"], "invalid args `level` for command `write_log`: command "
                         "write_log expected a value for key level but the IPC call used a bytes payload")
        self.assertEqual(driver.call("drag_overlay", None, bytes="AAEC")["value"], None)


if __name__ == "__main__":
    unittest.main()
