"""The real desktop program under Xvfb, openbox and xcompmgr (run inside tests/e2e/run-x.sh).

BW_DESKTOP names build/brindleway, BW_CSP_PROBE the policy probe and BW_ARTIFACTS the folder for
screenshots; CTest sets them.
"""

import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

DESKTOP = os.environ.get("BW_DESKTOP", "")
PROBE = os.environ.get("BW_CSP_PROBE", "")
INPUT_PROBE = os.environ.get("BW_INPUT_PROBE", "")
ARTIFACTS = os.environ.get("BW_ARTIFACTS", "")

TITLES = {
    "main": "Brindleway",
    "overlay": "Brindleway Overlay",
    "lanes": "Brindleway Lanes",
    "minimap": "Brindleway Minimap",
    "hud": "Brindleway HUD",
    "scout": "Brindleway Scouting",
}
SIZES = {
    "main": (1080, 760),
    "overlay": (340, 560),
    "lanes": (220, 600),
    "minimap": (640, 640),
    "hud": (720, 540),
    "scout": (300, 420),
}


def wait_for(predicate, what, limit=30.0):
    """Polls until predicate() gives a true value; fails the test with `what` if it never does."""
    deadline = time.monotonic() + limit
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up waiting for {what}")
        time.sleep(0.1)


def xdo(*args):
    done = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    return done.stdout.split() if done.returncode == 0 else []


def window_info(window_id):
    """Map state and size of an X window, from xwininfo."""
    text = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True).stdout
    info = {}
    for line in text.splitlines():
        key, _, value = line.strip().partition(": ")
        info[key] = value.strip()
    return info


def windows_by_title(pid):
    """The program's top-level windows that carry one of the six titles, by title."""
    found = {}
    for window_id in xdo("search", "--pid", str(pid), "--name", "^Brindleway"):
        names = xdo("getwindowname", window_id)
        title = " ".join(names)
        if title in TITLES.values():
            found[title] = window_id
    return found


def user_folders():
    root = tempfile.mkdtemp(prefix="bw-e2e-")
    env = dict(os.environ)
    for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
        path = os.path.join(root, name.lower())
        os.makedirs(path, mode=0o700)
        env[name] = path
    env["NO_AT_BRIDGE"] = "1"
    return root, env


def screenshot(name):
    os.makedirs(ARTIFACTS, exist_ok=True)
    path = os.path.join(ARTIFACTS, name)
    subprocess.run(["import", "-window", "root", path], check=True)
    return path


def colours_in(path, info):
    """How many colours the screenshot has inside a window's rectangle."""
    box = (f"{info['Width']}x{info['Height']}"
           f"+{info['Absolute upper-left X']}+{info['Absolute upper-left Y']}")
    out = subprocess.run(["convert", path, "-crop", box, "-format", "%k", "info:"],
                         capture_output=True, text=True, check=True).stdout
    return int(out.strip())


def page_drawn(info):
    """A screenshot once main's page has drawn something over the plain root background (the
    window is transparent, so an empty page shows one colour only)."""
    path = screenshot("desktop-main.png")
    return colours_in(path, info) > 1 and path


@unittest.skipUnless(DESKTOP and os.path.exists(DESKTOP),
                     "build/brindleway was not built (the GTK backend needs its -dev packages)")
class DesktopProgram(unittest.TestCase):
    def setUp(self):
        self.root, env = user_folders()
        self.process = subprocess.Popen([DESKTOP], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True)

    def tearDown(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.communicate()
        shutil.rmtree(self.root, ignore_errors=True)

    def test_six_windows_exist_and_main_is_shown(self):
        found = wait_for(lambda: (w := windows_by_title(self.process.pid)) and len(w) == 6 and w,
                         "the six windows")
        main = wait_for(lambda: (i := window_info(found["Brindleway"]))
                        and i.get("Map State") == "IsViewable" and i, "main to be mapped")
        self.assertEqual((int(main["Width"]), int(main["Height"])), SIZES["main"])
        for label, title in TITLES.items():
            if label == "main":
                continue
            info = window_info(found[title])
            self.assertEqual(info.get("Map State"), "IsUnMapped", label)
            self.assertEqual((int(info["Width"]), int(info["Height"])), SIZES[label], label)
        # The page came from the embedded table, under the policy, and drew its text.
        wait_for(lambda: page_drawn(main), "main's page to draw")

    @unittest.skipUnless(INPUT_PROBE and os.path.exists(INPUT_PROBE), "no input probe")
    def test_input_state_from_x11(self):
        found = wait_for(lambda: (w := windows_by_title(self.process.pid)) and len(w) == 6 and w,
                         "the six windows")
        main = found["Brindleway"]
        wait_for(lambda: window_info(main).get("Map State") == "IsViewable", "main to be mapped")
        xdo("windowactivate", "--sync", main)
        xdo("mousemove", "--sync", "123", "456")
        xdo("keydown", "Tab")
        xdo("keydown", "Control_R")
        xdo("mousedown", "1")
        try:
            held = self.read_input()
        finally:
            xdo("mouseup", "1")
            xdo("keyup", "Control_R")
            xdo("keyup", "Tab")
        released = self.read_input()
        self.assertEqual(held["keys"], {"Tab": True, "Control": True, "Shift": False, "S": False,
                                        "LeftButton": True})
        self.assertEqual(held["cursor"], [123, 456])
        self.assertEqual(held["foreground"], "Brindleway")
        self.assertFalse(any(released["keys"].values()), released)

    def read_input(self):
        out = subprocess.run([INPUT_PROBE], capture_output=True, text=True, check=True).stdout
        return json.loads(out)

    def test_a_close_request_closes_main(self):
        found = wait_for(lambda: (w := windows_by_title(self.process.pid)) and len(w) == 6 and w,
                         "the six windows")
        main = found["Brindleway"]
        wait_for(lambda: window_info(main).get("Map State") == "IsViewable", "main to be mapped")
        # A close request through the window manager (openbox closes on Alt+F4).
        xdo("windowactivate", "--sync", main)
        xdo("key", "alt+F4")
        # Nothing prevents this close: the window goes, and the program, if it ends, ends well.
        wait_for(lambda: "Brindleway" not in windows_by_title(self.process.pid)
                 or self.process.poll() is not None, "main to close")
        if self.process.poll() is not None:
            self.assertEqual(self.process.returncode, 0)


@unittest.skipUnless(PROBE and os.path.exists(PROBE), "the policy probe was not built")
class PagePolicyAndBridge(unittest.TestCase):
    """The probe serves one page with an inline and an external script, under the strict policy
    in `main` and without a policy in `control`, and prints what the pages reported."""

    def run_probe(self, env):
        done = subprocess.run([PROBE], env=env, capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        return json.loads(done.stdout.strip().splitlines()[-1])

    def test_policy_bridge_and_storage(self):
        root, env = user_folders()
        self.addCleanup(shutil.rmtree, root, True)
        first = self.run_probe(env)
        main, control = first["main"], first["control"]

        # The policy header is what blocks the inline script: without it, it runs.
        self.assertFalse(main["report"]["inline"])
        self.assertTrue(main["report"]["external"])
        self.assertTrue(control["report"]["inline"])

        # The caller is the view that sent the request; a no-cors POST (no Origin) never runs.
        for page in (main, control):
            self.assertNotIn("no_cors", page)
            self.assertEqual(page["raw"], {"bytes": len("not json")})
            self.assertEqual(page["answer_seen"]["answer"], {"status": 200, "text": '{"ok":true}'})
            self.assertEqual(page["event_seen"], {"payload": {"n": 1}})
        # A navigation away from the app origin is ignored.
        self.assertEqual(main["still_here"]["href"], "brindleway://localhost/index.html")
        self.assertEqual(control["still_here"]["href"], "brindleway://localhost/control.html")

        # localStorage is one origin for both windows and survives a restart: on the second run
        # each window finds what both wrote on the first.
        second = self.run_probe(env)
        for label in ("main", "control"):
            self.assertEqual(second[label]["report"]["stored"],
                             ["from /control.html", "from /index.html"], label)


if __name__ == "__main__":
    unittest.main()
