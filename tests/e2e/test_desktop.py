"""The real desktop program under Xvfb, openbox and xcompmgr (run inside tests/e2e/run-x.sh).

BW_DESKTOP names build/brindleway, BW_CSP_PROBE the policy probe and BW_ARTIFACTS the folder for
screenshots; CTest sets them.
"""

import contextlib
import json
import os
import queue
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

import status_notifier
from lines import STARTING, next_matching, read_json_lines

DESKTOP = os.environ.get("BW_DESKTOP", "")
PROBE = os.environ.get("BW_CSP_PROBE", "")
INPUT_PROBE = os.environ.get("BW_INPUT_PROBE", "")
WINDOW_PROBE = os.environ.get("BW_WINDOW_PROBE", "")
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


# The programs every wait watches (watch()): what a wait waits for never comes once one ended.
WATCHED = []


def watch(case, program):
    """Has every wait of the test case fail at once when `program` (a Popen) ends, until the
    case's cleanup; for a program whose end the case does not wait for itself."""
    WATCHED.append(program)
    case.addCleanup(WATCHED.remove, program)
    return program


def wait_for(predicate, what, limit=60.0, program=None):
    """Polls until predicate() gives a true value; fails the test with `what` if it never does,
    and at once when the `program` it waits on (a Popen), or a watched one, has ended: the
    predicate is asked once more after the end, so that what came before it still counts."""
    deadline = time.monotonic() + limit
    programs = WATCHED + ([program] if program is not None else [])
    while True:
        ended = next((p for p in programs if p.poll() is not None), None)
        value = predicate()
        if value:
            return value
        if ended is not None:
            raise AssertionError(f"the program ended (exit code {ended.returncode}) while "
                                 f"waiting for {what}")
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up waiting for {what} after {limit:g} s")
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


def six_windows(program):
    """The program's six top-level windows by title, once it has made them all: the start of a
    program that runs (it may be slow on a loaded machine), or at once a failure when it ended."""
    return wait_for(lambda: (w := windows_by_title(program.pid)) and len(w) == 6 and w,
                    "the six windows", limit=STARTING, program=program)


def web_processes(pid):
    """The web content processes that the program started."""
    return subprocess.run(["pgrep", "-P", str(pid), "WebKitWebProces"], capture_output=True,
                          text=True).stdout.split()


def user_folders():
    root = tempfile.mkdtemp(prefix="bw-e2e-")
    env = dict(os.environ)
    for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
        path = os.path.join(root, name.lower())
        os.makedirs(path, mode=0o700)
        env[name] = path
    # The program also looks for the client in the default Wine prefix under HOME: the test's
    # own, so a lockfile in the user's ~/.wine is never found.
    env["HOME"] = root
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
        # Read as it comes, so that a full pipe never holds the program up, and kept for a
        # failure's message.
        self.output = []
        self.reader = threading.Thread(target=lambda: self.output.extend(self.process.stdout),
                                       daemon=True)
        self.reader.start()

    def tearDown(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.reader.join(10)
        shutil.rmtree(self.root, ignore_errors=True)

    def test_six_windows_exist_and_main_is_shown(self):
        found = six_windows(self.process)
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
        # The six views are related: one web process serves them all.
        self.assertEqual(len(web_processes(self.process.pid)), 1)

    def test_no_accessibility_bus_where_no_bridge_is_asked(self):
        # NO_AT_BRIDGE=1 (user_folders): neither the program nor its web process may have the
        # session bus start the accessibility bus. Every program of this session runs so, and
        # a bus once started stays, so its owner on the session bus tells.
        found = six_windows(self.process)
        wait_for(lambda: page_drawn(window_info(found["Brindleway"])), "main's page to draw")
        self.assertEqual(len(web_processes(self.process.pid)), 1)
        owned = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
            capture_output=True, text=True)
        self.assertEqual(owned.returncode, 0, owned.stderr)
        self.assertEqual(owned.stdout.split(), ["boolean", "false"])

    @unittest.skipUnless(INPUT_PROBE and os.path.exists(INPUT_PROBE), "no input probe")
    def test_input_state_from_x11(self):
        found = six_windows(self.process)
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

    @contextlib.contextmanager
    def following_reader(self):
        """One reader asked again and again, as the visibility loop asks it (the probe's
        --follow): gives the function that asks it once more for what it sees."""
        probe = subprocess.Popen([INPUT_PROBE, "--follow"], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, text=True)

        def ask():
            probe.stdin.write("\n")
            probe.stdin.flush()
            return json.loads(probe.stdout.readline())

        try:
            probe.stdout.readline()  # the first read
            yield ask
        finally:
            probe.stdin.close()
            probe.wait(timeout=10)

    @unittest.skipUnless(INPUT_PROBE and os.path.exists(INPUT_PROBE), "no input probe")
    def test_one_reader_follows_each_press_and_release(self):
        # The reader reads the keyboard anew only on the server's key events, so a key it sees
        # change shows the event came.
        with self.following_reader() as ask:
            for keysym, key in (("Tab", "Tab"), ("Control_L", "Control"), ("Shift_R", "Shift"),
                                ("s", "S")):
                with self.subTest(key=key):
                    xdo("keydown", keysym)
                    try:
                        wait_for(lambda k=key: ask()["keys"][k], f"{key} to be seen held",
                                 limit=20)
                    finally:
                        xdo("keyup", keysym)
                    wait_for(lambda: not any(ask()["keys"].values()), f"{key} to be seen up",
                             limit=20)

    @unittest.skipUnless(INPUT_PROBE and os.path.exists(INPUT_PROBE), "no input probe")
    def test_one_reader_follows_the_window_in_front(self):
        # The reader reads the title in front anew only on the server's notices of another
        # active window or of that window's name, so a title it sees change shows the notice came.
        titles = ("Front one", "Front two")
        windows = [subprocess.Popen(["xmessage", "-title", title, "-geometry", "300x100+40+40",
                                     title], stderr=subprocess.DEVNULL) for title in titles]
        try:
            ids = {title: wait_for(lambda t=title: xdo("search", "--onlyvisible", "--name",
                                                       f"^{t}$"), f"the window {title}")[0]
                   for title in titles}
            with self.following_reader() as ask:
                def follow(window, title):
                    seen = {}

                    def followed():
                        # Another window (the program's main window, shown late on a busy
                        # machine) may take the front back: the server's own answer tells that
                        # from a reader that missed a notice, and activating the window again is
                        # one more notice to follow.
                        seen["server"] = " ".join(xdo("getactivewindow", "getwindowname"))
                        if seen["server"] != title:
                            xdo("windowactivate", "--sync", window)
                            return False
                        seen["reader"] = ask()["foreground"]
                        return seen["reader"] == title
                    try:
                        wait_for(followed, f"{title} to be seen in front", 20)
                    except AssertionError as failure:
                        raise AssertionError(f"{failure}; last seen: {seen}") from None

                for title in ("Front one", "Front two", "Front one"):
                    with self.subTest(front=title):
                        xdo("windowactivate", "--sync", ids[title])
                        follow(ids[title], title)
                xdo("set_window", "--name", "Renamed in front", ids["Front one"])
                follow(ids["Front one"], "Renamed in front")
        finally:
            for window in windows:
                window.kill()
                window.wait()

    def test_closing_main_ends_the_program_or_hides_it(self):
        found = six_windows(self.process)
        main = found["Brindleway"]
        wait_for(lambda: window_info(main).get("Map State") == "IsViewable", "main to be mapped")
        # Close to tray is off until the main page's preferences arrive (its default is on): the
        # close either ends the program with 0 or only hides the window.
        def outcome():
            if self.process.poll() is not None:
                return "ended"
            return "hidden" if window_info(main).get("Map State") == "IsUnMapped" else None

        # A close request through the window manager (openbox closes on Alt+F4), asked again
        # while the window still shows: on a loaded machine a key press can reach the window
        # manager before the window it activated has the focus.
        ended_or_hidden = None
        deadline = time.monotonic() + 60
        while ended_or_hidden is None and time.monotonic() < deadline:
            xdo("windowactivate", "--sync", main)
            xdo("key", "alt+F4")
            try:
                ended_or_hidden = wait_for(outcome, "the program to end or main to hide", 15)
            except AssertionError:
                pass
        self.assertIsNotNone(ended_or_hidden, "neither did the program end nor main hide after "
                             f"close requests for 60 s; it wrote: {''.join(self.output[-40:])}")
        if ended_or_hidden == "ended":
            self.assertEqual(self.process.returncode, 0)
        else:
            self.assertIsNone(self.process.poll())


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


def active_title():
    return " ".join(xdo("getactivewindow", "getwindowname"))


class ProbeSession:
    """The window probe running, both of its pages loaded; `op` asks it for a window operation
    and `expect` reads what it reports."""

    def setUp(self):
        self.root, env = user_folders()
        self.stderr_path = os.path.join(self.root, "probe-stderr.txt")
        with open(self.stderr_path, "w", encoding="utf-8") as stderr:
            self.process = subprocess.Popen([WINDOW_PROBE], env=env, stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE, stderr=stderr, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=read_json_lines, args=(self.process.stdout, self.lines),
                         daemon=True).start()
        # Each step of the start has its limit from the report of the step before: the loop
        # running (X, GTK, the tray), then the pages, in a web process of their own, loaded and
        # given the event that was emitted before they loaded. What came is in the failure.
        self.expect(lambda l: l.get("ready"), "the probe's loop to start", limit=STARTING)
        loaded, self.early_events = [], set()

        def page_started(line):
            if line.get("event", {}).get("name") == "early":
                self.early_events.add(line["window"])
            if "loaded" in line:
                loaded.append(line["loaded"])
            return {"main", "overlay"} <= set(loaded) and {"main", "overlay"} <= self.early_events

        try:
            self.expect(page_started, "both pages to load and get the early event",
                        limit=STARTING)
        except AssertionError as failure:
            raise AssertionError(f"{failure}; loaded: {loaded}, early event in: "
                                 f"{sorted(self.early_events)}, the probe's errors: "
                                 f"{self.probe_errors()}") from None

    def probe_errors(self):
        """The end of what the probe (GTK, WebKit) wrote to its standard error."""
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()[-2000:]

    def tearDown(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stdin.close()
        self.process.stdout.close()
        shutil.rmtree(self.root, ignore_errors=True)

    def expect(self, matches, what, limit=60.0):
        """The next output line that matches; other lines are dropped."""
        return next_matching(self.lines, matches, what, limit)

    def op(self, op, **args):
        self.process.stdin.write(json.dumps({"op": op, **args}) + "\n")
        self.process.stdin.flush()
        line = self.expect(lambda l: l.get("done") == op, f"the answer to {op}")
        self.assertTrue(line["ok"], line)
        return line.get("value")

    def click_at(self, x, y):
        # One connection, so the server takes the move before the click (a --sync move to where
        # the pointer already is would wait for a motion that never comes).
        xdo("mousemove", str(x), str(y), "click", "1")
        return self.expect(lambda l: "pressed" in l, f"a press at {x},{y}")["pressed"]


@unittest.skipUnless(WINDOW_PROBE and os.path.exists(WINDOW_PROBE), "the window probe was not built")
class WindowOperations(ProbeSession, unittest.TestCase):
    """Window operations asked from another thread than the loop, seen from X: placement, showing
    without activation, click-through and a prevented close."""

    def test_overlay_shows_without_focus_and_lets_clicks_through(self):
        ids = wait_for(lambda: xdo("search", "--name", "^Probe Main$"), "main's window")
        self.op("set_position", label="main", x=0, y=0)
        self.op("show", label="main")
        wait_for(lambda: window_info(ids[0]).get("Map State") == "IsViewable", "main mapped")
        xdo("windowactivate", "--sync", ids[0])
        wait_for(lambda: active_title() == "Probe Main", "main to be active")

        self.op("set_size", label="overlay", w=240, h=180)
        self.op("set_position", label="overlay", x=100, y=120)
        self.op("show_no_activate", label="overlay")
        overlay = wait_for(lambda: xdo("search", "--onlyvisible", "--name", "^Probe Overlay$"),
                           "the overlay to be shown")[0]
        info = window_info(overlay)
        self.assertEqual((info["Absolute upper-left X"], info["Absolute upper-left Y"]),
                         ("100", "120"))
        self.assertEqual(self.op("outer_size", label="overlay"), [240, 180])
        self.assertEqual(active_title(), "Probe Main")  # shown without taking the focus

        self.assertEqual(self.click_at(200, 200), "overlay")
        self.op("set_ignore_cursor_events", label="overlay", value=True)
        self.assertEqual(self.click_at(200, 200), "main")
        # The window manager frames the window anew on every map: the shape must hold.
        self.op("hide", label="overlay")
        self.assertFalse(self.op("is_visible", label="overlay"))
        self.op("show_no_activate", label="overlay")
        wait_for(lambda: xdo("search", "--onlyvisible", "--name", "^Probe Overlay$"), "re-shown")
        self.assertEqual(self.click_at(200, 200), "main")
        self.op("set_ignore_cursor_events", label="overlay", value=False)
        self.assertEqual(self.click_at(200, 200), "overlay")
        self.assertEqual(active_title(), "Probe Main")

    def test_a_drag_moves_the_window_only_while_the_button_is_held(self):
        ids = wait_for(lambda: xdo("search", "--name", "^Probe Main$"), "main's window")
        self.op("set_position", label="main", x=0, y=0)
        self.op("show", label="main")
        wait_for(lambda: window_info(ids[0]).get("Map State") == "IsViewable", "main mapped")
        start = tuple(self.op("outer_position", label="main"))

        # A quick click: the button is up again before the page's drag call arrives.
        xdo("mousemove", "--sync", "200", "100")
        self.op("start_dragging", label="main")
        xdo("mousemove", "--sync", "500", "400")
        xdo("mousemove", "--sync", "520", "420")
        deadline = time.monotonic() + 1.0  # a move that follows the pointer shows well within
        while time.monotonic() < deadline:
            self.assertEqual(tuple(self.op("outer_position", label="main")), start)

        # Held down, the same call moves the window with the pointer until the release.
        xdo("mousemove", "--sync", "200", "100", "mousedown", "1")
        self.expect(lambda l: "pressed" in l, "the press")
        self.op("start_dragging", label="main")
        xdo("mousemove", "--sync", "400", "300")
        xdo("mousemove", "--sync", "420", "320")
        xdo("mouseup", "1")
        moved = wait_for(lambda: (p := tuple(self.op("outer_position", label="main"))) != start
                         and p, "the window to follow the held pointer")
        self.assertNotEqual(moved, start)

    def test_events_wait_for_the_page_and_a_crashed_web_process_reloads(self):
        # The event emitted before the pages loaded reached both (setUp waited for that).
        self.assertEqual(self.early_events, {"main", "overlay"})
        shared = web_processes(self.process.pid)
        self.assertEqual(len(shared), 1, "the views share one web process")
        os.kill(int(shared[0]), 9)
        reloaded = set()
        self.expect(lambda l: reloaded.add(l.get("loaded")) or {"main", "overlay"} <= reloaded,
                    "both pages to load again")

    def test_a_prevented_close_keeps_the_window(self):
        ids = wait_for(lambda: xdo("search", "--name", "^Probe Main$"), "main's window")
        self.op("show", label="main")
        wait_for(lambda: window_info(ids[0]).get("Map State") == "IsViewable", "main mapped")
        xdo("windowactivate", "--sync", ids[0])
        xdo("key", "alt+F4")
        self.expect(lambda l: l.get("close_requested") == "main", "the close request")
        self.assertTrue(self.op("is_visible", label="main"))
        self.assertEqual(window_info(ids[0]).get("Map State"), "IsViewable")
        self.process.stdin.write(json.dumps({"op": "quit"}) + "\n")
        self.process.stdin.flush()
        self.assertEqual(self.expect(lambda l: "exit" in l, "the exit"), {"exit": 0})


class XEmbedTray:
    """An XEmbed tray (trayer) at the screen's bottom right for the probe's fallback icon."""

    def setUp(self):
        self.tray = subprocess.Popen(["trayer", "--edge", "bottom", "--align", "right",
                                      "--widthtype", "request", "--height", "32"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.tray.wait)
        self.addCleanup(self.tray.kill)
        wait_for(lambda: xdo("search", "--onlyvisible", "--class", "trayer"), "the tray")
        super().setUp()

    def icon_position(self):
        """The centre of the probe's icon inside the tray while it is embedded and shown."""
        panels = xdo("search", "--onlyvisible", "--class", "trayer")
        if not panels:  # not visible yet: keep waiting
            return None
        tree = subprocess.run(["xwininfo", "-tree", "-id", panels[0]], capture_output=True,
                              text=True).stdout
        for line in tree.splitlines():
            if '"window_probe"' in line:
                # 0x1e00003 "window_probe": (...)  16x30+0+0  +1902+1049
                if window_info(line.split()[0]).get("Map State") != "IsViewable":
                    return None
                size, absolute = line.split()[-2:]
                width, height = (int(v) for v in size.split("+")[0].split("x"))
                x, y = (int(v) for v in absolute.lstrip("+").split("+"))
                return x + width // 2, y + height // 2
        return None

    def click_icon(self, what):
        """Left-clicks the embedded icon and gives the probe's report of the press. A tray still
        laying out a newly embedded icon can move it between the read of its place and the
        click, which then lands beside it: the icon is clicked again only when it is no longer
        where the click went, so that a report that is merely slow is never doubled."""
        deadline = time.monotonic() + STARTING
        place = wait_for(self.icon_position, what)
        xdo("mousemove", str(place[0]), str(place[1]), "click", "1")
        while True:
            try:
                return self.expect(lambda l: "icon" in l, "the press", limit=2.0)
            except AssertionError as failure:
                if self.process.poll() is not None or time.monotonic() > deadline:
                    raise AssertionError(f"no press reported for the click on the icon at "
                                         f"{place}: {failure}") from None
            now = wait_for(self.icon_position, what)
            if now != place:
                place = now
                xdo("mousemove", str(place[0]), str(place[1]), "click", "1")


@unittest.skipUnless(WINDOW_PROBE and os.path.exists(WINDOW_PROBE) and shutil.which("trayer"),
                     "needs the window probe and trayer (an XEmbed tray)")
class TrayIcon(XEmbedTray, ProbeSession, unittest.TestCase):
    """With no StatusNotifier watcher, the tray falls back to an XEmbed icon that reports clicks."""

    def test_clicks_on_the_icon_are_reported(self):
        self.assertEqual(self.click_icon("the icon to be embedded")["icon"],
                         {"button": "Left", "state": "Down"})
        self.assertEqual(self.expect(lambda l: "icon" in l, "the release")["icon"],
                         {"button": "Left", "state": "Up"})
        xdo("click", "3")
        self.assertEqual(self.expect(lambda l: "icon" in l, "the right press")["icon"],
                         {"button": "Right", "state": "Down"})
        self.assertEqual(self.expect(lambda l: "icon" in l, "the right release")["icon"],
                         {"button": "Right", "state": "Up"})


GI_PYTHON = status_notifier.gi_python()


@unittest.skipUnless(WINDOW_PROBE and os.path.exists(WINDOW_PROBE) and shutil.which("trayer")
                     and GI_PYTHON, "needs the window probe, trayer and python3-gi")
class StatusNotifierTray(XEmbedTray, ProbeSession, unittest.TestCase):
    """Under a StatusNotifier watcher (tests/e2e/status_notifier.py, which also makes a host's
    calls) the probe's tray is an item on the session bus, its menu over dbusmenu."""

    def setUp(self):
        self.watcher = self.start_watcher()
        super().setUp()
        self.service = self.registration(self.watcher)

    def start_watcher(self, host=True):
        watcher = status_notifier.Watcher(GI_PYTHON, host=host)
        self.addCleanup(watcher.stop)
        return watcher

    def registration(self, watcher):
        """The item's registration with that watcher, checked against the bus: its name."""
        line = watcher.expect(lambda l: "registered" in l, "the item's registration")
        self.assertEqual(line["registered"], f"org.kde.StatusNotifierItem-{self.process.pid}-1")
        self.assertEqual(watcher.run("owner", name=line["registered"]), line["sender"])
        return line["registered"]

    def icon_events(self, count):
        return [self.expect(lambda l: "icon" in l, "an icon event")["icon"] for _ in range(count)]

    def test_the_item_describes_itself_and_reports_activations_as_clicks(self):
        properties = self.watcher.run("properties")
        self.assertEqual({key: properties[key] for key in
                          ("Category", "Id", "Title", "Status", "ItemIsMenu", "IconName")},
                         {"Category": "ApplicationStatus", "Id": "probe", "Title": "Probe",
                          "Status": "Active", "ItemIsMenu": False, "IconName": ""})
        # The probe's image: 16x16 pixels of c0c0c0c0, alpha first.
        self.assertEqual(properties["IconPixmap"], [[16, 16, "c0" * 16 * 16 * 4]])
        self.assertEqual(properties["ToolTip"], ["", [], "Probe", ""])
        self.assertEqual(properties["Menu"], "/MenuBar")

        # What the host does with a left click, a middle click and a right click.
        for method, button in (("Activate", "Left"), ("SecondaryActivate", "Middle")):
            self.watcher.run("call", method=method)
            self.assertEqual(self.icon_events(2), [{"button": button, "state": "Down"},
                                                   {"button": button, "state": "Up"}], method)
        self.watcher.run("call", method="Scroll")
        self.watcher.run("call", method="ContextMenu")
        self.assertEqual(self.icon_events(2), [{"button": "Right", "state": "Down"},
                                               {"button": "Right", "state": "Up"}])
        xdo("key", "Escape")  # the menu that ContextMenu opened

    def test_the_menu_over_dbusmenu_runs_the_items(self):
        items = self.watcher.run("menu")
        self.assertEqual([(label, enabled) for _, label, enabled in items],
                         [("Open", True), ("Quit", True)])
        for (item_id, _, _), menu_id in zip(items, ("open", "quit")):
            self.watcher.run("click", id=item_id)
            self.assertEqual(self.expect(lambda l: "menu" in l, "the menu event")["menu"], menu_id)

    def test_fallback_icon_while_no_watcher_or_host_has_the_item(self):
        # Registered with a watcher that has a host: the XEmbed icon is never shown.
        self.assertIsNone(self.icon_position())
        self.watcher.stop()
        press = self.click_icon("the fallback icon once the watcher is gone")
        self.assertEqual([press["icon"]] + self.icon_events(1),
                         [{"button": "Left", "state": "Down"}, {"button": "Left", "state": "Up"}])

        # A new watcher without a host: the item registers again and the fallback icon stays
        # until a host comes.
        watcher = self.start_watcher(host=False)
        self.assertEqual(self.registration(watcher), self.service)
        self.assertIsNotNone(self.icon_position())
        watcher.run("host")
        wait_for(lambda: self.icon_position() is None, "the fallback icon to go")
        watcher.run("call", method="Activate")
        self.assertEqual(self.icon_events(2)[1], {"button": "Left", "state": "Up"})


@unittest.skipUnless(WINDOW_PROBE and os.path.exists(WINDOW_PROBE) and shutil.which("trayer")
                     and GI_PYTHON, "needs the window probe, trayer and python3-gi")
class HungStatusNotifierWatcher(XEmbedTray, ProbeSession, unittest.TestCase):
    """A watcher that takes the registration and never answers counts as none."""

    def setUp(self):
        self.watcher = status_notifier.Watcher(GI_PYTHON, hang=True)
        self.addCleanup(self.watcher.stop)
        super().setUp()

    def test_the_fallback_icon_shows_and_reports_clicks(self):
        self.watcher.expect(lambda l: "registered" in l, "the item's registration")
        press = self.click_icon("the fallback icon")
        self.assertEqual([press["icon"], self.expect(lambda l: "icon" in l, "the release")["icon"]],
                         [{"button": "Left", "state": "Down"}, {"button": "Left", "state": "Up"}])


if __name__ == "__main__":
    unittest.main()
