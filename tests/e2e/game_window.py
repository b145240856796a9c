"""A stand-in for the game's window: titled as the game, painted one flat colour, and either
undecorated over the whole monitor (League's "Borderless") or fullscreen. Run with an interpreter
that has GTK's introspection (python3-gi); it prints "mapped" once the window is on screen and
runs until it is killed.

    game_window.py borderless|fullscreen
"""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

TITLE = "League of Legends (TM) Client"
# The flat colour the tests look for where no overlay is drawn.
COLOUR = (26, 102, 51)


def main(mode):
    window = Gtk.Window(title=TITLE)
    # Painted by a style rule: a draw handler would need cairo's introspection, which is a
    # package of its own.
    css = Gtk.CssProvider()
    css.load_from_data(b"window { background-color: rgb(%d, %d, %d); }" % COLOUR)
    Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), css,
                                             Gtk.STYLE_PROVIDER_PRIORITY_USER)
    window.connect("destroy", Gtk.main_quit)
    monitor = Gdk.Display.get_default().get_primary_monitor() or \
        Gdk.Display.get_default().get_monitor(0)
    area = monitor.get_geometry()
    if mode == "borderless":
        window.set_decorated(False)
        window.move(area.x, area.y)
        window.set_default_size(area.width, area.height)
    else:
        window.set_default_size(800, 600)
        window.fullscreen()

    def mapped(*_):
        print("mapped", flush=True)
        return False

    window.connect("map-event", mapped)
    window.show_all()
    window.present()
    Gtk.main()


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "borderless")
