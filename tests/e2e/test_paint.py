"""What the transparent windows leave on screen when their content changes (run inside
tests/e2e/run-x.sh). Every window is transparent: a repaint must replace the window's pixels, not
draw over them, or whatever the page no longer shows stays behind as a faint copy.

BW_E2E_PROBE names the probe program, BW_DESKTOP the real program and BW_BROWSER_MAIN the browser
rendering of the main page (pages/test-results/main.png, from `cd pages && npm run e2e`); CTest
sets them.
"""

import os
import shutil
import subprocess
import unittest

from league import ProbeChannel, fake_league, overlay_config
from test_desktop import (DESKTOP, screenshot, user_folders, wait_for, window_info, six_windows,
                          xdo)
from test_league import mapped, start, stop

PROBE = os.environ.get("BW_E2E_PROBE", "")
HERE = os.path.dirname(os.path.abspath(__file__))
BROWSER_MAIN = os.environ.get("BW_BROWSER_MAIN") or os.path.join(
    os.path.dirname(os.path.dirname(HERE)), "pages", "test-results", "main.png")


class Shot:
    """The pixels of one rectangle of a screenshot (x, y, width, height on the screen)."""

    def __init__(self, path, box):
        x, y, self.width, self.height = box
        self.rgb = subprocess.run(
            ["convert", path, "-crop", f"{self.width}x{self.height}+{x}+{y}", "+repage",
             "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        if len(self.rgb) != self.width * self.height * 3:
            raise AssertionError(f"{path} does not hold the rectangle {box}")

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.rgb[at:at + 3])

    def pixels(self):
        return (tuple(self.rgb[i:i + 3]) for i in range(0, len(self.rgb), 3))


def window_box(window_id):
    info = window_info(window_id)
    return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
            int(info["Width"]), int(info["Height"]))


def distance(a, b):
    return max(abs(p - q) for p, q in zip(a, b))


def is_red(rgb):
    r, g, b = rgb
    return r >= 200 and g <= 60 and b <= 60


RED_BOX = {"position": "absolute", "left": "40px", "top": "40px", "width": "100px",
           "height": "100px", "background": "#ff0000"}
# The HUD's skill prompt pulses like this: a glow that grows well past the box and fades again.
PULSE_BOX = {"position": "absolute", "left": "100px", "top": "100px", "width": "80px",
             "height": "80px", "border-radius": "14px", "background": "#1c1e26"}
PULSE = [{"boxShadow": "0 0 0 1px #64d2ff8c, 0 0 0 0 #64d2ff00"},
         {"boxShadow": "0 0 0 1px #64d2ffe6, 0 0 40px 24px #64d2ffcc"},
         {"boxShadow": "0 0 0 1px #64d2ff8c, 0 0 0 0 #64d2ff00"}]
# Where the glow reached: 40 px left of the box, level with its middle.
OUTSIDE_PULSE = (100 - 40, 140)


@unittest.skipUnless(PROBE and os.path.exists(PROBE), "the end-to-end probe was not built")
class TransparentWindows(unittest.TestCase):
    """The probe program with `main` shown and the build panel's window shown over the desktop
    (in game, "always"): boxes added, removed and animated in each, then the screen read back."""

    @classmethod
    def setUpClass(cls):
        cls.channel = ProbeChannel()
        cls.stats = fake_league.FakeStats(extra_route=cls.channel.route)
        cls.root, env = user_folders()
        cls.process = start(PROBE, env)
        cls.channel.pages_ready(cls.process)
        answer = cls.channel.call("set_overlay_state",
                                  {"config": overlay_config(itemsMode="always")})
        assert answer["ok"], answer
        windows = six_windows(cls.process)
        cls.windows = {"main": windows["Brindleway"], "overlay": windows["Brindleway Overlay"]}
        for label, window_id in cls.windows.items():
            wait_for(lambda w=window_id: mapped(w), f"{label} to be shown")

    @classmethod
    def tearDownClass(cls):
        stop(cls.process)
        cls.stats.stop()
        shutil.rmtree(cls.root, ignore_errors=True)

    def page(self, label, cmd, **args):
        answer = self.channel.call(cmd, args, label=label)
        self.assertTrue(answer["ok"], answer)

    def shot(self, label, name):
        return Shot(screenshot(f"paint-{label}-{name}.png"), window_box(self.windows[label]))

    def test_a_page_is_told_whether_its_window_is_shown(self):
        """The pages leave what they only show until their window is shown: the web view must
        tell a page of a hidden window that it is hidden, and of a shown one that it is not."""
        def visibility(label):
            answer = self.channel.call("probe:visibility", label=label)
            self.assertTrue(answer["ok"], answer)
            return answer["value"]

        self.assertEqual(visibility("overlay"), "visible")
        self.assertEqual(visibility("lanes"), "hidden")  # never shown
        try:
            self.channel.call("set_overlay_state", {"config": overlay_config(itemsMode="off")})
            wait_for(lambda: not mapped(self.windows["overlay"]), "the overlay to be hidden")
            wait_for(lambda: visibility("overlay") == "hidden", "the overlay's page to be hidden")
        finally:
            self.channel.call("set_overlay_state",
                              {"config": overlay_config(itemsMode="always")})
        wait_for(lambda: mapped(self.windows["overlay"]), "the overlay to be shown again")
        wait_for(lambda: visibility("overlay") == "visible", "the overlay's page to be shown")

    def test_a_removed_box_leaves_no_red_pixel(self):
        for label in ("overlay", "main"):
            with self.subTest(window=label):
                self.page(label, "probe:clear")
                self.page(label, "probe:add", id="red", style=RED_BOX)
                wait_for(lambda: is_red(self.shot(label, "red-shown").pixel(90, 90)),
                         f"the red box in {label}")
                self.page(label, "probe:remove", id="red")
                # The repaint may come a moment after the page's frame; a stale copy never goes.
                wait_for(lambda: not any(map(is_red, self.shot(label, "red-removed").pixels())),
                         f"every red pixel to leave {label}")

    def test_an_animated_shadow_leaves_only_the_background_around_the_box(self):
        for label in ("overlay", "main"):
            with self.subTest(window=label):
                self.page(label, "probe:clear")
                background = self.shot(label, "pulse-before").pixel(*OUTSIDE_PULSE)
                self.page(label, "probe:add", id="pulse", style=PULSE_BOX)
                self.page(label, "probe:animate", id="pulse", keyframes=PULSE,
                          options={"duration": 1000, "iterations": 3})
                # Within a small distance: the end frame has no glow there at all.
                wait_for(lambda: distance(self.shot(label, "pulse-after").pixel(*OUTSIDE_PULSE),
                                          background) <= 8,
                         f"the glow to leave {label} (background {background})")


def png_size(path):
    out = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True,
                         check=True).stdout
    return tuple(int(v) for v in out.split())


# The parts of the main page that do not depend on the static data (the browser answers it from
# the test fixtures, the program here has no CDN): the title bar with the client's status, and
# the side bar. Rectangles in page pixels: x, y, width, height.
SHARED_PARTS = [(0, 0, 800, 46), (0, 46, 66, 554)]
# Per pixel, the largest channel difference allowed: both draw the same page with the same fonts,
# but their text antialiasing differs. Text edges are a small share of these rectangles.
PIXEL_TOLERANCE = 24
EDGE_SHARE = 0.02


def compare(shot, browser):
    """The share of pixels beyond the tolerance and the largest difference, over SHARED_PARTS."""
    off = worst = total = 0
    for part, (ours, theirs) in enumerate(zip(shot, browser)):
        for a, b in zip(ours.pixels(), theirs.pixels()):
            d = distance(a, b)
            worst = max(worst, d)
            off += d > PIXEL_TOLERANCE
            total += 1
    return off / total, worst


@unittest.skipUnless(DESKTOP and os.path.exists(DESKTOP), "build/brindleway was not built")
class MainWindowLikeTheBrowser(unittest.TestCase):
    """The real program's main window, at the browser's page size over a white desktop (the
    browser draws the transparent page over white), against the browser's screenshot of the same
    page in the same state: no League client."""

    def setUp(self):
        if not os.path.exists(BROWSER_MAIN):
            if os.environ.get("BW_BROWSER_MAIN"):
                self.fail(f"{BROWSER_MAIN} is missing: the pages' browser tests make it")
            self.skipTest(f"no {BROWSER_MAIN}: run `cd pages && npm run e2e` first")
        self.root, env = user_folders()
        self.addCleanup(shutil.rmtree, self.root, True)
        backdrop = subprocess.Popen(["display", "-backdrop", "-background", "white", "-size",
                                     "1x1", "xc:white"], stderr=subprocess.DEVNULL)
        self.addCleanup(stop, backdrop)
        wait_for(lambda: xdo("search", "--onlyvisible", "--pid", str(backdrop.pid), "--name", "."),
                 "the white desktop")
        self.process = start(DESKTOP, env)
        self.addCleanup(stop, self.process)

    def test_the_shared_parts_match_the_browser_rendering(self):
        width, height = png_size(BROWSER_MAIN)
        windows = six_windows(self.process)
        main = windows["Brindleway"]
        wait_for(lambda: mapped(main), "main to be shown")
        # Below the white desktop's title bar, at the browser's page size (above main's least).
        xdo("windowsize", "--sync", main, str(width), str(height))
        xdo("windowmove", "--sync", main, "100", "100")
        wait_for(lambda: window_box(main) == (100, 100, width, height), "main's place and size")
        browser = [Shot(BROWSER_MAIN, part) for part in SHARED_PARTS]
        seen = []

        def matches():
            path = screenshot("paint-main-like-browser.png")
            shot = [Shot(path, (100 + x, 100 + y, w, h)) for x, y, w, h in SHARED_PARTS]
            seen.append(compare(shot, browser))
            return seen[-1][0] <= EDGE_SHARE

        try:
            wait_for(matches, "main to look like the browser rendering", limit=30)
        except AssertionError:
            share, worst = seen[-1] if seen else (1.0, None)
            self.fail(f"main differs from {BROWSER_MAIN}: {share:.1%} of the pixels by more than "
                      f"{PIXEL_TOLERANCE} (largest {worst})")
