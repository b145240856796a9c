/*
 * Builds one GTK menu from the tray spec and serves it through two kinds of icon. The notifier
 * item reports clicks through handlers, the status icon through GTK button signals, and both paths
 * end in `icon_event`, which calls the spec's `on_icon`. Menu choices bypass that path and go
 * straight to `on_menu`. The status icon is created the first time the item reports that it is not
 * shown, and after that is only hidden or shown again.
 */
#include "shell/gtk/tray.h"

namespace bw::shell::gtk {

namespace {

constexpr const char* kFallbackIconName = "application-x-executable";

void on_item_activate(GtkMenuItem* item, gpointer data) {
  auto* spec = static_cast<TraySpec*>(data);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "bw-item-id"));
  if (spec->on_menu && id) spec->on_menu(id);
}

// Maps GDK button numbers. Others, such as 8, give nullopt, and `icon_event` drops them.
std::optional<MouseButton> button_of(guint button) {
  switch (button) {
    case 1:
      return MouseButton::Left;
    case 2:
      return MouseButton::Middle;
    case 3:
      return MouseButton::Right;
    default:
      return std::nullopt;
  }
}

}  // namespace

Tray::Tray(TraySpec spec) : spec_(std::move(spec)) {
  // Must come before the item, which is handed this menu.
  menu_ = build_menu();
  StatusNotifierItem::Handlers handlers;
  handlers.activate = [this] { click(1); };
  handlers.secondary_activate = [this] { click(2); };
  handlers.context_menu = [this] {
    popup_menu_at_pointer();
    click(3);
  };
  handlers.on_shown = [this](bool shown) { item_shown(shown); };
  item_ = std::make_unique<StatusNotifierItem>(spec_, menu_, std::move(handlers));
}

Tray::~Tray() {
  // The item goes first: its handlers capture `this` and it was given `menu_`.
  item_.reset();
  if (status_icon_) g_object_unref(status_icon_);
  if (menu_) {
    // Destroying detaches the menu from GTK; the unref then drops the reference taken in
    // `build_menu`.
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
  }
}

GtkWidget* Tray::build_menu() {
  GtkWidget* menu = gtk_menu_new();
  // Turns the floating reference into one this object owns.
  g_object_ref_sink(menu);
  for (const auto& item : spec_.menu) {
    GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
    gtk_widget_set_sensitive(widget, item.enabled);
    // The widget owns this copy of the id and frees it when it goes.
    g_object_set_data_full(G_OBJECT(widget), "bw-item-id", g_strdup(item.id.c_str()), g_free);
    // Passes the address of `spec_`, which stays put because a Tray can't be copied or moved.
    g_signal_connect(widget, "activate", G_CALLBACK(on_item_activate), &spec_);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  gtk_widget_show_all(menu);
  return menu;
}

GdkPixbuf* Tray::image() const {
  // The pixels must fill the image exactly at four bytes each: 16 by 16 needs 1024. Otherwise null
  // makes the caller use the named icon.
  if (!spec_.image || spec_.image->width == 0 || spec_.image->height == 0 ||
      spec_.image->rgba.size() != size_t{spec_.image->width} * spec_.image->height * 4) {
    return nullptr;
  }
  // Copies the pixels, so the pixbuf doesn't depend on `spec_`. The caller owns the returned
  // reference.
  GBytes* bytes = g_bytes_new(spec_.image->rgba.data(), spec_.image->rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(
      bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(spec_.image->width),
      static_cast<int>(spec_.image->height), static_cast<int>(spec_.image->width * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

void Tray::item_shown(bool shown) { show_status_icon(!shown); }

void Tray::show_status_icon(bool visible) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (!status_icon_) {
    // Nothing to hide yet, so no icon is made while the item is shown.
    if (!visible) return;
    GtkStatusIcon* icon = nullptr;
    if (GdkPixbuf* pixbuf = image()) {
      icon = gtk_status_icon_new_from_pixbuf(pixbuf);
      g_object_unref(pixbuf);
    } else {
      icon = gtk_status_icon_new_from_icon_name(kFallbackIconName);
    }
    gtk_status_icon_set_tooltip_text(icon, spec_.tooltip.c_str());
    g_signal_connect(icon, "button-press-event", G_CALLBACK(on_status_press), this);
    g_signal_connect(icon, "button-release-event", G_CALLBACK(on_status_release), this);
    status_icon_ = G_OBJECT(icon);
  }
  gtk_status_icon_set_visible(GTK_STATUS_ICON(status_icon_), visible);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

gboolean Tray::on_status_press(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
  static_cast<Tray*>(self)->icon_event(event->button, ButtonState::Down);
  return TRUE;
}

gboolean Tray::on_status_release(GtkStatusIcon* icon, GdkEventButton* event, gpointer self) {
  auto* tray = static_cast<Tray*>(self);
  bool menu_button = event->button == 3 || (event->button == 1 && tray->spec_.menu_on_left_click);
  if (menu_button) {
    // Placed by the status icon itself: the event's coordinates belong to the icon's embedded
    // window, not to the screen.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_menu_popup(GTK_MENU(tray->menu_), nullptr, nullptr, gtk_status_icon_position_menu, icon,
                   event->button, event->time);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  tray->icon_event(event->button, ButtonState::Up);
  return TRUE;
}

void Tray::popup_menu_at_pointer() {
  // Asked for over the bus, so there is no click event to anchor the menu to: it opens under
  // the pointer, where the host was clicked.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_menu_popup(GTK_MENU(menu_), nullptr, nullptr, nullptr, nullptr, 0, GDK_CURRENT_TIME);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

// A bus activation is a single call, so press and release are reported together.
void Tray::click(guint button) {
  icon_event(button, ButtonState::Down);
  icon_event(button, ButtonState::Up);
}

void Tray::icon_event(guint button, ButtonState state) {
  auto mouse = button_of(button);
  if (!mouse || !spec_.on_icon) return;
  spec_.on_icon(TrayIconEvent{TrayIconEvent::Kind::Click, *mouse, state});
}

}  // namespace bw::shell::gtk
