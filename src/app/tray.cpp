// The tray icon and its menu, and the League-client watcher that the tray starts.
#include <algorithm>
#include <thread>

#include "app/app.h"

namespace bw::app {

// The watcher starts only once the tray stands; when create_tray fails, its error is returned and
// no thread is left behind.
Result<void> build_tray(const Shell& shell, const shell::AppHandle& app) {
  shell::TraySpec spec;
  spec.id = "main";
  spec.tooltip = "Brindleway";
  spec.image = app.default_icon();
  spec.menu = {{"open", "Open Brindleway", true, std::nullopt},
               {"quit", "Quit", true, std::nullopt}};
  spec.menu_on_left_click = false;
  // Both handlers hold their own copy of the handle, since they are called long after this
  // function has returned.
  spec.on_menu = [app](const std::string& item_id) { on_tray_menu_event(app, item_id); };
  spec.on_icon = [app](const shell::TrayIconEvent& event) { on_tray_icon_event(app, event); };
  if (auto built = app.create_tray(std::move(spec)); !built) return built;

  ClientWatchOptions options;
  options.clock = &app.clock();
  // The thread gets copies of the handle, the shared flag and the options; the options carry only
  // a pointer to the clock, which must outlive the thread.
  spawn_detached("bw-client-watch", [app, flag = shell.open_on_league, options] {
    client_watch_thread(app, flag, options);
  });
  return {};
}

void on_tray_menu_event(const shell::AppHandle& app, const std::string& item_id) {
  if (item_id == "open") {
    show_main_window(app);
  } else if (item_id == "quit") {
    app.exit(0);
  }
}

void on_tray_icon_event(const shell::AppHandle& app, const shell::TrayIconEvent& event) {
  // Press and release arrive as separate Click events; acting on the release alone shows the
  // window once per click.
  if (event.kind == shell::TrayIconEvent::Kind::Click && event.button == shell::MouseButton::Left &&
      event.state == shell::ButtonState::Up) {
    show_main_window(app);
  }
}

void client_watch_thread(const shell::AppHandle& app,
                         const std::shared_ptr<std::atomic<bool>>& open_on_league,
                         const ClientWatchOptions& options) {
  // Starts as true so that a client already running at the first scan does not count as one that
  // has just appeared.
  bool previous = true;
  while (true) {
    auto processes = options.list_processes();
    bool found = std::any_of(processes.begin(), processes.end(), [](const auto& process) {
      return process.runs(kLeagueClientProcess);
    });
    // The flag is read only when the client has just appeared.
    if (!previous && found && open_on_league->load()) show_main_window(app);
    previous = found;
    options.clock->sleep_for(options.interval);
  }
}

}  // namespace bw::app
