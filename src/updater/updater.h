// The updater plug-in: release manifests from the configured endpoints, minisign-verified
// packages, their install (the executable replaced on Linux, the installer package run on
// Windows), and process restart.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/builder.h"
#include "shell/context.h"

namespace bw::updater {

// The most a release JSON may hold: a few hundred bytes in practice.
inline constexpr std::size_t kMaxManifestBytes = 1024 * 1024;
// The most a package may hold when its manifest states no size (and the most it may state).
inline constexpr std::uint64_t kMaxPackageBytes = 256ULL * 1024 * 1024;
// The range a check's time-out is held to, whatever a page asks for.
inline constexpr std::chrono::milliseconds kMinCheckTimeout{1000};
inline constexpr std::chrono::milliseconds kMaxCheckTimeout{300000};

// A page's time-out in milliseconds (finite, not negative) held to the range above.
std::chrono::milliseconds clamp_check_timeout(double milliseconds);

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // Base64 text of a minisign public-key file
  // A certificate bundle to trust instead of the system's (tests use their own authority).
  std::optional<std::filesystem::path> ca_file;
  // The package's ceiling; tests lower it.
  std::uint64_t max_package_bytes = kMaxPackageBytes;
  // Where the installer writes its log on Windows: the program's log folder.
  std::optional<std::filesystem::path> log_dir;
  // The program's arguments (its own name first), for its start after an install on Windows.
  std::vector<std::string> restart_args;
};

// Reads the "updater" entry of the plug-in section.
Result<UpdaterSettings> read_updater_settings(const shell::Json& plugins);

struct UpdateManifest {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::string url;
  std::string signature;              // the minisign signature file's text (or its Base64 form)
  std::optional<std::uint64_t> size;  // the package's length in bytes, when the manifest says
};

// The platform entry this build reads from a manifest's `platforms` map.
#ifdef _WIN32
inline constexpr const char* kUpdatePlatform = "windows-x86_64";
#else
inline constexpr const char* kUpdatePlatform = "linux-x86_64";
#endif

// Reads a release manifest; fails when the JSON is not one.
Result<UpdateManifest> parse_manifest(const shell::Json& manifest);

// Download progress: Started (total size, when known), then Progress chunks, then Finished.
struct DownloadProgress {
  enum class Kind { Started, Progress, Finished };
  Kind kind = Kind::Progress;
  std::optional<std::uint64_t> content_length;  // Started
  std::uint64_t chunk_length = 0;               // Progress
};

// The answer to an installation into a folder this user cannot write, such as a package's.
inline constexpr const char* kPackageManagedInstall =
    "Installed by the system's package manager: update Brindleway with it.";

// Whether this user may create and rename files in `folder`.
bool folder_writable(const std::filesystem::path& folder);

// What an install did. On Linux the executable was replaced and a restart starts the new one; on
// Windows the installer was started, waits for this program to end, and starts the new version.
enum class Installed { Replaced, InstallerStarted };

class Updater {
 public:
  using WritableCheck = std::function<bool(const std::filesystem::path&)>;
  Updater(UpdaterSettings settings, shell::Version current, std::filesystem::path executable,
          WritableCheck writable = folder_writable);

  // Asks the endpoints in order; nothing when no newer version is offered.
  Result<std::optional<UpdateManifest>> check(std::chrono::milliseconds timeout) const;
  // Downloads the package into a file (no longer than the manifest's size, or the ceiling),
  // verifies it against the public key and installs it. When the executable's folder is not
  // writable (a package-managed install) nothing is downloaded.
  Result<Installed> download_and_install(
      const UpdateManifest& manifest,
      const std::function<void(const DownloadProgress&)>& progress) const;

 private:
  UpdaterSettings settings_;
  shell::Version current_;
  std::filesystem::path executable_;
  WritableCheck writable_;
};

// The updater's page commands: "check" asks the endpoints and keeps what they offer, and
// "download_and_install" installs an offered version, its progress sent to the calling window as
// "updater://progress" events.
shell::PluginSpec updater_plugin();
// The restart that follows an update: "restart" starts the program afresh (on Windows through the
// helper below), or nothing once an installer waits to start the new version itself.
shell::PluginSpec process_plugin();

// Starts the executable afresh with the same arguments (`args`, its own name first). On Linux it
// replaces the running process and returns only on failure; on Windows it starts the helper
// below, and the program must then end.
Result<void> restart_process(const std::vector<std::string>& args);

#ifdef _WIN32
// The first argument that starts this executable as the updater's helper: it waits for the
// program to end, runs the installer when it was given a package (logging a failure with the
// installer's exit code), and starts the program again. The program is the process whose handle
// the helper inherited from its parent; a package is taken only from the update staging folder
// and only when it verifies against the program's own key.
inline constexpr const char* kAfterExitFlag = "--bw-after-exit";
// The installer's log, in the program's log folder.
inline constexpr const char* kInstallerLogName = "brindleway-installer.log";
// The helper's exit code when it refused its arguments and did nothing.
inline constexpr int kHelperRefused = 1625;  // ERROR_INSTALL_PACKAGE_REJECTED
// Its exit code when the program did not end within its wait: nothing installed, nothing started.
inline constexpr int kHelperProgramStillRuns = 1460;  // ERROR_TIMEOUT
// What the helper takes from the program it is a copy of, not from its command line.
struct HelperSettings {
  std::string public_key;                        // the configured update key
  std::optional<std::filesystem::path> log_dir;  // the program's log folder
  // How long it waits for the program to end; the program ends within moments of starting it.
  std::chrono::milliseconds program_wait{60000};
};
// When `args` (the executable's name first) start the helper, runs it and returns its exit code.
std::optional<int> run_after_exit_helper(const std::vector<std::string>& args,
                                         const HelperSettings& settings);
#endif

}  // namespace bw::updater
