// The tray icon: a StatusNotifierItem while a watcher takes it, GtkStatusIcon (XEmbed) otherwise.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "shell/events.h"
#include "shell/gtk/status_notifier.h"

namespace bw::shell::gtk {

// Lives on the loop thread; its handlers run there. Both icons report what the player does the
// same way: the item's activation is a left click, its secondary activation a middle click.
class Tray {
 public:
  explicit Tray(TraySpec spec);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

 private:
  GtkWidget* build_menu();
  GdkPixbuf* image() const;
  // Shows the fallback icon while no watcher has the item, and hides it while one does.
  void item_shown(bool shown);
  void show_status_icon(bool visible);
  static gboolean on_status_release(GtkStatusIcon* icon, GdkEventButton* event, gpointer self);
  static gboolean on_status_press(GtkStatusIcon*, GdkEventButton* event, gpointer self);
  void popup_menu_at_pointer();
  void click(guint button);
  void icon_event(guint button, ButtonState state);

  TraySpec spec_;
  GtkWidget* menu_ = nullptr;
  std::unique_ptr<StatusNotifierItem> item_;
  GObject* status_icon_ = nullptr;  // GtkStatusIcon, deprecated
};

}  // namespace bw::shell::gtk
