// The updater's page commands ("plugin:updater|check", "plugin:updater|download_and_install") and
// the restart that follows an update ("plugin:process|restart").
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "json/json.h"
#include "shell/core/processes.h"
#include "updater/updater.h"

namespace bw::updater {

using shell::AppHandle;
using shell::current_executable;
using shell::invalid_args;
using shell::Invocation;
using shell::Json;
using shell::optional_json_arg;
using shell::PluginSpec;
using shell::Responder;
using shell::string_arg;
using shell::Window;

namespace {

// A check without a time-out of its own gives up after this long.
constexpr std::chrono::milliseconds kDefaultCheckTimeout{30000};
constexpr const char* kProgressEvent = "updater://progress";
// The answer when the task pool has no thread for the command (the process's limit reached).
constexpr const char* kNoThread = "no thread could be started for the command";

// The updates that checks offered, kept for the download that names one by its version.
struct OfferedUpdates {
  // Guards both fields below. Commands run on pool threads, so each use of by_version or
  // installer_started takes this lock first.
  std::mutex mu;
  // Keyed by the manifest's own version text. A later check that offers the same version
  // overwrites the entry, and nothing here erases one, so a failed download can be asked for again
  // without another check.
  std::map<std::string, UpdateManifest> by_version;
  // Set once the installer waits for this program to end (Windows): the installer starts the new
  // version, so a restart asked for after it starts nothing.
  bool installer_started = false;
};

// Creates the record on first use. It is read back from the app after being registered, so the
// caller works on the one the app holds and not on a private copy.
std::shared_ptr<OfferedUpdates> offered_updates(const AppHandle& app) {
  if (auto offers = app.try_state<OfferedUpdates>()) return offers;
  app.states().manage(std::make_shared<OfferedUpdates>());
  return app.state<OfferedUpdates>();
}

// Built anew for each command from the configuration. A missing log folder is tolerated and leaves
// log_dir as it was, while unreadable settings or an unknown executable path end the command with
// an error.
Result<Updater> make_updater(const AppHandle& app) {
  auto settings = read_updater_settings(app.context().config.plugins);
  if (!settings) return Err{settings.error()};
  if (auto logs = app.app_log_dir()) settings->log_dir = std::move(*logs);
  settings->restart_args = app.args();
  auto exe = current_executable();
  if (!exe) return Err{exe.error()};
  return Updater(std::move(*settings), app.package_info().version, std::move(*exe));
}

// An absent time-out gives the default of 30000 ms, a number is clamped to the allowed range, and
// anything else is an error. So 0.4 is accepted and raised to the minimum, while "soon" or -1 is
// rejected.
Result<std::chrono::milliseconds> read_timeout(Invocation& call) {
  auto value = optional_json_arg(call, "timeout");
  if (!value) return Err{value.error()};
  if (!*value) return kDefaultCheckTimeout;
  const Json& ms = **value;
  // The type is tested first, so a number is only read from a number. NaN is not below 0 and is
  // caught by isfinite.
  if (!ms.is_number() || ms.get<double>() < 0 || !std::isfinite(ms.get<double>())) {
    return Err{invalid_args("timeout", call.command,
                            json::invalid_type(ms, "a non-negative number of milliseconds"))};
  }
  return clamp_check_timeout(ms.get<double>());
}

// An unset publication date goes to the page as null, not as an empty string.
Json offer_json(const AppHandle& app, const UpdateManifest& manifest) {
  return {{"version", manifest.version},
          {"currentVersion", app.package_info().version.to_string()},
          {"notes", manifest.notes},
          {"date", manifest.pub_date.empty() ? Json(nullptr) : Json(manifest.pub_date)}};
}

void updater_check(const AppHandle& app, const Window&, Invocation& call) {
  auto timeout = read_timeout(call);
  if (!timeout) return call.responder.reject(timeout.error());
  // The task takes `call` by move, so this copy is what can still answer the page if no thread
  // starts.
  const Responder responder = call.responder;
  const bool spawned = app.spawn([app, call = std::move(call), timeout = *timeout] {
    auto updater = make_updater(app);
    if (!updater) return call.responder.reject(updater.error());
    auto found = updater->check(timeout);
    if (!found) return call.responder.reject(found.error());
    // No newer version is a success with null, which the page can tell from an error.
    if (!*found) return call.responder.resolve(nullptr);
    auto offers = offered_updates(app);
    {
      // Stored before the answer goes out, so a page that asks for the download at once finds its
      // version here.
      std::lock_guard lock(offers->mu);
      offers->by_version[(*found)->version] = **found;
    }
    call.responder.resolve(offer_json(app, **found));
  });
  if (!spawned) responder.reject(kNoThread);
}

Json progress_json(const DownloadProgress& progress) {
  switch (progress.kind) {
    case DownloadProgress::Kind::Started: {
      // Starts as an empty object, so an unknown length gives "data": {} with no contentLength,
      // not null.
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

// Only the version is taken from the page. The address and signature come from the manifest that a
// check stored, so a version no check has offered is refused.
void updater_download_and_install(const AppHandle& app, const Window&, Invocation& call) {
  auto version = string_arg(call, "version");
  if (!version) return call.responder.reject(version.error());
  std::optional<UpdateManifest> manifest;
  {
    auto offers = offered_updates(app);
    std::lock_guard lock(offers->mu);
    auto it = offers->by_version.find(*version);
    // Copied, so the lock is not held during the download and a later check may replace the entry
    // meanwhile.
    if (it != offers->by_version.end()) manifest = it->second;
  }
  if (!manifest) {
    return call.responder.reject("no update to version " + *version + " was offered by a check");
  }
  const Responder responder = call.responder;
  const bool spawned = app.spawn([app, call = std::move(call), manifest = std::move(*manifest)] {
    auto updater = make_updater(app);
    if (!updater) return call.responder.reject(updater.error());
    // The callback borrows `app` and `call` from this task, so it must not be kept after
    // download_and_install returns.
    auto installed = updater->download_and_install(manifest, [&](const DownloadProgress& p) {
      (void)app.emit(call.window, kProgressEvent, progress_json(p));
    });
    if (!installed) return call.responder.reject(installed.error());
    if (*installed == Installed::InstallerStarted) {
      // Set before the answer is sent: a page that asks for a restart as soon as it hears of
      // success must already find the flag.
      auto offers = offered_updates(app);
      std::lock_guard lock(offers->mu);
      offers->installer_started = true;
    }
    call.responder.resolve(nullptr);
    // The installer waits for this program to end before it replaces it, then starts the new
    // version.
    if (*installed == Installed::InstallerStarted) app.exit(0);
  });
  if (!spawned) responder.reject(kNoThread);
}

// ----- process ---------------------------------------------------------------------------------

void process_restart(const AppHandle& app, const Window&, Invocation& call) {
  const Responder responder = call.responder;
  const bool spawned = app.spawn([app, call = std::move(call)] {
    {
      // The lock lives only in this block, so it is released before the process is replaced or
      // told to exit.
      auto offers = offered_updates(app);
      std::lock_guard lock(offers->mu);
      // The download command asks for the exit itself, so there is nothing left to do but answer.
      if (offers->installer_started) return call.responder.resolve(nullptr);
    }
    // On Linux a successful restart never returns, because execv replaces the process. The page
    // then gets no answer, and the lines below run only on failure or on Windows.
    auto restarted = restart_process(app.args());
    if (!restarted) return call.responder.reject(restarted.error());
    // On Windows the helper starts the program again once this one has ended.
    call.responder.resolve(nullptr);
    app.exit(0);
  });
  if (!spawned) responder.reject(kNoThread);
}

}  // namespace

PluginSpec updater_plugin() {
  return {"updater",
          {{"check", updater_check}, {"download_and_install", updater_download_and_install}}};
}

PluginSpec process_plugin() { return {"process", {{"restart", process_restart}}}; }

}  // namespace bw::updater
