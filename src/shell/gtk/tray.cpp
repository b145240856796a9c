#include "shell/gtk/tray.h"

#include <system_error>

namespace bw::shell::gtk {

namespace {

constexpr guint kIndicatorWaitMs = 1000;
constexpr const char* kFallbackIconName = "application-x-executable";

void on_item_activate(GtkMenuItem* item, gpointer data) {
  auto* spec = static_cast<TraySpec*>(data);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "bw-item-id"));
  if (spec->on_menu && id) spec->on_menu(id);
}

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
  menu_ = build_menu();
  indicator_ = app_indicator_new(spec_.id.c_str(), kFallbackIconName,
                                 APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  if (GdkPixbuf* pixbuf = image()) {
    char* dir = g_dir_make_tmp("brindleway-tray-XXXXXX", nullptr);
    if (dir) {
      icon_dir_ = dir;
      g_free(dir);
      auto file = icon_dir_ / "icon.png";
      if (gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, nullptr)) {
        app_indicator_set_icon_full(indicator_, file.c_str(), spec_.tooltip.c_str());
      }
    }
    g_object_unref(pixbuf);
  }
  app_indicator_set_title(indicator_, spec_.tooltip.c_str());
  app_indicator_set_menu(indicator_, GTK_MENU(menu_));
  if (GtkWidget* item = menu_item(spec_.activate_item)) {
    app_indicator_set_secondary_activate_target(indicator_, item);
  }
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
  check_source_ = g_timeout_add(kIndicatorWaitMs, check_indicator_cb, this);
}

Tray::~Tray() {
  if (check_source_) g_source_remove(check_source_);
  if (status_icon_) g_object_unref(status_icon_);
  if (indicator_) g_object_unref(indicator_);
  if (menu_) {
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
  }
  if (!icon_dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(icon_dir_, ignored);
  }
}

GtkWidget* Tray::build_menu() {
  GtkWidget* menu = gtk_menu_new();
  g_object_ref_sink(menu);
  for (const auto& item : spec_.menu) {
    GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
    gtk_widget_set_sensitive(widget, item.enabled);
    g_object_set_data_full(G_OBJECT(widget), "bw-item-id", g_strdup(item.id.c_str()), g_free);
    g_signal_connect(widget, "activate", G_CALLBACK(on_item_activate), &spec_);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  gtk_widget_show_all(menu);
  return menu;
}

GtkWidget* Tray::menu_item(const std::optional<std::string>& id) const {
  if (!id) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu_));
  GtkWidget* found = nullptr;
  for (GList* child = children; child && !found; child = child->next) {
    const char* item_id =
        static_cast<const char*>(g_object_get_data(G_OBJECT(child->data), "bw-item-id"));
    if (item_id && *id == item_id) found = GTK_WIDGET(child->data);
  }
  g_list_free(children);
  return found;
}

GdkPixbuf* Tray::image() const {
  if (!spec_.image || spec_.image->width == 0 || spec_.image->height == 0 ||
      spec_.image->rgba.size() != size_t{spec_.image->width} * spec_.image->height * 4) {
    return nullptr;
  }
  GBytes* bytes = g_bytes_new(spec_.image->rgba.data(), spec_.image->rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(
      bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(spec_.image->width),
      static_cast<int>(spec_.image->height), static_cast<int>(spec_.image->width * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

gboolean Tray::check_indicator_cb(gpointer self) {
  auto* tray = static_cast<Tray*>(self);
  tray->check_source_ = 0;
  gboolean connected = FALSE;
  g_object_get(tray->indicator_, "connected", &connected, nullptr);
  if (connected) return G_SOURCE_REMOVE;
  // Dropping the indicator also drops the status icon that it shows by itself without a host:
  // that one opens the menu on a left click and reports no clicks.
  g_object_unref(tray->indicator_);
  tray->indicator_ = nullptr;
  // The indicator takes its menu down with it: the status icon gets a menu of its own.
  gtk_widget_destroy(tray->menu_);
  g_object_unref(tray->menu_);
  tray->menu_ = tray->build_menu();
  tray->fall_back_to_status_icon();
  return G_SOURCE_REMOVE;
}

void Tray::fall_back_to_status_icon() {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkStatusIcon* icon = nullptr;
  if (GdkPixbuf* pixbuf = image()) {
    icon = gtk_status_icon_new_from_pixbuf(pixbuf);
    g_object_unref(pixbuf);
  } else {
    icon = gtk_status_icon_new_from_icon_name(kFallbackIconName);
  }
  gtk_status_icon_set_tooltip_text(icon, spec_.tooltip.c_str());
  gtk_status_icon_set_visible(icon, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_signal_connect(icon, "button-press-event", G_CALLBACK(on_status_press), this);
  g_signal_connect(icon, "button-release-event", G_CALLBACK(on_status_release), this);
  status_icon_ = G_OBJECT(icon);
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

void Tray::icon_event(guint button, ButtonState state) {
  auto mouse = button_of(button);
  if (!mouse || !spec_.on_icon) return;
  spec_.on_icon(TrayIconEvent{TrayIconEvent::Kind::Click, *mouse, state});
}

}  // namespace bw::shell::gtk
