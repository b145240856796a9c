// The loop, the windows and the window operations of the GTK backend.
#include "shell/gtk/backend.h"

#include <gdk/gdkx.h>

#include <algorithm>

#include "shell/core/loop_answer.h"
#include "shell/gtk/c_allocator.h"
#include "shell/gtk/js_allocator.h"

namespace bw::shell::gtk {

namespace {

// The input state before the display is open: every key up, nothing in front.
class NoInput : public InputState {
 public:
  bool key_down(Key) const override { return false; }
  std::optional<std::string> foreground_title() const override { return std::nullopt; }
  std::optional<Point> cursor() const override { return std::nullopt; }
};

int logical(std::uint32_t physical, int scale) {
  return std::max(1, static_cast<int>(physical / static_cast<std::uint32_t>(scale)));
}

}  // namespace

// Made before the program starts any thread of its own, so that those threads share the arenas
// that the allocator's settings allow.
GtkBackend::GtkBackend(AssetServer serve) : serve_(std::move(serve)) { (void)bound_c_allocator(); }

GtkBackend::~GtkBackend() {
  tray_.reset();
  if (web_settings_) g_object_unref(web_settings_);
  if (web_context_) g_object_unref(web_context_);
  if (loop_) g_main_loop_unref(loop_);
}

// ----- loop -----------------------------------------------------------------------------------

Result<void> GtkBackend::run_impl(const AppContext& context) {
  context_ = &context;
  gdk_set_allowed_backends("x11");
  // The pages are painted on the CPU and only composited with GL (see create_web_context):
  // painting on the GPU, or on a software GL, more than doubles the web process's memory, and the
  // GPU belongs to the game. The web process reads it when it starts; a value the user set stays.
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  // The web and network processes' C allocator, read as each starts (see c_allocator.h); this
  // process's own was set as the backend was made. A value the user set stays.
  g_setenv("GLIBC_TUNABLES", kCAllocatorTunables, FALSE);
  // JavaScriptCore marks with one helper thread per core by default, so every collection of
  // the pages' small heap (a few MB between polls) wakes them all: in a game with the overlays
  // hidden that was about 90 wake-ups a second. The collector thread marks alone. Read by the
  // engine when it starts, here and in the web process; a value the user set stays.
  g_setenv("JSC_numberOfGCMarkers", "1", FALSE);
  // The pages' JavaScript runs at JavaScriptCore's baseline JIT: its optimising tiers (DFG and
  // FTL) keep compiled code and profiles of their own, about 38 MB of the tree in a game, for the
  // little time the pages spend in JavaScript; at the baseline JIT one full build advice still
  // takes under half a millisecond. A value the user set stays.
  g_setenv("JSC_useDFGJIT", "0", FALSE);
  // JavaScriptCore also collects on timers that follow how much was allocated since the last
  // collection: on the pages' small heap (5 to 8 MB) that was a collection about every 5 s, in
  // a game with nothing shown. A tenth of the engine's default CPU share per MB lets the timers
  // wait ten times as long; the collections that allocation itself triggers, which bound the
  // heap, are left as they are. Read when the engine starts; a value the user set stays.
  g_setenv("JSC_percentCPUPerMBForFullTimer", "0.00003125", FALSE);
  g_setenv("JSC_percentCPUPerMBForEdenTimer", "0.00025", FALSE);
  // Where the environment asks for no accessibility bridge (NO_AT_BRIDGE=1, which GTK follows),
  // WebKit is kept off the accessibility bus too: otherwise, as it starts a web process, it asks
  // the session bus where that bus is, which starts the bus (and, once a web process connects,
  // its registry), and connects each web process to it. WebKit asks only when no address is set,
  // so it is given one that connects nowhere, and the web processes none. Addresses the user
  // set stay.
  if (const char* no_bridge = g_getenv("NO_AT_BRIDGE"); no_bridge && g_str_equal(no_bridge, "1")) {
    g_setenv("AT_SPI_BUS_ADDRESS", "unix:path=/dev/null", FALSE);
    g_setenv("WEBKIT_A11Y_BUS_ADDRESS", "", FALSE);
  }
  // This process's own JavaScriptCore (the bridge's values), paced as the web process's is by
  // the web extension.
  (void)pace_js_allocator();
  if (!gtk_init_check(nullptr, nullptr)) return Err{"cannot open the X display"};
  input_ = std::make_unique<X11Input>();
  loop_thread_ = std::this_thread::get_id();
  loop_ = g_main_loop_new(nullptr, FALSE);
  g_idle_add_full(G_PRIORITY_HIGH, start_cb, this, nullptr);
  g_main_loop_run(loop_);
  calls_.close();
  tray_.reset();
  for (auto& win : gtk_windows()) {
    g_signal_handlers_disconnect_by_data(win->window, win.get());
    gtk_widget_destroy(GTK_WIDGET(win->window));
    win->window = nullptr;
    win->view = nullptr;
    remove_window(win->config.label);
  }
  if (start_error_) return Err{*start_error_};
  return {};
}

gboolean GtkBackend::start_cb(gpointer self) {
  static_cast<GtkBackend*>(self)->start();
  return G_SOURCE_REMOVE;
}

// Once the loop runs: the web context, the windows (hidden), then the setup hook.
void GtkBackend::start() {
  create_web_context();
  WebKitWebView* first = nullptr;
  for (const auto& config : context_->config.windows) {
    Win& win = create_window(config, first);
    if (!first) first = win.view;
  }
  calls_.open();
  auto started = ready();
  if (!started) {
    start_error_ = started.error();
    g_main_loop_quit(loop_);
    return;
  }
  if (exit_code()) g_main_loop_quit(loop_);
}

void GtkBackend::quit_impl() {
  // Quitting before the loop runs is lost inside GLib; start() looks at the code then.
  calls_.post([this](bool on_loop) {
    if (on_loop) g_main_loop_quit(loop_);
  });
}

void GtkBackend::post_impl(std::function<void()> fn) {
  calls_.post([fn = std::move(fn)](bool on_loop) {
    if (on_loop) fn();
  });
}

bool GtkBackend::on_loop_thread() const { return std::this_thread::get_id() == loop_thread_; }

std::vector<std::shared_ptr<GtkBackend::Win>> GtkBackend::gtk_windows() const {
  std::vector<std::shared_ptr<Win>> all;
  for (auto& window : windows()) all.push_back(std::static_pointer_cast<Win>(window));
  return all;
}

template <typename T>
Result<T> GtkBackend::call_on_loop(std::function<Result<T>()> fn) const {
  if (on_loop_thread()) return fn();
  return wait_for_loop(calls_, std::move(fn));
}

template <typename T>
Result<T> GtkBackend::Win::query(std::function<Result<T>(Win&)> op) const {
  auto self = std::const_pointer_cast<Win>(shared_from_this());
  return backend->call_on_loop<T>([self, op = std::move(op)]() -> Result<T> {
    return self->window ? op(*self) : Result<T>(window_not_found(self->config.label));
  });
}

Result<void> GtkBackend::Win::act(std::function<void(Win&)> op) {
  auto run_op = [self = shared_from_this(), op = std::move(op)] {
    if (self->window) op(*self);
  };
  if (backend->on_loop_thread()) {
    run_op();
  } else {
    backend->calls_.post([run_op](bool on_loop) {
      if (on_loop) run_op();
    });
  }
  return {};
}

const InputState& GtkBackend::input_impl() const {
  static const NoInput none;
  return input_ ? static_cast<const InputState&>(*input_) : none;
}

// ----- windows --------------------------------------------------------------------------------

GtkBackend::Win& GtkBackend::create_window(const WindowConfig& config, WebKitWebView* related) {
  auto win = std::make_shared<Win>();
  win->backend = this;
  win->config = config;
  // A window that never takes the focus and stays on top is an overlay over the game. Window
  // managers stack a focused fullscreen window, or an undecorated one that covers the monitor,
  // above every "keep above" window, so an overlay is left to no window manager at all: an
  // override-redirect window, raised over everything at each show.
  bool overlay = !config.focus && config.always_on_top;
  GtkWidget* widget = gtk_window_new(overlay ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
  auto* window = GTK_WINDOW(widget);
  win->window = window;
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_default_size(window, static_cast<int>(config.width),
                              static_cast<int>(config.height));
  set_size_hints(*win, static_cast<int>(config.width), static_cast<int>(config.height));
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, config.skip_taskbar);
  if (!config.focus) {
    gtk_window_set_accept_focus(window, FALSE);
    gtk_window_set_focus_on_map(window, FALSE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
  }
  if (config.transparent) {
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget))) {
      gtk_widget_set_visual(widget, rgba);
    }
    gtk_widget_set_app_paintable(widget, TRUE);
    g_signal_connect(widget, "draw", G_CALLBACK(on_draw), nullptr);
  }
  Win* raw = win.get();
  g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), raw);
  g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), raw);
  g_signal_connect(widget, "map-event", G_CALLBACK(on_map), raw);
  g_signal_connect(widget, "window-state-event", G_CALLBACK(on_state), raw);
  g_signal_connect(widget, "focus-in-event", G_CALLBACK(on_focus), raw);
  g_signal_connect(widget, "focus-out-event", G_CALLBACK(on_focus), raw);

  win->view = create_view(*raw, related);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(win->view));
  // The view's own natural size (200 x 200) would otherwise be the least size of the window.
  gtk_widget_set_size_request(GTK_WIDGET(win->view), 1, 1);
  gtk_widget_show(GTK_WIDGET(win->view));
  // Realized now, so that the window exists (hidden) with its title from the start.
  gtk_widget_realize(widget);
  add_window(config.label, win);
  return *raw;
}

// A window that the user may not resize is pinned to its size by equal least and greatest sizes
// (GTK's own non-resizable windows cannot be made smaller than their first size).
void GtkBackend::set_size_hints(Win& win, int width, int height) {
  GdkGeometry geometry{};
  if (!win.config.resizable) {
    geometry.min_width = geometry.max_width = width;
    geometry.min_height = geometry.max_height = height;
    gtk_window_set_geometry_hints(win.window, nullptr, &geometry,
                                  GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  } else if (win.config.min_width || win.config.min_height) {
    geometry.min_width = static_cast<int>(win.config.min_width.value_or(0));
    geometry.min_height = static_cast<int>(win.config.min_height.value_or(0));
    gtk_window_set_geometry_hints(win.window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
}

gboolean GtkBackend::on_draw(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_save(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  return FALSE;
}

gboolean GtkBackend::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* win = static_cast<Win*>(data);
  WindowEvent event{WindowEvent::Kind::CloseRequested};
  win->backend->window_event(win->config.label, event);
  return event.prevent_close;  // TRUE keeps the window
}

void GtkBackend::on_destroy(GtkWidget*, gpointer data) {
  auto* win = static_cast<Win*>(data);
  win->backend->window_closed(*win);
}

void GtkBackend::window_closed(Win& win) {
  auto keep = win.shared_from_this();  // until the listeners have heard of it
  std::string label = win.config.label;
  g_signal_handlers_disconnect_by_data(win.view, &win);
  win.window = nullptr;
  win.view = nullptr;
  remove_window(label);
  WindowEvent event{WindowEvent::Kind::Destroyed};
  window_event(label, event);
}

gboolean GtkBackend::on_map(GtkWidget*, GdkEvent*, gpointer data) {
  // The window manager frames the window anew on every map, with a full input shape.
  apply_input_shape(*static_cast<Win*>(data));
  return FALSE;
}

gboolean GtkBackend::on_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  static_cast<Win*>(data)->minimized = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  return FALSE;
}

gboolean GtkBackend::on_focus(GtkWidget*, GdkEventFocus* event, gpointer data) {
  auto* win = static_cast<Win*>(data);
  WindowEvent focus{event->in ? WindowEvent::Kind::Focused : WindowEvent::Kind::Unfocused};
  win->backend->window_event(win->config.label, focus);
  return FALSE;
}

void GtkBackend::apply_input_shape(Win& win) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(win.window));
  if (!gdk_window) return;
  if (win.ignore_cursor) {
    cairo_region_t* empty = cairo_region_create();
    gdk_window_input_shape_combine_region(gdk_window, empty, 0, 0);
    cairo_region_destroy(empty);
  } else {
    gdk_window_input_shape_combine_region(gdk_window, nullptr, 0, 0);
  }
}

int GtkBackend::scale_of(const Win& win) {
  return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(win.window)));
}

Result<void> GtkBackend::Win::show() {
  return act([](Win& w) { gtk_widget_show(GTK_WIDGET(w.window)); });
}

Result<void> GtkBackend::Win::hide() {
  return act([](Win& w) { gtk_widget_hide(GTK_WIDGET(w.window)); });
}

Result<void> GtkBackend::Win::unminimize() {
  return act([](Win& w) { gtk_window_deiconify(w.window); });
}

Result<void> GtkBackend::Win::minimize() {
  return act([](Win& w) { gtk_window_iconify(w.window); });
}

Result<void> GtkBackend::Win::toggle_maximize() {
  return act([](Win& w) {
    if (gtk_window_is_maximized(w.window)) {
      gtk_window_unmaximize(w.window);
    } else {
      gtk_window_maximize(w.window);
    }
  });
}

Result<void> GtkBackend::Win::set_focus() {
  return act([](Win& w) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w.window));
    if (!gdk_window || !gtk_widget_get_visible(GTK_WIDGET(w.window))) return;
    // A real server time, so that the window manager's focus-stealing rules let it through.
    gtk_window_present_with_time(w.window, gdk_x11_get_server_time(gdk_window));
  });
}

Result<void> GtkBackend::Win::close() {
  return act([](Win& w) {
    if (!on_delete(GTK_WIDGET(w.window), nullptr, &w)) gtk_widget_destroy(GTK_WIDGET(w.window));
  });
}

Result<void> GtkBackend::Win::start_dragging() {
  return act([](Win& w) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w.window));
    if (!gdk_window) return;
    // The page asks after its mouse-down, so a quick click can be over by now. A move begun
    // without the button held would follow the pointer until the next click: start it only
    // while the button is still down, as the server reports it now.
    GdkModifierType buttons{};
    gdk_window_get_device_position(gdk_window, pointer, nullptr, nullptr, &buttons);
    if (!(buttons & GDK_BUTTON1_MASK)) return;
    gdk_window_begin_move_drag_for_device(gdk_window, pointer, 1, x, y,
                                          gdk_x11_get_server_time(gdk_window));
  });
}

Result<void> GtkBackend::Win::set_size(Size size) {
  return act([size](Win& w) {
    int scale = scale_of(w);
    int width = logical(size.width, scale), height = logical(size.height, scale);
    set_size_hints(w, width, height);
    gtk_window_resize(w.window, width, height);
  });
}

Result<void> GtkBackend::Win::set_position(Point p) {
  return act([p](Win& w) {
    int scale = scale_of(w);
    gtk_window_move(w.window, p.x / scale, p.y / scale);
  });
}

Result<void> GtkBackend::Win::set_ignore_cursor_events(bool ignore) {
  return act([ignore](Win& w) {
    w.ignore_cursor = ignore;
    apply_input_shape(w);
  });
}

Result<void> GtkBackend::Win::set_no_activate(bool no_activate) {
  return act([no_activate](Win& w) {
    gtk_window_set_accept_focus(w.window, !no_activate);
    gtk_window_set_focus_on_map(w.window, !no_activate);
  });
}

Result<void> GtkBackend::Win::show_no_activate() {
  return act([](Win& w) {
    // Mapped with focus_on_map off, the window manager leaves the focus where it is.
    gboolean focus_on_map = gtk_window_get_focus_on_map(w.window);
    gtk_window_set_focus_on_map(w.window, FALSE);
    gtk_window_set_keep_above(w.window, TRUE);
    gtk_widget_show(GTK_WIDGET(w.window));
    if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w.window))) {
      gdk_window_raise(gdk_window);
    }
    gtk_window_set_focus_on_map(w.window, focus_on_map);
  });
}

Result<Point> GtkBackend::Win::outer_position() const {
  return query<Point>([](Win& w) -> Result<Point> {
    int scale = scale_of(w);
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w.window));
    if (gdk_window && gtk_widget_get_mapped(GTK_WIDGET(w.window))) {
      GdkRectangle frame;
      gdk_window_get_frame_extents(gdk_window, &frame);
      return Point{frame.x * scale, frame.y * scale};
    }
    int x = 0, y = 0;
    gtk_window_get_position(w.window, &x, &y);
    return Point{x * scale, y * scale};
  });
}

Result<Size> GtkBackend::Win::outer_size() const {
  return query<Size>([](Win& w) -> Result<Size> {
    int scale = scale_of(w);
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w.window));
    int width = 0, height = 0;
    if (gdk_window && gtk_widget_get_mapped(GTK_WIDGET(w.window))) {
      GdkRectangle frame;
      gdk_window_get_frame_extents(gdk_window, &frame);
      width = frame.width;
      height = frame.height;
    } else {
      gtk_window_get_size(w.window, &width, &height);
    }
    return Size{static_cast<std::uint32_t>(width * scale),
                static_cast<std::uint32_t>(height * scale)};
  });
}

Result<Size> GtkBackend::Win::inner_size() const {
  return query<Size>([](Win& w) -> Result<Size> {
    int scale = scale_of(w);
    int width = 0, height = 0;
    gtk_window_get_size(w.window, &width, &height);
    return Size{static_cast<std::uint32_t>(width * scale),
                static_cast<std::uint32_t>(height * scale)};
  });
}

Result<bool> GtkBackend::Win::is_visible() const {
  return query<bool>([](Win& w) -> Result<bool> {
    return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w.window)));
  });
}

Result<bool> GtkBackend::Win::is_maximized() const {
  return query<bool>(
      [](Win& w) -> Result<bool> { return static_cast<bool>(gtk_window_is_maximized(w.window)); });
}

Result<bool> GtkBackend::Win::is_minimized() const {
  return query<bool>([](Win& w) -> Result<bool> { return w.minimized; });
}

Result<double> GtkBackend::Win::scale_factor() const {
  return query<double>([](Win& w) -> Result<double> { return scale_of(w); });
}

Monitor GtkBackend::monitor_info(GdkMonitor* monitor) {
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  const char* model = gdk_monitor_get_model(monitor);
  Monitor info;
  info.name = model ? model : "";
  info.position = {area.x * scale, area.y * scale};
  info.size = {static_cast<std::uint32_t>(std::max(0, area.width * scale)),
               static_cast<std::uint32_t>(std::max(0, area.height * scale))};
  info.scale_factor = scale;
  GdkRectangle work;
  gdk_monitor_get_workarea(monitor, &work);
  info.work_position = {work.x * scale, work.y * scale};
  info.work_size = {static_cast<std::uint32_t>(std::max(0, work.width * scale)),
                    static_cast<std::uint32_t>(std::max(0, work.height * scale))};
  return info;
}

Result<std::optional<Monitor>> GtkBackend::Win::current_monitor() const {
  return query<std::optional<Monitor>>([](Win& w) -> Result<std::optional<Monitor>> {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window));
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w.window));
    GdkMonitor* monitor = gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window)
                                     : gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return std::optional<Monitor>();
    return std::optional<Monitor>(monitor_info(monitor));
  });
}

Result<std::optional<Monitor>> GtkBackend::primary_monitor_impl() const {
  return call_on_loop<std::optional<Monitor>>([]() -> Result<std::optional<Monitor>> {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return std::optional<Monitor>();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return std::optional<Monitor>();
    return std::optional<Monitor>(monitor_info(monitor));
  });
}

Result<std::vector<Monitor>> GtkBackend::available_monitors_impl() const {
  return call_on_loop<std::vector<Monitor>>([]() -> Result<std::vector<Monitor>> {
    std::vector<Monitor> monitors;
    GdkDisplay* display = gdk_display_get_default();
    int count = display ? gdk_display_get_n_monitors(display) : 0;
    for (int i = 0; i < count; ++i) {
      monitors.push_back(monitor_info(gdk_display_get_monitor(display, i)));
    }
    return monitors;
  });
}

Result<void> GtkBackend::create_tray_impl(TraySpec spec) {
  auto shared = std::make_shared<TraySpec>(std::move(spec));
  return call_on_loop<void>([this, shared]() -> Result<void> {
    tray_ = std::make_unique<Tray>(std::move(*shared));
    return {};
  });
}

}  // namespace bw::shell::gtk
