// Start-up wiring, the setup hook, the command dispatcher, the tray and the window events.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/clock.h"
#include "shell/core/processes.h"
#include "shell/shell.h"

namespace bw::app {

// The name of the start-at-login entry, which starts the program with "--hidden".
inline constexpr const char* kStartupEntryName = "Thorn Mere";

// The shell preferences the native side acts on; both off until the main page sends its own.
struct Shell {
  std::shared_ptr<std::atomic<bool>> tray_on_close = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> open_on_league = std::make_shared<std::atomic<bool>>(false);
};

// The shell preferences as the main page sends them with `set_shell_prefs`.
struct Prefs {
  bool tray_on_close = false;
  bool open_on_league = false;
  bool operator==(const Prefs&) const = default;
};

// Reads `prefs`: an object with both keys (others ignored) or an array of exactly two booleans.
Result<Prefs> read_prefs(const shell::Json& value);
// Stores both flags, each a plain atomic store.
void set_shell_prefs(const Shell& shell, const Prefs& prefs);

// The body of the process entry.
int app_main(int argc, char** argv);

// Steps 1 to 9 of the start: plug-ins, the first states (the League client, the shell
// preferences, the live data, the static data) and the hooks.
shell::Builder make_builder(std::vector<std::string> args);

// Builds the application context on a thread with an 8 MiB stack and waits for it. The builder is
// a parameter so that tests can make it fail.
using ContextBuilder =
    std::function<Result<shell::AppContext>(std::shared_ptr<const shell::Assets>)>;
Result<shell::AppContext> build_context_on_thread(const ContextBuilder& builder,
                                                  std::shared_ptr<const shell::Assets> pages);

// The whole start: returns the process exit code. Every long-lived loop of the program waits on
// `clock`, which must outlive them: they run until the process ends.
int run(std::vector<std::string> args, std::unique_ptr<shell::Backend> backend,
        const ContextBuilder& context_builder, shell::Clock& clock);

// Hooks handed to the shell.
Result<void> setup(const shell::AppHandle& app);
bool dispatch_command(shell::Invocation& call, const shell::AppHandle& app);

// One command of the dispatcher's table, and the lookup by its whole name: null for any name
// that is not in the table.
using CommandHandler = void (*)(shell::Invocation&, const shell::AppHandle&);
struct CommandEntry {
  std::string_view name;
  CommandHandler handler;
};
CommandHandler find_command(std::span<const CommandEntry> table, std::string_view name);
void handle_window_event(const shell::Window& window, shell::WindowEvent& event);
void on_second_instance(const shell::AppHandle& app, const std::vector<std::string>& args,
                        const std::string& cwd);

// Emits "heartbeat" to `main` every second of `clock`, forever.
void heartbeat_thread(const shell::AppHandle& app, shell::Clock& clock);
// Unminimizes, shows and focuses `main`; each failure ignored, nothing without the window.
void show_main_window(const shell::AppHandle& app);

// Where the main window first opens, in physical pixels: centred on the work area (the whole
// monitor when the system names none), shrunk to fit it but never below `minimum`, and its
// top-left corner kept inside the area, so that the title bar can always be reached.
struct WindowPlace {
  shell::Point position;
  shell::Size size;
  bool operator==(const WindowPlace&) const = default;
};
WindowPlace main_window_place(const shell::Monitor& monitor, shell::Size outer,
                              shell::Size minimum);
// Moves `main` to its first place on the primary monitor (and shrinks it there when it is too
// large); nothing when the monitor or the window's size cannot be read.
void place_main_window(const shell::AppHandle& app);

// Starts a plain thread named `name` that is never joined; stops the program with "failed to
// spawn thread" when it cannot.
void spawn_detached(const char* name, std::function<void()> body);

// The tray icon with its menu ("Open Brindleway", "Quit"), then the League-client watcher on the
// application's clock.
Result<void> build_tray(const Shell& shell, const shell::AppHandle& app);
void on_tray_menu_event(const shell::AppHandle& app, const std::string& item_id);
void on_tray_icon_event(const shell::AppHandle& app, const shell::TrayIconEvent& event);

inline constexpr std::string_view kLeagueClientProcess = "LeagueClientUx.exe";

struct ClientWatchOptions {
  // Only the processes that may be the client are read past their name.
  shell::ProcessLister list_processes = [] {
    return shell::list_processes_of({std::string(kLeagueClientProcess)});
  };
  std::chrono::milliseconds interval = std::chrono::seconds(4);
  shell::Clock* clock = &shell::steady_clock();  // must outlive the watcher
};

// Scans the processes forever; when the League client appears (it was absent in the scan before)
// and `open_on_league` is on at that moment, brings `main` forward. The first scan counts the
// client as already running, so a client that runs at start changes nothing.
void client_watch_thread(const shell::AppHandle& app,
                         const std::shared_ptr<std::atomic<bool>>& open_on_league,
                         const ClientWatchOptions& options = {});

}  // namespace bw::app
