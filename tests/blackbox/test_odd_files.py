"""Something other than a regular file where the program reads or writes one (its saved panel
position, its log, the League client's lockfile): the program starts and answers, and treats it
as absent."""

import os
import tempfile
import unittest

from driver import Driver
from peers import HandMadeClient

APP = "app.thornmere.brindleway"


def make_directory(path):
    os.mkdir(path)


def make_fifo(path):
    os.mkfifo(path)


def link_to_dev_zero(path):
    os.symlink("/dev/zero", path)


ODD_FILES = [("a directory", make_directory), ("a FIFO", make_fifo),
             ("a link to /dev/zero", link_to_dev_zero)]


class OddFiles(unittest.TestCase):
    def start(self, home):
        driver = Driver("--hidden", home=home)
        self.addCleanup(driver.close)
        return driver

    def test_position_file_and_log(self):
        for name, make in ODD_FILES:
            for where in ("config/%s/panel-position.json", "data/%s/logs/brindleway.log"):
                with self.subTest(f"{name} as {where % APP}"):
                    home = tempfile.mkdtemp(prefix="bw-odd-files-")
                    path = os.path.join(home, where % APP)
                    os.makedirs(os.path.dirname(path))
                    make(path)
                    driver = self.start(home)
                    self.assertTrue(driver.call("log_path", {}, timeout=10)["ok"])
                    answer = driver.call("write_log", {"level": "INFO", "message": "x"},
                                         timeout=10)
                    self.assertTrue(answer["ok"], answer)
                    answer = driver.call("reset_overlay_position", {}, timeout=10)
                    self.assertTrue(answer["ok"], answer)

    def test_lockfile(self):
        for name, make in ODD_FILES:
            with self.subTest(name):
                client = HandMadeClient()
                self.addCleanup(client.stop)
                lockfile = os.path.join(client.folder, "lockfile")
                os.remove(lockfile)
                make(lockfile)
                home = tempfile.mkdtemp(prefix="bw-odd-files-")
                driver = Driver("--hidden", home=home, env={"HOME": home})
                self.addCleanup(driver.close)
                answer = driver.call("lcu_request", {"method": "GET", "path": "/x"}, timeout=10)
                self.assertEqual(answer.get("error"), "League client not running", answer)
                self.assertTrue(driver.call("log_path", {}, timeout=10)["ok"])
                client.stop()


if __name__ == "__main__":
    unittest.main()
