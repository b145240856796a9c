// The setup hook and the heartbeat.
#include <chrono>
#include <thread>

#include "app/app.h"
#include "log/log.h"
#include "overlay/overlay.h"
#include "panel_pos/panel_pos.h"

namespace bw::app {

namespace {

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
  if (auto written = autostart->enable(); !written) {
    logger.write("ERROR", "Updating the Windows startup entry failed: " + written.error());
  }
}

// Only the whole argument "--hidden", in that case, keeps the main window hidden.
bool started_hidden(const std::vector<std::string>& args) {
  for (const auto& arg : args) {
    if (arg == "--hidden") return true;
  }
  return false;
}

}  // namespace

void spawn_detached(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error&) {
    shell::fatal("failed to spawn thread");
  }
}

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

  spawn_detached([app] { heartbeat_thread(app, app.clock()); });

  if (!started_hidden(app.args())) show_main_window(app);
  return {};
}

void heartbeat_thread(const shell::AppHandle& app, shell::Clock& clock) {
  while (true) {
    clock.sleep_for(std::chrono::seconds(1));
    (void)app.emit("main", "heartbeat");
  }
}

void show_main_window(const shell::AppHandle& app) {
  auto window = app.window("main");
  if (!window) return;
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

}  // namespace bw::app
