// The tray icon as a StatusNotifierItem on the session bus, with its menu over dbusmenu.
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/events.h"

// A forward declaration of the C library's own struct tag:
// NOLINTNEXTLINE(bugprone-reserved-identifier)
typedef struct _DbusmenuServer DbusmenuServer;

namespace bw::shell::gtk {

// An image as the item's IconPixmap wants it: ARGB32, each pixel's bytes in network order
// (alpha, red, green, blue). Empty when the image's bytes do not match its size.
std::vector<std::uint8_t> argb32_pixmap(const Icon& icon);

// Lives on the loop thread; its handlers run there. It connects to the session bus, exports the
// item and its menu and registers with a StatusNotifierWatcher, again each time a watcher takes
// the watcher's name. `on_shown` tells whether a watcher has the item: false without a session
// bus, without a watcher, when the watcher refuses or does not answer, or has no host.
class StatusNotifierItem {
 public:
  struct Handlers {
    std::function<void()> activate;            // the host's primary activation (a left click)
    std::function<void()> secondary_activate;  // mostly the middle click
    std::function<void()> context_menu;        // a host that wants the item to show its menu
    std::function<void(bool shown)> on_shown;
  };

  // `menu` is mirrored over dbusmenu: the host's clicks on its items activate the GTK items.
  StatusNotifierItem(const TraySpec& spec, GtkWidget* menu, Handlers handlers);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // The bus name the item is registered under (the unique name until the well-known one is
  // owned).
  const std::string& service() const { return service_; }

 private:
  static void on_bus(GObject*, GAsyncResult* result, gpointer self);
  static void on_name_acquired(GDBusConnection*, const gchar* name, gpointer self);
  static void on_name_lost(GDBusConnection*, const gchar* name, gpointer self);
  static void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar* owner,
                                  gpointer self);
  static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self);
  static void on_registered(GObject* source, GAsyncResult* result, gpointer self);
  static void on_host_state(GObject* source, GAsyncResult* result, gpointer self);
  static void on_host_registered(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar*, GVariant*, gpointer self);
  static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                        gpointer self);
  static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* property, GError**, gpointer self);
  void start_watching();
  void set_shown(bool shown);
  GVariant* pixmap_variant() const;

  std::string id_;
  std::string title_;
  std::vector<std::uint8_t> pixmap_;
  int pixmap_width_ = 0;
  int pixmap_height_ = 0;
  GtkWidget* menu_;
  Handlers handlers_;

  GCancellable* cancellable_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  DbusmenuServer* menu_server_ = nullptr;
  guint object_id_ = 0;
  guint own_id_ = 0;
  guint watch_id_ = 0;
  guint host_signal_id_ = 0;
  std::string service_;
  std::string watcher_owner_;
  std::optional<bool> shown_;
};

}  // namespace bw::shell::gtk
