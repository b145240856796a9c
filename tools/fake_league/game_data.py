"""Where the game's static data is (scripts/game-data.sh: $BW_DDRAGON, else
shared/fixtures/ddragon in the nearest folder above the repository, else the user's cache), and
the tests' guard for it."""

import functools
import os
import subprocess
import unittest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(REPO, "scripts", "game-data.sh")


def find():
    """(folder, "") with the folder that holds 15.22.1/, or ("", what is missing)."""
    try:
        found = subprocess.run(["bash", SCRIPT], capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired) as error:
        return "", f"{SCRIPT} could not run: {error}"
    if found.returncode == 0 and found.stdout.strip():
        return found.stdout.strip(), ""
    return "", found.stderr.strip() or f"{SCRIPT} ended with {found.returncode}"


FOLDER, MISSING = find()


def needed(test_item):
    """Decorates a test case class or method that needs the game data. Without the data it is
    skipped, saying what is missing; under CI (CI=true) it fails instead, since there a test that
    cannot run is a failure."""
    if FOLDER:
        return test_item
    reason = f"no game data for the fake CDN: {MISSING}"
    if os.environ.get("CI") != "true":
        return unittest.skip(reason)(test_item)
    if isinstance(test_item, type):
        def set_up_class(cls):
            raise AssertionError(reason)
        test_item.setUpClass = classmethod(set_up_class)
        return test_item

    @functools.wraps(test_item)
    def failing(self, *args, **kwargs):
        self.fail(reason)
    return failing
