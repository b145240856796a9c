"""The grants of the shell's own commands, checked through the whole program."""

import unittest

from driver import Driver


class Permissions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.driver = Driver("--hidden")

    @classmethod
    def tearDownClass(cls):
        cls.driver.close()

    def test_commands_outside_the_grant_are_refused(self):
        cases = [
            ("plugin:process|exit", "main", "exit"),
            ("plugin:window|set_position", "overlay", "set_position"),
            ("plugin:window|set_always_on_top", "main", "set_always_on_top"),
            ("plugin:window|set_size", "settings", "set_size"),
        ]
        for cmd, window, name in cases:
            with self.subTest(cmd=cmd, window=window):
                answer = self.driver.call(cmd, {"label": window}, window=window)
                self.assertFalse(answer["ok"])
                self.assertEqual(answer["error"], f"Command {name} not allowed by ACL")

    def test_granted_commands_pass_the_check_from_every_window(self):
        for window in ["main", "overlay", "lanes", "minimap", "hud", "scout"]:
            for cmd in ["plugin:window|is_maximized", "plugin:window|scale_factor"]:
                with self.subTest(cmd=cmd, window=window):
                    answer = self.driver.call(cmd, {"label": window}, window=window)
                    self.assertNotIn("not allowed by ACL", str(answer.get("error", "")))


if __name__ == "__main__":
    unittest.main()
