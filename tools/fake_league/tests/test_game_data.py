"""scripts/game-data.sh finds the game data in its order and fetches it only as the pinned files;
game_data.needed skips a test without the data, and fails it under CI."""

import functools
import hashlib
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest
from unittest import mock

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import game_data  # noqa: E402

FILES = ["champion.json", "item.json", "runesReforged.json", "summoner.json"]
# The game version each file is served under on the CDN.
SERVED = {"champion.json": "15.22.1", "item.json": "15.22.1", "runesReforged.json": "15.22.1",
          "summoner.json": "15.9.1"}


def fill(folder, change=None):
    """The four files under folder/15.22.1: the real ones, or small stand-ins."""
    os.makedirs(os.path.join(folder, "15.22.1"), exist_ok=True)
    for name in FILES:
        with open(os.path.join(folder, "15.22.1", name), "w") as f:
            f.write((change or {}).get(name, "{}"))


class Layout(unittest.TestCase):
    """A copy of the script in a repository of its own, inside a folder that may hold shared/."""

    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="bw-game-data-")
        self.addCleanup(shutil.rmtree, self.top)
        self.repo = os.path.join(self.top, "work", "clone")
        os.makedirs(os.path.join(self.repo, "scripts"))
        shutil.copy(game_data.SCRIPT, os.path.join(self.repo, "scripts"))
        self.shared = os.path.join(self.top, "shared", "fixtures", "ddragon")
        self.cache = os.path.join(self.top, "home", ".cache", "brindleway", "ddragon")
        self.env = {"PATH": os.environ["PATH"], "HOME": os.path.join(self.top, "home")}

    def run_script(self, *args, **env):
        return subprocess.run(["bash", os.path.join(self.repo, "scripts", "game-data.sh"), *args],
                              capture_output=True, text=True, env={**self.env, **env}, timeout=120)


class Order(Layout):
    def test_the_first_place_that_holds_the_files_is_the_answer(self):
        own = os.path.join(self.top, "own")
        # (what exists, BW_DDRAGON, the folder expected; None: none, exit 1)
        cases = [
            ({"own", "shared", "cache"}, own, own),
            ({"shared", "cache"}, own, None),  # BW_DDRAGON set but empty: nothing else is tried
            ({"shared", "cache"}, "", self.shared),
            ({"cache"}, "", self.cache),
            ({"half-shared", "cache"}, "", self.cache),  # a shared folder without the files
            (set(), "", None),
        ]
        for present, named, expected in cases:
            with self.subTest(present=sorted(present), named=named):
                for folder in (own, os.path.join(self.top, "shared"), self.cache):
                    shutil.rmtree(folder, ignore_errors=True)
                for name, folder in (("own", own), ("shared", self.shared), ("cache", self.cache)):
                    if name in present:
                        fill(folder)
                if "half-shared" in present:
                    os.makedirs(self.shared)
                env = {"BW_DDRAGON": named} if named else {}
                found = self.run_script(**env)
                if expected is None:
                    self.assertEqual(found.returncode, 1, found)
                    self.assertEqual(found.stdout, "")
                    self.assertIn("game-data: ", found.stderr)
                else:
                    self.assertEqual((found.returncode, found.stdout.strip()), (0, expected),
                                     found.stderr)

    def test_without_any_it_names_the_places_and_the_fetch(self):
        found = self.run_script()
        self.assertEqual(found.returncode, 1)
        for said in ("BW_DDRAGON", "shared/fixtures/ddragon", self.cache, "--fetch"):
            self.assertIn(said, found.stderr)

    def test_the_cache_follows_xdg_cache_home(self):
        xdg = os.path.join(self.top, "xdg")
        fill(os.path.join(xdg, "brindleway", "ddragon"))
        found = self.run_script(XDG_CACHE_HOME=xdg)
        self.assertEqual(found.stdout.strip(), os.path.join(xdg, "brindleway", "ddragon"))


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Fetch(Layout):
    """--fetch against a local server laid out as the CDN, serving the real files."""

    def setUp(self):
        super().setUp()
        if not game_data.FOLDER:
            self.fail(f"the real game data is needed to serve: {game_data.MISSING}")
        self.served = os.path.join(self.top, "served")
        for name in FILES:
            folder = os.path.join(self.served, "cdn", SERVED[name], "data", "en_US")
            os.makedirs(folder, exist_ok=True)
            shutil.copy(os.path.join(game_data.FOLDER, "15.22.1", name), folder)
        server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Quiet, directory=self.served))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        self.cdn = f"http://127.0.0.1:{server.server_address[1]}"

    def fetch(self):
        return self.run_script("--fetch", BW_GAME_DATA_CDN=self.cdn)

    def test_fetches_the_pinned_files_into_the_cache_once(self):
        fetched = self.fetch()
        self.assertEqual((fetched.returncode, fetched.stdout.strip()), (0, self.cache),
                         fetched.stderr)
        for name in FILES:
            with open(os.path.join(self.cache, "15.22.1", name), "rb") as mine, \
                    open(os.path.join(game_data.FOLDER, "15.22.1", name), "rb") as real:
                self.assertEqual(hashlib.sha256(mine.read()).digest(),
                                 hashlib.sha256(real.read()).digest(), name)
        # Found in the cache from now on: nothing is downloaded again.
        shutil.rmtree(self.served)
        again = self.fetch()
        self.assertEqual((again.returncode, again.stdout.strip(), again.stderr), (0, self.cache, ""))

    def test_a_wrong_or_missing_file_leaves_no_cache(self):
        for name, change in (("item.json", "altered"), ("summoner.json", "missing"),
                             ("champion.json", "cut")):
            with self.subTest(name=name, change=change):
                path = os.path.join(self.served, "cdn", SERVED[name], "data", "en_US", name)
                with open(path, "rb") as f:
                    real = f.read()
                try:
                    if change == "missing":
                        os.remove(path)
                    else:
                        with open(path, "wb") as f:
                            f.write(real.replace(b"15.22.1", b"15.22.2", 1) if change == "altered"
                                    else real[:len(real) // 2])
                    fetched = self.fetch()
                    self.assertEqual((fetched.returncode, fetched.stdout), (1, ""))
                    self.assertIn(name, fetched.stderr)
                    if change != "missing":
                        self.assertIn("not the pinned", fetched.stderr)
                    self.assertFalse(os.path.exists(self.cache))
                    # Nor any scratch folder beside it.
                    self.assertEqual(os.listdir(os.path.dirname(self.cache)), [])
                finally:
                    with open(path, "wb") as f:
                        f.write(real)


class Needed(unittest.TestCase):
    def test_without_the_data_a_test_skips_or_under_ci_fails(self):
        for ci, outcome in (("", "skipped"), ("false", "skipped"), ("true", "failed")):
            for form in ("class", "method"):
                with self.subTest(ci=ci, form=form), \
                        mock.patch.object(game_data, "FOLDER", ""), \
                        mock.patch.object(game_data, "MISSING", "nothing here"), \
                        mock.patch.dict(os.environ, {"CI": ci}):
                    def test_it(self):
                        pass
                    if form == "class":
                        case = game_data.needed(type("Case", (unittest.TestCase,),
                                                     {"test_it": test_it}))
                    else:
                        case = type("Case", (unittest.TestCase,),
                                    {"test_it": game_data.needed(test_it)})
                    result = unittest.TestResult()
                    unittest.defaultTestLoader.loadTestsFromTestCase(case).run(result)
                    said = [text for _, text in result.skipped + result.errors + result.failures]
                    got = ("skipped" if result.skipped and result.wasSuccessful() else
                           "failed" if not result.wasSuccessful() else "passed")
                    self.assertEqual(got, outcome, said)
                    self.assertTrue(any("nothing here" in text for text in said), said)

    def test_with_the_data_the_test_is_as_it_was(self):
        with mock.patch.object(game_data, "FOLDER", "/somewhere"), \
                mock.patch.dict(os.environ, {"CI": "true"}):
            def test_it(self):
                pass
            self.assertIs(game_data.needed(test_it), test_it)


if __name__ == "__main__":
    unittest.main()
