// The setup hook and the heartbeat.
#include <algorithm>
#include <chrono>
#include <thread>

#include "app/app.h"
#include "base/thread_name.h"
#include "log/log.h"
#include "overlay/overlay.h"
#include "overlay/placement.h"
#include "panel_pos/panel_pos.h"

namespace bw::app {

namespace {

// Drops the error text: a folder that cannot be found becomes nullopt, and the logger and panel
// positions are still created with that.
std::optional<std::filesystem::path> resolved(Result<std::filesystem::path> folder) {
  if (!folder) return std::nullopt;
  return *folder;
}

// Writes the start-at-login entry anew when it is enabled; a failed question changes nothing.
void refresh_autostart(const shell::AppHandle& app, log::Logger& logger) {
  const auto* autostart = app.autostart();
  if (!autostart) return;
  auto enabled = autostart->is_enabled();
  if (!enabled || !*enabled) return;
  // A failed rewrite is logged and nothing more, so it does not stop the start.
  if (auto written = autostart->enable(); !written) {
    logger.write("ERROR", "Updating the Windows startup entry failed: " + written.error());
  }
}

// Only the whole argument "--hidden", in that case, keeps the main window hidden.
bool started_hidden(const std::vector<std::string>& args) {
  // The comparison is exact, so "--Hidden" or "--hidden=1" still shows the window.
  for (const auto& arg : args) {
    if (arg == "--hidden") return true;
  }
  return false;
}

}  // namespace

// The thread keeps `name` as a bare pointer, so pass a string literal or something else that
// outlives the thread. An exception that escapes `body` ends the process, because nothing catches
// it here.
void spawn_detached(const char* name, std::function<void()> body) {
  try {
    std::thread([name, body = std::move(body)] {
      base::name_this_thread(name);
      body();
    }).detach();
  } catch (const std::system_error&) {
    shell::fatal("failed to spawn thread");
  }
}

// The logger comes first because refreshing the startup entry may write to it. The overlay threads
// receive `overlays` directly, so they need not wait for it to be managed. A tray that fails ends
// setup before the heartbeat starts and before main is placed or shown.
Result<void> setup(const shell::AppHandle& app) {
  auto logger = log::Logger::create(resolved(app.app_log_dir()));
  logger->write("INFO", "Brindleway " + app.package_info().version.to_string() + " started");
  refresh_autostart(app, *logger);
  app.states().manage(logger);

  app.states().manage(panel_pos::PanelPos::load(resolved(app.app_data_dir())));

  auto overlays = std::make_shared<overlay::Overlays>();
  overlay::spawn_overlay_visibility_thread(overlays, app);
  overlay::spawn_purchase_watch(overlays, app);
  app.states().manage(overlays);

  if (auto tray = build_tray(*app.state<Shell>(), app); !tray) return tray;

  // The lambda holds its own copy of the handle, because the thread goes on after setup has
  // returned and its reference is gone.
  spawn_detached("bw-heartbeat", [app] { heartbeat_thread(app, app.clock()); });

  // Placing comes before showing, so the window does not appear in one spot and then jump. It also
  // happens on a hidden start, ready for a later show.
  place_main_window(app);
  if (!started_hidden(app.args())) show_main_window(app);
  return {};
}

// Sleeps before it emits, so the first heartbeat comes one second after the start. The loop has no
// end, and a failed emit is ignored so that the next one is still tried.
void heartbeat_thread(const shell::AppHandle& app, shell::Clock& clock) {
  while (true) {
    clock.sleep_for(std::chrono::seconds(1));
    (void)app.emit("main", "heartbeat");
  }
}

// Shrinks the window to the work area, but not below `minimum`, then centres it. With an area of
// 1920x1040 at 0,0, a 1280x800 window keeps its size and lands at 320,120.
WindowPlace main_window_place(const shell::Monitor& monitor, shell::Size outer,
                              shell::Size minimum) {
  // A work area with a zero side counts as unknown. Position and size then both come from the full
  // monitor, so the two are never mixed.
  bool known = monitor.work_size.width > 0 && monitor.work_size.height > 0;
  shell::Point at = known ? monitor.work_position : monitor.position;
  shell::Size area = known ? monitor.work_size : monitor.size;
  // The minimum is applied last and wins over the room: 800 wanted, 560 free and at least 600
  // gives 600.
  auto fit = [](std::uint32_t wanted, std::uint32_t room, std::uint32_t least) {
    return std::max(std::min(wanted, room), least);
  };
  shell::Size size{fit(outer.width, area.width, minimum.width),
                   fit(outer.height, area.height, minimum.height)};
  // A window larger than the area starts at its top-left corner, never above or left of it.
  auto start = [](std::int32_t origin, std::uint32_t room, std::uint32_t length) {
    // Signed 64-bit arithmetic lets this go negative, where unsigned would wrap to a huge offset.
    // A length of 600 in 560 gives -40, which the max below turns into an offset of 0.
    std::int64_t free = std::int64_t{room} - length;
    return overlay::saturate_i32(origin + std::max<std::int64_t>(0, free / 2));
  };
  return {{start(at.x, area.width, size.width), start(at.y, area.height, size.height)}, size};
}

void place_main_window(const shell::AppHandle& app) {
  auto window = app.window("main");
  if (!window) return;
  auto monitor = window->primary_monitor();
  auto outer = window->outer_size();
  // A failed query, no primary monitor or an unknown window size leaves the window where it is.
  if (!monitor || !monitor->has_value() || !outer) return;
  const shell::Monitor& m = **monitor;
  shell::Size minimum;
  for (const auto& config : app.context().config.windows) {
    if (config.label != "main") continue;
    // Scaled to the pixels of the monitor's area, with fractions cut off: a minimum width of 900
    // at a factor of 1.5 becomes 1350. An unset minimum counts as 0 and sets no lower bound.
    minimum = {static_cast<std::uint32_t>(config.min_width.value_or(0) * m.scale_factor),
               static_cast<std::uint32_t>(config.min_height.value_or(0) * m.scale_factor)};
  }
  WindowPlace place = main_window_place(m, *outer, minimum);
  if (place.size != *outer) (void)window->set_size(place.size);
  (void)window->set_position(place.position);
}

// The result of each step is ignored, so a failed unminimize still lets the show and the focus be
// tried.
void show_main_window(const shell::AppHandle& app) {
  auto window = app.window("main");
  if (!window) return;
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

}  // namespace bw::app
