"""The overlay windows driven through the headless program: settings, Tab, the hide chord, drag."""

import json
import os
import time
import unittest

from driver import Driver

GAME = "League of Legends (TM) Client"


def config(**changes):
    value = {"inGame": True, "itemsMode": "tab", "lanes": False, "scout": False, "early": False,
             "lanesPreview": False, "minimap": False, "minimapLeft": False, "hud": False,
             "overlayPreview": False}
    value.update(changes)
    return value


def is_op(label, op):
    return lambda l: l.get("window", {}).get("label") == label and l["window"].get("op") == op


class Overlay(unittest.TestCase):
    def setUp(self):
        self.driver = Driver("--hidden")
        answer = self.driver.call("set_overlay_state", {"config": config(inGame=False)})
        if answer.get("error") == "Command set_overlay_state not found":
            self.driver.close()
            self.skipTest("the dispatcher does not route set_overlay_state in this build yet")
        self.assertEqual(answer, {"id": 1, "ok": True, "value": None})

    def tearDown(self):
        self.driver.close()

    def push(self, **changes):
        answer = self.driver.call("set_overlay_state", {"config": config(**changes)})
        self.assertTrue(answer["ok"], answer)

    def wait_new(self, predicate):
        """The first matching line that arrives after this call."""
        old = {id(line) for line in self.driver.seen}
        return self.driver.wait_for(lambda l: id(l) not in old and predicate(l))

    def test_tab_over_the_game_shows_the_panel_without_focus(self):
        self.push()
        self.driver.send({"input": {"keys": ["Tab"], "foreground": GAME}})
        self.driver.wait_for(is_op("overlay", "show_no_activate"))
        self.driver.wait_for(lambda l: l.get("event") == {"target": "overlay",
                                                          "name": "overlay-shown",
                                                          "payload": None})
        placed = [l["window"] for l in self.driver.seen if is_op("overlay", "set_position")(l)]
        self.assertEqual(placed[-1], {"label": "overlay", "op": "set_position",
                                      "x": 1564, "y": 216})
        self.driver.send({"input": {"keys": []}})
        self.driver.wait_for(is_op("overlay", "hide"))
        self.assertFalse(any(is_op("overlay", "focus")(l) for l in self.driver.seen))

    def test_chord_hides_and_a_push_out_of_game_clears_it(self):
        self.push(itemsMode="always")
        self.driver.wait_for(is_op("overlay", "show_no_activate"))
        self.driver.send({"input": {"keys": ["Control", "Shift", "S"]}})
        self.driver.wait_for(is_op("overlay", "hide"))
        self.driver.send({"input": {"keys": []}})
        self.push(inGame=False)
        self.push(itemsMode="always")
        self.wait_new(is_op("overlay", "show_no_activate"))

    def test_bad_config_is_rejected_with_the_reason(self):
        prefix = "invalid args `config` for command `set_overlay_state`: "
        cases = [
            ({"config": [True]}, "invalid length 1, expected struct OverlayConfig with 10 elements"),
            ({"config": config(lanes=1)}, "invalid type: integer `1`, expected a boolean"),
            ({"config": config(itemsMode="Tab")},
             "unknown variant `Tab`, expected one of `tab`, `always`, `off`"),
            ({}, "command set_overlay_state missing required key config"),
        ]
        for args, reason in cases:
            answer = self.driver.call("set_overlay_state", args)
            self.assertEqual(answer["error"], prefix + reason)

    def grab_start_x(self):
        """Nudges the cursor right until the panel (at the origin) follows; the drag thread reads
        its starting cursor only after the command answered, so this tells where it began."""
        for x in range(11, 400):
            self.driver.send({"input": {"cursor": [x, 10]}})
            try:
                line = self.driver.wait_for(is_op("overlay", "set_position"), timeout=0.05)
            except AssertionError:
                continue
            self.assertEqual(line["window"]["y"], 0)
            return x - line["window"]["x"]
        self.fail("the panel never followed the cursor")

    def position_path(self):
        return os.path.join(self.driver.home, "config", "app.thornmere.brindleway",
                            "panel-position.json")

    def drag_to_1500_200_and_read_the_file(self):
        path = self.position_path()
        self.driver.send({"input": {"keys": ["LeftButton"], "cursor": [10, 10]}})
        self.assertEqual(self.driver.call("drag_overlay")["value"], None)
        start_x = self.grab_start_x()
        self.driver.send({"input": {"cursor": [start_x + 1500, 210]}})
        self.driver.wait_for(lambda l: l.get("window") == {"label": "overlay",
                                                           "op": "set_position",
                                                           "x": 1500, "y": 200})
        self.driver.send({"input": {"keys": []}})
        deadline = time.monotonic() + 5
        while not os.path.exists(path) and time.monotonic() < deadline:
            time.sleep(0.01)
        with open(path, encoding="utf-8") as f:
            self.assertEqual(json.loads(f.read()), {"layout": 3, "x": 1500, "y": 200,
                                                    "screen_w": 1920, "screen_h": 1080})

    def test_drag_saves_the_panel_position_and_reset_forgets_it(self):
        path = self.position_path()
        self.drag_to_1500_200_and_read_the_file()
        self.assertEqual(self.driver.call("reset_overlay_position")["value"], None)
        self.driver.wait_for(lambda l: l.get("window") == {"label": "overlay",
                                                           "op": "set_position",
                                                           "x": 1564, "y": 216})
        self.assertFalse(os.path.exists(path))

    def test_a_fifo_at_the_old_temporary_name_holds_neither_the_save_nor_the_loop(self):
        fifo = self.position_path() + ".tmp"
        os.makedirs(os.path.dirname(fifo), exist_ok=True)
        os.mkfifo(fifo)
        try:
            self.drag_to_1500_200_and_read_the_file()
            answer = self.driver.call("reset_overlay_position", timeout=10)
            self.assertEqual(answer.get("value", answer), None)
            self.assertFalse(os.path.exists(self.position_path()))
        finally:
            # A save stuck on the FIFO waits for a reader: one lets it go, so the program ends.
            reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
            os.close(reader)


if __name__ == "__main__":
    unittest.main()
