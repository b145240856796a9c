// The tray icon: AppIndicator (StatusNotifier) first, GtkStatusIcon (XEmbed) as the fallback.
#pragma once

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>

#include "shell/shell.h"

namespace bw::shell::gtk {

// Lives on the loop thread; its handlers run there.
class Tray {
 public:
  explicit Tray(TraySpec spec);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

 private:
  GtkWidget* build_menu();
  // The item of `menu_` with that id, or null.
  GtkWidget* menu_item(const std::optional<std::string>& id) const;
  GdkPixbuf* image() const;
  // After about a second: no StatusNotifier host took the indicator, so try the XEmbed tray.
  static gboolean check_indicator_cb(gpointer self);
  void fall_back_to_status_icon();
  static gboolean on_status_release(GtkStatusIcon* icon, GdkEventButton* event, gpointer self);
  static gboolean on_status_press(GtkStatusIcon*, GdkEventButton* event, gpointer self);
  void icon_event(guint button, ButtonState state);

  TraySpec spec_;
  GtkWidget* menu_ = nullptr;
  AppIndicator* indicator_ = nullptr;
  GObject* status_icon_ = nullptr;  // GtkStatusIcon, deprecated
  std::filesystem::path icon_dir_;  // the indicator reads its image from a file
  guint check_source_ = 0;
};

}  // namespace bw::shell::gtk
