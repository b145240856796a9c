"""Starts a desktop entry as a desktop's menu does, through GLib's reading of it
(Gio.DesktopAppInfo), and prints the started process's id. Run with an interpreter that has
Debian's python3-gi: `launch_entry.py ENTRY`."""

import os
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

try:
    app = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
except TypeError:  # no entry: unreadable, or its program not found (as a menu leaves it out)
    app = None
if app is None:
    sys.exit(f"GLib takes no application from {sys.argv[1]} (is its program found?)")
pids = []
# The program's standard streams go nowhere, as a menu's do, so that it keeps none of ours open.
nowhere = os.open(os.devnull, os.O_RDWR)
try:
    app.launch_uris_as_manager_with_fds([], None, GLib.SpawnFlags.SEARCH_PATH, None, None,
                                        lambda _app, pid, _data: pids.append(pid), None,
                                        nowhere, nowhere, nowhere)
except GLib.Error as error:
    sys.exit(f"the entry did not start: {error.message}")
print(pids[0])
