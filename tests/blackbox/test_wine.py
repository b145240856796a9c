"""A League client under Wine: a tiny Windows program named LeagueClientUx.exe, run by Debian's
wine from a folder inside its own prefix, is found through its process and its lockfile read.

Needs wine and the mingw-w64 compiler (apt-get install wine gcc-mingw-w64-x86-64-win32); without
them the test skips, saying so."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

from driver import Driver
from peers import RawTlsServer, http_reply

WINE = shutil.which("wine")
MINGW = shutil.which("x86_64-w64-mingw32-gcc")
FOLDER = r"C:\Riot Games\League of Legends"
PROGRAM = "#include <windows.h>\nint main(void) { Sleep(INFINITE); return 0; }\n"


def windows_processes():
    """The command lines of the running processes whose first word is the client's Windows path."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                argv0 = f.read().split(b"\0")[0].decode(errors="replace")
        except OSError:
            continue
        if argv0 == FOLDER + r"\LeagueClientUx.exe":
            found.append(pid)
    return found


@unittest.skipUnless(WINE and MINGW, "needs Debian's wine and gcc-mingw-w64-x86-64-win32")
class ClientUnderWine(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="bw-wine-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        self.prefix = os.path.join(self.home, "lol-prefix")
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all", HOME=self.home,
                        DISPLAY="")
        self.addCleanup(subprocess.run, ["wineserver", "-k"], env=self.env, check=False)
        subprocess.run(["wineboot", "-i"], env=self.env, check=True, timeout=240,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        install = os.path.join(self.prefix, "drive_c", "Riot Games", "League of Legends")
        os.makedirs(install, exist_ok=True)
        source = os.path.join(self.home, "client.c")
        with open(source, "w", encoding="utf-8") as f:
            f.write(PROGRAM)
        subprocess.run([MINGW, "-O1", "-o", os.path.join(install, "LeagueClientUx.exe"), source],
                       check=True)
        self.server = RawTlsServer(reply=http_reply(b'{"summoner":"under wine"}'))
        self.addCleanup(self.server.stop)
        with open(os.path.join(install, "lockfile"), "w", encoding="utf-8") as f:
            f.write(f"LeagueClient:1:{self.server.port}:pw:https")

    def test_found_through_its_process_and_prefix(self):
        client = subprocess.Popen([WINE, FOLDER + r"\LeagueClientUx.exe"], env=self.env,
                                  cwd=self.home, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        self.addCleanup(client.wait)
        self.addCleanup(client.kill)
        deadline = time.monotonic() + 120
        while not windows_processes():
            self.assertLess(time.monotonic(), deadline, "the client never started under wine")
            time.sleep(0.2)
        # The program's own HOME holds no prefix: only the running process can lead to it.
        other = tempfile.mkdtemp(prefix="bw-wine-home-")
        self.addCleanup(shutil.rmtree, other, ignore_errors=True)
        driver = Driver("--hidden", home=other, env={"HOME": other})
        self.addCleanup(driver.close)
        answer = driver.call("lcu_request", {"method": "GET", "path": "/x"}, timeout=20)
        self.assertEqual(answer.get("value"), {"summoner": "under wine"}, answer)


if __name__ == "__main__":
    unittest.main()
