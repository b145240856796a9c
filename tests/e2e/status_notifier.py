"""A StatusNotifierWatcher and host on the session bus for the tray tests.

Run as a program (by `Watcher`, with an interpreter that has Debian's python3-gi), it owns
org.kde.StatusNotifierWatcher and prints one JSON line per event: {"watching": true} once it has
the name, {"registered": SERVICE, "sender": NAME} for each registration. `--no-host` makes it
report that no host is registered until it is told "host", when it emits
StatusNotifierHostRegistered; `--hang` makes it take registrations and never answer them. As a
host, it makes the calls it reads on standard input, one JSON
object a line, on the item that registered last, and answers each with {"done": OP, ...}:

    {"op": "call", "method": "Activate"}   the item's methods (Activate, SecondaryActivate,
                                           ContextMenu, Scroll)
    {"op": "properties"}                   the item's properties (IconPixmap's bytes in hex)
    {"op": "menu"}                         the menu's top level: [[id, label, enabled], ...]
    {"op": "click", "id": N}               the menu's "clicked" event on item N
    {"op": "owner", "name": NAME}          the unique name that owns NAME, or null
    {"op": "host"}                         a host registers
"""

import json
import os
import queue
import subprocess
import sys
import threading

from lines import ENDED, next_matching

WATCHER_NAME = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_PATH = "/StatusNotifierItem"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"

WATCHER_XML = """<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>"""


def gi_python():
    """An interpreter that can import gi: this one, else Debian's own; None without either."""
    for python in (sys.executable, "/usr/bin/python3"):
        if os.path.exists(python) and subprocess.run(
                [python, "-c", "import gi; gi.require_version('Gio', '2.0')"],
                capture_output=True).returncode == 0:
            return python
    return None


def run_watcher(host, hang):
    import gi

    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib

    def print_line(value):
        print(json.dumps(value), flush=True)

    loop = GLib.MainLoop()
    state = {"host": host, "items": [], "bus": None, "unanswered": []}
    interface = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]

    def on_call(bus, sender, path, iface, method, args, invocation):
        if method == "RegisterStatusNotifierItem":
            service = args.unpack()[0]
            state["items"].append(service)
            print_line({"registered": service, "sender": sender})
            if hang:
                state["unanswered"].append(invocation)
                return
            bus.emit_signal(None, WATCHER_PATH, WATCHER_NAME, "StatusNotifierItemRegistered",
                            GLib.Variant("(s)", (service,)))
        invocation.return_value(None)

    def on_property(bus, sender, path, iface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", state["items"])
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", state["host"])
        return GLib.Variant("i", 0)

    def on_bus(bus, name):
        state["bus"] = bus
        bus.register_object(WATCHER_PATH, interface, on_call, on_property, None)

    def call(service, path, interface, method, args=None, reply=None):
        result = state["bus"].call_sync(service, path, interface, method, args,
                                        GLib.VariantType(reply) if reply else None,
                                        Gio.DBusCallFlags.NONE, 10000, None)
        return result.unpack() if result else None

    def item():
        return state["items"][-1]

    def menu_path():
        return call(item(), ITEM_PATH, "org.freedesktop.DBus.Properties", "Get",
                    GLib.Variant("(ss)", (ITEM, "Menu")), "(v)")[0]

    def run(command):
        op = command["op"]
        if op == "call":
            signature = "(is)" if command["method"] == "Scroll" else "(ii)"
            args = (1, "vertical") if command["method"] == "Scroll" else (0, 0)
            call(item(), ITEM_PATH, ITEM, command["method"], GLib.Variant(signature, args))
            return None
        if op == "properties":
            values = call(item(), ITEM_PATH, "org.freedesktop.DBus.Properties", "GetAll",
                          GLib.Variant("(s)", (ITEM,)), "(a{sv})")[0]
            for key in ("IconPixmap", "OverlayIconPixmap", "AttentionIconPixmap"):
                values[key] = [[w, h, bytes(data).hex()] for w, h, data in values[key]]
            name, pixmaps, title, text = values["ToolTip"]
            values["ToolTip"] = [name, [[w, h, bytes(d).hex()] for w, h, d in pixmaps], title, text]
            return values
        if op == "menu":
            _, (_, _, children) = call(item(), menu_path(), MENU, "GetLayout",
                                       GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
            return [[child[0], child[1].get("label"), child[1].get("enabled", True)]
                    for child in children]
        if op == "click":
            call(item(), menu_path(), MENU, "Event",
                 GLib.Variant("(isvu)", (command["id"], "clicked", GLib.Variant("i", 0), 0)))
            return None
        if op == "owner":
            try:
                return call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "GetNameOwner", GLib.Variant("(s)", (command["name"],)), "(s)")[0]
            except GLib.Error:
                return None
        if op == "host":
            state["host"] = True
            state["bus"].emit_signal(None, WATCHER_PATH, WATCHER_NAME,
                                     "StatusNotifierHostRegistered", None)
            return None
        raise ValueError(f"unknown op {op}")

    def on_stdin(channel, condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        command = json.loads(line)
        try:
            print_line({"done": command["op"], "ok": True, "value": run(command)})
        except Exception as error:  # the test reads the failure
            print_line({"done": command["op"], "ok": False, "error": str(error)})
        return True

    Gio.bus_own_name(Gio.BusType.SESSION, WATCHER_NAME, Gio.BusNameOwnerFlags.NONE, on_bus,
                     lambda *_: print_line({"watching": True}), lambda *_: loop.quit())
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, on_stdin)
    loop.run()


class Watcher:
    """The watcher and host above as a child process: `expect` reads its lines and `run` has it
    make a host's call."""

    def __init__(self, python, host=True, hang=False):
        args = [python, __file__] + ([] if host else ["--no-host"]) + (["--hang"] if hang else [])
        self.process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)
        # Answers apart from events, so that waiting for one never drops the other.
        self.events, self.answers = queue.Queue(), queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.expect(lambda line: line.get("watching"), "the watcher to own its name")

    def _read(self):
        try:
            for line in self.process.stdout:
                try:
                    value = json.loads(line)
                except json.JSONDecodeError:
                    value = {"unparsed": line.rstrip("\n")}
                (self.answers if "done" in value else self.events).put(value)
        except ValueError:  # closed under the reader by stop()
            pass
        # A wait on either ends at once, not at its limit, once the watcher has ended.
        self.answers.put(ENDED)
        self.events.put(ENDED)

    def expect(self, matches, what, limit=60.0, lines=None):
        """The next event line that matches; other events are dropped."""
        return next_matching(lines or self.events, matches, what, limit)

    def run(self, op, **args):
        self.process.stdin.write(json.dumps({"op": op, **args}) + "\n")
        self.process.stdin.flush()
        line = self.expect(lambda l: l["done"] == op, f"the answer to {op}", lines=self.answers)
        if not line["ok"]:
            raise AssertionError(f"{op} failed: {line['error']}")
        return line["value"]

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stdin.close()
        self.process.stdout.close()


if __name__ == "__main__":
    run_watcher(host="--no-host" not in sys.argv[1:], hang="--hang" in sys.argv[1:])
