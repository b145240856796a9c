"""Installing Brindleway: `cmake --install` into a temporary prefix, the desktop entry and the
AppStream metainfo, the Debian package made by CPack installed into a scratch root and removed
again, and the installed program started in the throw-away X session (tests/e2e/run-x.sh), from
its menu entry and from the package. CTest sets BW_BUILD_DIR, BW_APP_ID, BW_DESKTOP_FILE,
BW_METAINFO_FILE, BW_CMAKE and BW_CPACK."""

import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from status_notifier import gi_python  # noqa: E402

BUILD = os.environ.get("BW_BUILD_DIR", "")
APP_ID = os.environ.get("BW_APP_ID", "app.thornmere.brindleway")
CMAKE = os.environ.get("BW_CMAKE", "cmake")
CPACK = os.environ.get("BW_CPACK", "cpack")

EXPECTED = {
    "bin/brindleway",
    "lib/brindleway/web-extensions/brindleway-web-extension.so",
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    f"share/icons/hicolor/32x32/apps/{APP_ID}.png",
    f"share/icons/hicolor/128x128/apps/{APP_ID}.png",
    f"share/icons/hicolor/256x256/apps/{APP_ID}.png",
}
ENTRY = f"share/applications/{APP_ID}.desktop"
LAUNCH_ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "launch_entry.py")
GI_PYTHON = gi_python()

# Install prefixes whose bin folder is not on PATH, as ~/.local/bin is not on a fresh account's:
# the menu entry must name the program by its full path, quoted where the path holds characters
# that desktop entries reserve in Exec (a backslash, reserved too, CMake takes for a folder
# separator in a prefix).
OFF_PATH_PREFIXES = {
    "plain": ("home", ".local"),
    "reserved characters": ("home of Ann O'Neil", "$HOME \"quoted\" `x` (&;) #1", ".local"),
}


def files_below(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def run(*args, **kwargs):
    return subprocess.run(list(args), capture_output=True, text=True, timeout=600, **kwargs)


def user_folders(root):
    env = dict(os.environ)
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"):
        env[name] = os.path.join(root, name.lower())
        os.makedirs(env[name], mode=0o700)
    env["HOME"] = root
    return env


def started(env):
    """Whether the program run with these user folders has written its start line."""
    log = os.path.join(env["XDG_DATA_HOME"], APP_ID, "logs", "brindleway.log")
    try:
        with open(log, encoding="utf-8") as f:
            return "Brindleway 1.6.0 started" in f.read()
    except FileNotFoundError:
        return False


def wait_for(predicate, limit=60.0):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.2)
    return predicate()


@unittest.skipUnless(BUILD and os.path.exists(os.path.join(BUILD, "brindleway")),
                     "build/brindleway was not built")
class Install(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="bw-install-")
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def test_install_into_a_prefix_lists_the_expected_files(self):
        prefix = os.path.join(self.tmp, "prefix")
        done = run(CMAKE, "--install", BUILD, "--prefix", prefix)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(files_below(prefix), EXPECTED)
        self.assertTrue(os.access(os.path.join(prefix, "bin/brindleway"), os.X_OK))

    def test_menu_entry_starts_the_program_installed_off_path(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("no X session (run inside tests/e2e/run-x.sh)")
        if not GI_PYTHON:
            self.skipTest("needs python3-gi to start the entry as a desktop does")
        for case, parts in OFF_PATH_PREFIXES.items():
            with self.subTest(case):
                root = os.path.join(self.tmp, case.replace(" ", "-"))
                prefix = os.path.join(root, *parts)
                done = run(CMAKE, "--install", BUILD, "--prefix", prefix)
                self.assertEqual(done.returncode, 0, done.stderr)
                entry = os.path.join(prefix, ENTRY)
                done = run("desktop-file-validate", entry)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertEqual(done.stdout.strip(), "", "the entry validates without hints")

                env = user_folders(os.path.join(root, "user"))
                env["PATH"] = "/usr/bin:/bin"
                done = run(GI_PYTHON, LAUNCH_ENTRY, entry, env=env)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                pid = int(done.stdout)
                try:
                    self.assertTrue(wait_for(lambda: started(env)),
                                    "the program the entry started wrote its start line")
                    self.assertEqual(os.readlink(f"/proc/{pid}/exe"),
                                     os.path.join(prefix, "bin/brindleway"))
                finally:
                    os.kill(pid, signal.SIGKILL)

    def test_desktop_entry_and_metainfo_validate(self):
        entry = os.environ["BW_DESKTOP_FILE"]
        done = run("desktop-file-validate", entry)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(done.stdout.strip(), "", "the entry validates without hints")
        done = run("appstreamcli", "validate", "--no-net", os.environ["BW_METAINFO_FILE"])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with open(entry, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(f"\nIcon={APP_ID}\n", text)
        self.assertIn("\nExec=brindleway\n", text)

    def test_package_installs_starts_and_removes_cleanly(self):
        made = run(CPACK, "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B",
                   os.path.join(self.tmp, "out"))
        self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
        packages = glob.glob(os.path.join(self.tmp, "out", "brindleway_*.deb"))
        self.assertEqual(len(packages), 1, made.stdout)
        package = packages[0]

        depends = run("dpkg-deb", "-f", package, "Depends").stdout
        for library in ("libwebkit2gtk-4.1-0", "libgtk-3-0", "libdbusmenu-gtk3-4", "libcurl4",
                        "libsodium23"):
            self.assertIn(library, depends)
        # The glyphs of Chinese, Japanese and Korean names: recommended, not required.
        self.assertEqual(run("dpkg-deb", "-f", package, "Recommends").stdout.strip(),
                         "fonts-noto-cjk")

        # A scratch root with a dpkg database of its own: the package goes in and out there.
        root = os.path.join(self.tmp, "root")
        admin = os.path.join(root, "var/lib/dpkg")
        for sub in ("info", "updates", "triggers"):
            os.makedirs(os.path.join(admin, sub))
        open(os.path.join(admin, "status"), "w").close()
        dpkg = ["dpkg", f"--root={root}", f"--admindir={admin}", "--force-depends",
                "--force-not-root", "--force-script-chrootless", "--log=/dev/null"]
        done = run(*dpkg, "--install", package)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        installed = {f for f in files_below(os.path.join(root, "usr"))}
        self.assertEqual(installed, EXPECTED)
        # Below /usr the entry keeps the bare name: /usr/bin is on every PATH.
        with open(os.path.join(root, "usr", ENTRY), encoding="utf-8") as f:
            self.assertIn("\nExec=brindleway\n", f.read())

        self.starts_and_points_start_at_login_at_itself(os.path.join(root, "usr/bin/brindleway"))

        done = run(*dpkg, "--remove", "brindleway")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(files_below(os.path.join(root, "usr")), set())

    def starts_and_points_start_at_login_at_itself(self, exe):
        if not os.environ.get("DISPLAY"):
            self.skipTest("no X session (run inside tests/e2e/run-x.sh)")
        env = user_folders(os.path.join(self.tmp, "user"))
        # Start at login, turned on earlier from a build folder: the installed program's start
        # writes the entry again with its own path.
        autostart = os.path.join(env["XDG_CONFIG_HOME"], "autostart")
        os.makedirs(autostart)
        entry = os.path.join(autostart, "Thorn Mere.desktop")
        with open(entry, "w", encoding="utf-8") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Thorn Mere\n"
                    "Exec=\"/home/someone/brindleway/build/brindleway\" \"--hidden\"\n")
        process = subprocess.Popen([exe, "--hidden"], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            self.assertTrue(wait_for(lambda: started(env)),
                            "the installed program wrote its start line")

            def exec_line():
                with open(entry, encoding="utf-8") as f:
                    return [line for line in f if line.startswith("Exec=")][0]
            self.assertTrue(wait_for(lambda: exe in exec_line()), exec_line())
            self.assertIsNone(process.poll(), "the installed program keeps running")
        finally:
            process.kill()
            process.wait()


if __name__ == "__main__":
    unittest.main()
