// The setup hook and the heartbeat.
#include <chrono>
#include <thread>

#include "app/app.h"
#include "log/log.h"

namespace bw::app {

namespace {

template <typename F>
void spawn_thread(F&& body) {
  try {
    std::thread(std::forward<F>(body)).detach();
  } catch (const std::system_error&) {
    shell::fatal("failed to spawn thread");
  }
}

std::optional<std::filesystem::path> resolved(Result<std::filesystem::path> folder) {
  if (!folder) return std::nullopt;
  return *folder;
}

}  // namespace

Result<void> setup(const shell::AppHandle& app) {
  auto logger = log::Logger::create(resolved(app.app_log_dir()));
  logger->write("INFO", "Brindleway " + app.package_info().version.to_string() + " started");

  if (const auto* autostart = app.autostart()) {
    if (auto enabled = autostart->is_enabled(); enabled && *enabled) {
      if (auto written = autostart->enable(); !written) {
        logger->write("ERROR", "Updating the Windows startup entry failed: " + written.error());
      }
    }
  }
  app.states().manage(logger);

  spawn_thread([app] { heartbeat_thread(app); });

  bool hidden = false;
  for (const auto& arg : app.args()) hidden = hidden || arg == "--hidden";
  if (!hidden) show_main_window(app);
  return {};
}

void heartbeat_thread(shell::AppHandle app) {
  while (true) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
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
