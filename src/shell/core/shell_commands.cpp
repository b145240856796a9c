// The shell's own commands that pages call directly ("plugin:<family>|<command>"): the calling
// window, event subscription, start at login, the updater and process restart.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>

#include "json/json.h"
#include "shell/core/app.h"
#include "shell/core/processes.h"
#include "shell/core/updater.h"

namespace bw::shell {

namespace {

using Handler = void (*)(const AppHandle& app, const Window& window, Invocation& call);

// A check without a time-out of its own gives up after this long.
constexpr std::chrono::milliseconds kDefaultCheckTimeout{30000};
constexpr const char* kProgressEvent = "updater://progress";

// ----- answers ---------------------------------------------------------------------------------

void answer(const Invocation& call, const Result<void>& result) {
  if (result) {
    call.responder.resolve(nullptr);
  } else {
    call.responder.reject(result.error());
  }
}

template <typename T, typename ToJson>
void answer(const Invocation& call, const Result<T>& result, ToJson to_json) {
  if (result) {
    call.responder.resolve(to_json(*result));
  } else {
    call.responder.reject(result.error());
  }
}

Json size_json(const Size& size) { return {{"width", size.width}, {"height", size.height}}; }

Json monitor_json(const std::optional<Monitor>& monitor) {
  if (!monitor) return nullptr;
  return {{"name", monitor->name},
          {"position", {{"x", monitor->position.x}, {"y", monitor->position.y}}},
          {"size", size_json(monitor->size)},
          {"scaleFactor", monitor->scale_factor}};
}

// ----- window ----------------------------------------------------------------------------------

Result<double> read_dimension(const Json& value, const char* field) {
  if (!value.is_object() || !value.contains(field)) {
    return Err{"missing field `" + std::string(field) + "`"};
  }
  const Json& number = value[field];
  if (!number.is_number() || number.get<double>() < 0 || !std::isfinite(number.get<double>())) {
    return Err{json::invalid_type(number, "a non-negative number")};
  }
  return number.get<double>();
}

// {type: "Logical"|"Physical", width, height} as physical pixels.
Result<Size> read_size(const Json& value, double scale) {
  if (!value.is_object()) return Err{json::invalid_type(value, "a size")};
  auto type = value.contains("type") ? json::read_string(value["type"])
                                     : Result<std::string>(Err{"missing field `type`"});
  if (!type) return Err{type.error()};
  if (*type != "Logical" && *type != "Physical") {
    return Err{"unknown variant `" + *type + "`, expected `Logical` or `Physical`"};
  }
  auto width = read_dimension(value, "width");
  if (!width) return Err{width.error()};
  auto height = read_dimension(value, "height");
  if (!height) return Err{height.error()};
  double factor = *type == "Logical" ? scale : 1.0;
  return Size{static_cast<std::uint32_t>(std::lround(*width * factor)),
              static_cast<std::uint32_t>(std::lround(*height * factor))};
}

void window_set_size(const AppHandle&, const Window& window, Invocation& call) {
  auto scale = window.scale_factor();
  if (!scale) return call.responder.reject(scale.error());
  auto size =
      page_arg<Size>(call, "value", [&](const Json& value) { return read_size(value, *scale); });
  if (!size) return call.responder.reject(size.error());
  answer(call, window.set_size(*size));
}

void window_minimize(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.minimize());
}

void window_toggle_maximize(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.toggle_maximize());
}

void window_is_maximized(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.is_maximized(), [](bool v) { return Json(v); });
}

void window_close(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.close());
}

void window_start_dragging(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.start_dragging());
}

void window_scale_factor(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.scale_factor(), [](double v) { return Json(v); });
}

void window_inner_size(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.inner_size(), size_json);
}

void window_outer_size(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.outer_size(), size_json);
}

void window_current_monitor(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.current_monitor(), monitor_json);
}

void window_primary_monitor(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.primary_monitor(), monitor_json);
}

// ----- event -----------------------------------------------------------------------------------

// Every window receives every event, so subscribing only checks the name; the page keeps its
// own handlers.
void event_subscription(const AppHandle&, const Window&, Invocation& call) {
  auto event = string_arg(call, "event");
  if (!event) return call.responder.reject(event.error());
  call.responder.resolve(nullptr);
}

// ----- autostart -------------------------------------------------------------------------------

const Autostart* autostart_of(const AppHandle& app, const Invocation& call) {
  const Autostart* autostart = app.autostart();
  if (!autostart) call.responder.reject("the start-at-login plug-in is not installed");
  return autostart;
}

void autostart_is_enabled(const AppHandle& app, const Window&, Invocation& call) {
  if (const Autostart* autostart = autostart_of(app, call)) {
    answer(call, autostart->is_enabled(), [](bool v) { return Json(v); });
  }
}

void autostart_enable(const AppHandle& app, const Window&, Invocation& call) {
  if (const Autostart* autostart = autostart_of(app, call)) answer(call, autostart->enable());
}

void autostart_disable(const AppHandle& app, const Window&, Invocation& call) {
  if (const Autostart* autostart = autostart_of(app, call)) answer(call, autostart->disable());
}

// ----- updater ---------------------------------------------------------------------------------

// The updates that checks offered, kept for the download that names one by its version.
struct OfferedUpdates {
  std::mutex mu;
  std::map<std::string, UpdateManifest> by_version;
  // Set once the installer waits for this program to end (Windows): the installer starts the new
  // version, so a restart asked for after it starts nothing.
  bool installer_started = false;
};

std::shared_ptr<OfferedUpdates> offered_updates(const AppHandle& app) {
  if (auto offers = app.try_state<OfferedUpdates>()) return offers;
  app.states().manage(std::make_shared<OfferedUpdates>());
  return app.state<OfferedUpdates>();
}

Result<Updater> make_updater(const AppHandle& app) {
  auto settings = read_updater_settings(app.context().config.plugins);
  if (!settings) return Err{settings.error()};
  if (auto logs = app.app_log_dir()) settings->log_dir = std::move(*logs);
  settings->restart_args = app.args();
  auto exe = current_executable();
  if (!exe) return Err{exe.error()};
  return Updater(std::move(*settings), app.package_info().version, std::move(*exe));
}

Result<std::chrono::milliseconds> read_timeout(Invocation& call) {
  auto value = optional_json_arg(call, "timeout");
  if (!value) return Err{value.error()};
  if (!*value) return kDefaultCheckTimeout;
  const Json& ms = **value;
  if (!ms.is_number() || ms.get<double>() < 0 || !std::isfinite(ms.get<double>())) {
    return Err{invalid_args("timeout", call.command,
                            json::invalid_type(ms, "a non-negative number of milliseconds"))};
  }
  return clamp_check_timeout(ms.get<double>());
}

Json offer_json(const AppHandle& app, const UpdateManifest& manifest) {
  return {{"version", manifest.version},
          {"currentVersion", app.package_info().version.to_string()},
          {"notes", manifest.notes},
          {"date", manifest.pub_date.empty() ? Json(nullptr) : Json(manifest.pub_date)}};
}

void updater_check(const AppHandle& app, const Window&, Invocation& call) {
  auto timeout = read_timeout(call);
  if (!timeout) return call.responder.reject(timeout.error());
  app.spawn([app, call = std::move(call), timeout = *timeout] {
    auto updater = make_updater(app);
    if (!updater) return call.responder.reject(updater.error());
    auto found = updater->check(timeout);
    if (!found) return call.responder.reject(found.error());
    if (!*found) return call.responder.resolve(nullptr);
    auto offers = offered_updates(app);
    {
      std::lock_guard lock(offers->mu);
      offers->by_version[(*found)->version] = **found;
    }
    call.responder.resolve(offer_json(app, **found));
  });
}

Json progress_json(const DownloadProgress& progress) {
  switch (progress.kind) {
    case DownloadProgress::Kind::Started: {
      Json data = Json::object();
      if (progress.content_length) data["contentLength"] = *progress.content_length;
      return {{"event", "Started"}, {"data", data}};
    }
    case DownloadProgress::Kind::Progress:
      return {{"event", "Progress"}, {"data", {{"chunkLength", progress.chunk_length}}}};
    case DownloadProgress::Kind::Finished:
      return {{"event", "Finished"}};
  }
  return nullptr;
}

void updater_download_and_install(const AppHandle& app, const Window&, Invocation& call) {
  auto version = string_arg(call, "version");
  if (!version) return call.responder.reject(version.error());
  std::optional<UpdateManifest> manifest;
  {
    auto offers = offered_updates(app);
    std::lock_guard lock(offers->mu);
    auto it = offers->by_version.find(*version);
    if (it != offers->by_version.end()) manifest = it->second;
  }
  if (!manifest) {
    return call.responder.reject("no update to version " + *version + " was offered by a check");
  }
  app.spawn([app, call = std::move(call), manifest = std::move(*manifest)] {
    auto updater = make_updater(app);
    if (!updater) return call.responder.reject(updater.error());
    auto installed = updater->download_and_install(manifest, [&](const DownloadProgress& p) {
      (void)app.emit(call.window, kProgressEvent, progress_json(p));
    });
    if (!installed) return call.responder.reject(installed.error());
    if (*installed == Installed::InstallerStarted) {
      auto offers = offered_updates(app);
      std::lock_guard lock(offers->mu);
      offers->installer_started = true;
    }
    call.responder.resolve(nullptr);
    // The installer waits for this program to end before it replaces it, then starts the new
    // version.
    if (*installed == Installed::InstallerStarted) app.exit(0);
  });
}

// ----- process ---------------------------------------------------------------------------------

void process_restart(const AppHandle& app, const Window&, Invocation& call) {
  app.spawn([app, call = std::move(call)] {
    {
      auto offers = offered_updates(app);
      std::lock_guard lock(offers->mu);
      if (offers->installer_started) return call.responder.resolve(nullptr);
    }
    auto restarted = restart_process(app.args());
    if (!restarted) return call.responder.reject(restarted.error());
    // On Windows the helper starts the program again once this one has ended.
    call.responder.resolve(nullptr);
    app.exit(0);
  });
}

// ----- the table -------------------------------------------------------------------------------

const std::map<std::string, Handler, std::less<>>& handlers() {
  static const std::map<std::string, Handler, std::less<>> table = {
      {"window|set_size", window_set_size},
      {"window|minimize", window_minimize},
      {"window|toggle_maximize", window_toggle_maximize},
      {"window|is_maximized", window_is_maximized},
      {"window|close", window_close},
      {"window|start_dragging", window_start_dragging},
      {"window|scale_factor", window_scale_factor},
      {"window|inner_size", window_inner_size},
      {"window|outer_size", window_outer_size},
      {"window|current_monitor", window_current_monitor},
      {"window|primary_monitor", window_primary_monitor},
      {"event|listen", event_subscription},
      {"event|unlisten", event_subscription},
      {"autostart|is_enabled", autostart_is_enabled},
      {"autostart|enable", autostart_enable},
      {"autostart|disable", autostart_disable},
      {"updater|check", updater_check},
      {"updater|download_and_install", updater_download_and_install},
      {"process|restart", process_restart},
  };
  return table;
}

}  // namespace

void route_shell_command(const AppHandle& app, const Window& window, Invocation& call) {
  std::string_view name(call.command);
  name.remove_prefix(std::string_view("plugin:").size());
  auto bar = name.find('|');
  if (bar == std::string_view::npos) {
    call.responder.reject("Command " + call.command + " not found");
    return;
  }
  auto family = name.substr(0, bar);
  auto command = name.substr(bar + 1);
  const auto& permissions = app.context().permissions;
  if (!permissions || !permissions->allows(family, command, call.window, call.local_origin)) {
    call.responder.reject("Command " + std::string(command) + " not allowed by ACL");
    return;
  }
  auto it = handlers().find(name);
  if (it == handlers().end()) {
    call.responder.reject("Command " + call.command + " is not supported on this platform");
    return;
  }
  it->second(app, window, call);
}

}  // namespace bw::shell
