// The command dispatcher: the program's nine commands, routed by name.
#include <memory>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/request_lanes.h"
#include "json/json.h"
#include "lcu/lcu.h"
#include "live/live.h"
#include "log/log.h"
#include "overlay/overlay.h"
#include "static_data/static_data.h"
#include "text/text.h"

namespace bw::app {

namespace {

// Answers the call with a failed argument's text; true when it did.
template <typename T>
bool rejected(const Result<T>& argument, const shell::Invocation& call) {
  if (argument) return false;
  call.responder.reject(argument.error());
  return true;
}

// A path's own form as UTF-8 text: its bytes on Linux, its UTF-16 units on Windows. A path that
// is not valid in its form is converted with replacement characters. Only the overload of the
// system's form is used.
[[maybe_unused]] std::string path_text(const std::string& native) {
  return text::utf8_lossy(native);
}
[[maybe_unused]] std::string path_text(const std::wstring& native) {
  return text::utf16_to_utf8(
      std::string_view(reinterpret_cast<const char*>(native.data()), native.size() * 2),
      text::ByteOrder::Little);
}

// The log file's path as JSON text, or null without one.
shell::Json log_path_value(const log::Logger& logger) {
  if (!logger.path()) return nullptr;
  return path_text(logger.path()->native());
}

void log_path(shell::Invocation& call, const shell::AppHandle& app) {
  auto logger = shell::state_arg<log::Logger>(app.states(), "log", call.command);
  if (rejected(logger, call)) return;
  call.responder.resolve(log_path_value(**logger));
}

// `once` of write_log: the line is said the first time only, whichever page says it again.
// Absent or null is false.
Result<bool> once_arg(const shell::Invocation& call) {
  auto value = shell::page_value(call, "once", true);
  if (!value) return Err{shell::invalid_args("once", call.command, value.error())};
  if (!*value || (*value)->is_null()) return false;
  auto flag = json::read_bool(**value);
  if (!flag) return Err{shell::invalid_args("once", call.command, flag.error())};
  return *flag;
}

void write_log(shell::Invocation& call, const shell::AppHandle& app) {
  auto logger = shell::state_arg<log::Logger>(app.states(), "log", call.command);
  if (rejected(logger, call)) return;
  auto level = shell::string_arg(call, "level");
  if (rejected(level, call)) return;
  auto message = shell::string_arg(call, "message");
  if (rejected(message, call)) return;
  auto once = once_arg(call);
  if (rejected(once, call)) return;
  if (*once) {
    (*logger)->write_once(*level, *message);
  } else {
    (*logger)->write(*level, *message);
  }
  call.responder.resolve(nullptr);
}

void set_shell_prefs_command(shell::Invocation& call, const shell::AppHandle& app) {
  auto shell = shell::state_arg<Shell>(app.states(), "shell", call.command);
  if (rejected(shell, call)) return;
  auto prefs = shell::page_arg<Prefs>(call, "prefs", read_prefs);
  if (rejected(prefs, call)) return;
  set_shell_prefs(**shell, *prefs);
  call.responder.resolve(nullptr);
}

void set_overlay_state(shell::Invocation& call, const shell::AppHandle& app) {
  auto overlays = shell::state_arg<overlay::Overlays>(app.states(), "overlays", call.command);
  if (rejected(overlays, call)) return;
  auto config =
      shell::page_arg<overlay::OverlayConfig>(call, "config", overlay::read_overlay_config);
  if (rejected(config, call)) return;
  overlay::set_overlay_state(**overlays, *config);
  call.responder.resolve(nullptr);
}

void drag_overlay(shell::Invocation& call, const shell::AppHandle& app) {
  // A drag thread that cannot start is answered as an error rather than ending the program.
  if (auto started = overlay::drag_overlay(app); !started) {
    call.responder.reject(started.error());
    return;
  }
  call.responder.resolve(nullptr);
}

void reset_overlay_position(shell::Invocation& call, const shell::AppHandle& app) {
  overlay::reset_overlay_position(app);
  call.responder.resolve(nullptr);
}

// The network commands never run on the loop thread: the whole call moves into a task, which
// gathers its arguments and answers when the request has finished.
using TaskBody = void (*)(shell::Invocation, const shell::AppHandle&);

// Whatever goes wrong inside, the call is still answered once.
auto answered_task(TaskBody body, shell::Invocation& call, const shell::AppHandle& app) {
  return [body, call = std::move(call), app]() mutable {
    const shell::Responder responder = call.responder;
    try {
      body(std::move(call), app);
    } catch (const std::exception& e) {
      responder.reject(std::string("the command failed: ") + e.what());
    }
  };
}

// A League client request may wait up to 5 s for a client that does not answer, twice with its
// retry. Reads and writes have lanes of their own, so a write (the ready-check accept) never
// waits behind reads that a hung client holds; each lane has a bounded number of threads.
RequestLanes& request_lanes() {
  // One for the whole process, never destroyed: its threads are never joined.
  static auto* lanes =
      new RequestLanes({.threads = 16, .waiting = 128}, {.threads = 8, .waiting = 64});
  return *lanes;
}

void lcu_request(shell::Invocation& call, const shell::AppHandle& app) {
  auto method = shell::string_arg(call, "method");
  const auto lane =
      method && lcu::only_reads(*method) ? RequestLanes::Lane::Read : RequestLanes::Lane::Write;
  auto shared = std::make_shared<shell::Invocation>(std::move(call));
  // A job is either run or refused, never both: each may use the call.
  RequestLanes::Job job{
      [shared, app] { answered_task(lcu::lcu_request_command, *shared, app)(); },
      [shared, app](const std::string& text) { lcu::refuse_lcu_request(*shared, app, text); }};
  request_lanes().run(lane, std::move(job));
}

// Live data is fetched on the connection's own thread, so it never waits for a worker.
void live_game_data(shell::Invocation& call, const shell::AppHandle& app) {
  live::live_game_data_command(call, app);
}

constexpr CommandEntry kCommands[] = {
    {"log_path", log_path},
    {"write_log", write_log},
    {"lcu_request", lcu_request},
    {"drag_overlay", drag_overlay},
    {"live_game_data", live_game_data},
    {"set_shell_prefs", set_shell_prefs_command},
    {"set_overlay_state", set_overlay_state},
    {"reset_overlay_position", reset_overlay_position},
    {"static_data", static_data::static_data_command},
};

}  // namespace

CommandHandler find_command(std::span<const CommandEntry> table, std::string_view name) {
  for (const auto& entry : table) {
    if (entry.name == name) return entry.handler;
  }
  return nullptr;
}

bool dispatch_command(shell::Invocation& call, const shell::AppHandle& app) {
  CommandHandler handler = find_command(kCommands, call.command);
  if (!handler) return false;
  // Only the app's own pages may reach the native side.
  if (!call.local_origin) {
    call.responder.reject("Command " + call.command + " not allowed by ACL");
    return true;
  }
  handler(call, app);
  return true;
}

}  // namespace bw::app
