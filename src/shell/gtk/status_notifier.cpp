/*
 * Publishes a tray item on the session bus and keeps its owner told whether a host displays it.
 * The constructor only starts a chain of main-loop callbacks: connect, export the item and menu,
 * request a name, watch for the watcher, register, ask for a host. Failures along the way and the
 * final answer end in set_shown(). The callbacks carry a raw pointer to the item, so the
 * destructor has to cancel the pending calls and remove the registrations. watcher_owner_ ties
 * late replies and signals to the watcher that is present now.
 */
#include "shell/gtk/status_notifier.h"

#include <libdbusmenu-glib/server.h>
#include <libdbusmenu-gtk/parser.h>
#include <unistd.h>

namespace bw::shell::gtk {

namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
// Used both for the dbusmenu server and as the Menu property, which is how a host finds the menu.
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
constexpr const char* kIconName = "application-x-executable";
// A watcher that takes longer than this to answer counts as absent: the fallback icon shows.
constexpr int kCallTimeoutMs = 3000;

// GDBus checks incoming calls and property reads against this text. A property added here needs a
// branch in on_get_property(), and one answered there but not declared here is never asked for.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* item_interface() {
  // Parsed once and kept for the life of the process, because the interface returned points into
  // the node.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return node ? g_dbus_node_info_lookup_interface(node, kItemInterface) : nullptr;
}

// The item that an asynchronous reply is for, or null when the call was cancelled: the item is
// gone then. Frees the error; whether the call failed shows in its result.
StatusNotifierItem* reply_target(gpointer self, GError* error) {
  if (!error) return static_cast<StatusNotifierItem*>(self);
  // After a cancellation the pointer may dangle, so it is not dereferenced here and the caller
  // gets null instead.
  bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  g_error_free(error);
  return cancelled ? nullptr : static_cast<StatusNotifierItem*>(self);
}

// The result is a floating reference, taken over by the container or the property reply it is put
// into.
GVariant* empty_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

// Handlers are optional, and calling an empty std::function would throw into GLib's C code.
void run(const std::function<void()>& handler) {
  if (handler) handler();
}

}  // namespace

std::vector<std::uint8_t> argb32_pixmap(const Icon& icon) {
  // Widening before the multiplication matters: 65536 x 65536 would wrap to 0 as a 32-bit product.
  std::size_t pixels = std::size_t{icon.width} * icon.height;
  // Keeps the loop inside the buffer: a 2 x 2 image must bring exactly 16 bytes.
  if (pixels == 0 || icon.rgba.size() != pixels * 4) return {};
  std::vector<std::uint8_t> argb(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    const auto* rgba = &icon.rgba[i * 4];
    auto* out = &argb[i * 4];
    out[0] = rgba[3];
    out[1] = rgba[0];
    out[2] = rgba[1];
    out[3] = rgba[2];
  }
  return argb;
}

StatusNotifierItem::StatusNotifierItem(const TraySpec& spec, GtkWidget* menu, Handlers handlers)
    : id_(spec.id), title_(spec.tooltip), menu_(menu), handlers_(std::move(handlers)) {
  if (spec.image) {
    pixmap_ = argb32_pixmap(*spec.image);
    // A refused image leaves the vector empty and both sizes 0, which makes the item fall back to
    // a named icon.
    if (!pixmap_.empty()) {
      pixmap_width_ = static_cast<int>(spec.image->width);
      pixmap_height_ = static_cast<int>(spec.image->height);
    }
  }
  // Held until the destructor, because the menu is first read in on_bus(), which runs later from
  // the main loop.
  g_object_ref(menu_);
  cancellable_ = g_cancellable_new();
  g_bus_get(G_BUS_TYPE_SESSION, cancellable_, on_bus, this);
}

StatusNotifierItem::~StatusNotifierItem() {
  // Replies still on their way see the cancellation and leave this object alone.
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  // An id of 0 or a null pointer marks a step that was never reached, so teardown works from
  // wherever the chain stopped. The signal and object ids belong to the connection and go before
  // it is released.
  if (watch_id_) g_bus_unwatch_name(watch_id_);
  if (own_id_) g_bus_unown_name(own_id_);
  if (bus_) {
    if (host_signal_id_) g_dbus_connection_signal_unsubscribe(bus_, host_signal_id_);
    if (object_id_) g_dbus_connection_unregister_object(bus_, object_id_);
    g_object_unref(bus_);
  }
  if (menu_server_) g_object_unref(menu_server_);
  g_object_unref(menu_);
}

void StatusNotifierItem::on_bus(GObject*, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  auto* item = reply_target(self, error);
  if (!item) return;
  // The chain ends here, so this is the only report the owner will get.
  if (!bus) {
    item->set_shown(false);
    return;
  }
  // The finish call handed over a reference, which bus_ owns until the destructor.
  item->bus_ = bus;
  // The null entry is the property setter; every property in the introspection data is read-only.
  static const GDBusInterfaceVTable vtable = {on_method, on_get_property, nullptr, {}};
  item->object_id_ = g_dbus_connection_register_object(bus, kItemPath, item_interface(), &vtable,
                                                       item, nullptr, nullptr);
  // An id of 0 means failure, for instance when this interface is already exported at the same
  // path on the shared connection.
  if (!item->object_id_) {
    item->set_shown(false);
    return;
  }
  // The server exports the menu on the same shared session connection.
  item->menu_server_ = dbusmenu_server_new(kMenuPath);
  if (DbusmenuMenuitem* root = dbusmenu_gtk_parse_menu_structure(item->menu_)) {
    dbusmenu_server_set_root(item->menu_server_, root);
    g_object_unref(root);
  }
  // No sender filter is given, as the watcher's unique name is not known yet. The one subscription
  // therefore outlasts watcher restarts, and on_host_registered() compares the sender itself.
  item->host_signal_id_ = g_dbus_connection_signal_subscribe(
      bus, nullptr, kWatcherInterface, "StatusNotifierHostRegistered", kWatcherPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, on_host_registered, item, nullptr);
  if (const char* unique = g_dbus_connection_get_unique_name(bus)) item->service_ = unique;
  char* name = g_strdup_printf("org.kde.StatusNotifierItem-%d-1", static_cast<int>(getpid()));
  // Process 1234 asks for org.kde.StatusNotifierItem-1234-1. Without queueing, a taken name leads
  // to on_name_lost() instead of a wait, so registration goes ahead either way. The item and menu
  // are exported first, so whoever sees the name finds them in place.
  item->own_id_ = g_bus_own_name_on_connection(bus, name, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                               on_name_acquired, on_name_lost, item, nullptr);
  g_free(name);
}

void StatusNotifierItem::on_name_acquired(GDBusConnection*, const gchar* name, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->service_ = name;
  // Watching waits for the name's outcome, so that the registration sends the name just stored.
  item->start_watching();
}

void StatusNotifierItem::on_name_lost(GDBusConnection* bus, const gchar*, gpointer self) {
  // Someone else holds the name (or never let us have it): the unique name serves as well, as
  // the item lives at the usual path.
  auto* item = static_cast<StatusNotifierItem*>(self);
  // GDBus passes a null connection here when the connection has closed.
  if (const char* unique = bus ? g_dbus_connection_get_unique_name(bus) : nullptr) {
    item->service_ = unique;
  }
  item->start_watching();
}

void StatusNotifierItem::start_watching() {
  // Both name callbacks end up here, and a name can be acquired and later lost. A second watch
  // would overwrite the first id, and the destructor could then no longer remove the first watch.
  if (watch_id_) return;
  watch_id_ =
      g_bus_watch_name_on_connection(bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                     on_watcher_appeared, on_watcher_vanished, this, nullptr);
}

void StatusNotifierItem::on_watcher_appeared(GDBusConnection* bus, const gchar*, const gchar* owner,
                                             gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  // This is the owner's unique name, so the calls reach this very process and later signals can be
  // matched to it.
  item->watcher_owner_ = owner;
  g_dbus_connection_call(bus, owner, kWatcherPath, kWatcherInterface, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", item->service_.c_str()), nullptr,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, item->cancellable_,
                         on_registered, item);
}

void StatusNotifierItem::on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  // Cleared because an empty owner is how the reply handlers recognise an answer that comes too
  // late.
  item->watcher_owner_.clear();
  item->set_shown(false);
}

void StatusNotifierItem::on_registered(GObject* source, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  auto* item = reply_target(self, error);
  if (!item) return;
  // Covers an error from the watcher as well as the timeout; the error object is already freed.
  if (!reply) {
    item->set_shown(false);
    return;
  }
  g_variant_unref(reply);
  if (item->watcher_owner_.empty()) return;  // gone while the call was on its way
  // A watcher without a host shows nothing: ask whether one is there.
  g_dbus_connection_call(G_DBUS_CONNECTION(source), item->watcher_owner_.c_str(), kWatcherPath,
                         "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", kWatcherInterface, "IsStatusNotifierHostRegistered"),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs,
                         item->cancellable_, on_host_state, item);
}

void StatusNotifierItem::on_host_state(GObject* source, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  auto* item = reply_target(self, error);
  if (!item) return;
  // A watcher that does not say has taken the item: trust it.
  bool host = true;
  // A failed query and an answer that is not a boolean both keep the default, so only an explicit
  // false hides the item.
  if (reply) {
    GVariant* value = nullptr;
    // Unpacking the variant yields a new reference, hence the two releases below.
    g_variant_get(reply, "(v)", &value);
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) host = g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
  }
  // If the watcher vanished meanwhile, false has already been reported, and a late true must not
  // replace it.
  if (!item->watcher_owner_.empty()) item->set_shown(host);
}

void StatusNotifierItem::on_host_registered(GDBusConnection*, const gchar* sender, const gchar*,
                                            const gchar*, const gchar*, GVariant*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  // Only the watcher we registered with speaks for the hosts.
  if (item->watcher_owner_.empty() || !sender || item->watcher_owner_ != sender) return;
  // A host that turns up after the query answered false is reported here, without a new
  // registration.
  item->set_shown(true);
}

void StatusNotifierItem::set_shown(bool shown) {
  // An empty shown_ equals neither value, so the first report goes out even when it is false. The
  // sequence false, false, true calls the handler twice. The value is stored before the call, so a
  // handler that leads back here meets the new state.
  if (shown_ == shown) return;
  shown_ = shown;
  if (handlers_.on_shown) handlers_.on_shown(shown);
}

void StatusNotifierItem::on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* method, GVariant*,
                                   GDBusMethodInvocation* invocation, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  // Answer first: a handler may run a nested loop (a menu) for as long as it is open.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  std::string name = method;
  // The coordinates sent by the host are not passed on, as the handlers take no arguments.
  if (name == "Activate") {
    run(item->handlers_.activate);
  } else if (name == "SecondaryActivate") {
    run(item->handlers_.secondary_activate);
  } else if (name == "ContextMenu") {
    run(item->handlers_.context_menu);
  }
  // Scroll: nothing to scroll through.
}

GVariant* StatusNotifierItem::pixmap_variant() const {
  if (pixmap_.empty()) return empty_pixmaps();
  // The bytes are copied into the variant, so the reply does not depend on pixmap_ afterwards.
  // Each floating value is absorbed by the one built around it.
  GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap_.data(), pixmap_.size(),
                                              sizeof(std::uint8_t));
  GVariant* entry = g_variant_new("(ii@ay)", pixmap_width_, pixmap_height_, bytes);
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), &entry, 1);
}

GVariant* StatusNotifierItem::on_get_property(GDBusConnection*, const gchar*, const gchar*,
                                              const gchar*, const gchar* property, GError** error,
                                              gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  std::string name = property;
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(item->id_.c_str());
  if (name == "Title") return g_variant_new_string(item->title_.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  // Name and pixmap are never both filled: a host that prefers names still draws the image, and
  // without an image it has a name to look up.
  if (name == "IconName") return g_variant_new_string(item->pixmap_.empty() ? kIconName : "");
  if (name == "IconPixmap") return item->pixmap_variant();
  if (name == "ToolTip") {
    // Of the icon name, pixmaps, title and text, only the title is filled.
    return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(), item->title_.c_str(), "");
  }
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (name == "Menu") return g_variant_new_object_path(kMenuPath);
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return empty_pixmaps();
  if (name == "IconThemePath" || name == "OverlayIconName" || name == "AttentionIconName" ||
      name == "AttentionMovieName") {
    return g_variant_new_string("");
  }
  // GDBus requires the error to be set whenever a getter returns null.
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
  return nullptr;
}

}  // namespace bw::shell::gtk
