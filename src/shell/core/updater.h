// The updater plug-in: release manifests from the configured endpoints, minisign-verified
// packages, atomic install of the executable, and process restart.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace bw::shell {

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // Base64 text of a minisign public-key file
  // A certificate bundle to trust instead of the system's (tests use their own authority).
  std::optional<std::filesystem::path> ca_file;
};

// Reads the "updater" entry of the plug-in section.
Result<UpdaterSettings> read_updater_settings(const Json& plugins);

struct UpdateManifest {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::string url;
  std::string signature;  // the minisign signature file's text (or its Base64 form)
};

// The platform entry this build reads from a manifest's `platforms` map.
#ifdef _WIN32
inline constexpr const char* kUpdatePlatform = "windows-x86_64";
#else
inline constexpr const char* kUpdatePlatform = "linux-x86_64";
#endif

// Reads a release manifest; fails when the JSON is not one.
Result<UpdateManifest> parse_manifest(const Json& manifest);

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

class Updater {
 public:
  using WritableCheck = std::function<bool(const std::filesystem::path&)>;
  Updater(UpdaterSettings settings, Version current, std::filesystem::path executable,
          WritableCheck writable = folder_writable);

  // Asks the endpoints in order; nothing when no newer version is offered.
  Result<std::optional<UpdateManifest>> check(std::chrono::milliseconds timeout) const;
  // Downloads the package, verifies it against the public key and replaces the executable. When
  // the executable's folder is not writable (a package-managed install) nothing is downloaded.
  Result<void> download_and_install(
      const UpdateManifest& manifest,
      const std::function<void(const DownloadProgress&)>& progress) const;

 private:
  UpdaterSettings settings_;
  Version current_;
  std::filesystem::path executable_;
  WritableCheck writable_;
};

// The running executable's path (the new file once an update replaced it).
Result<std::filesystem::path> current_executable();

// Replaces the running process with a fresh start of the executable, with the same arguments.
// Returns only on failure.
Result<void> restart_process(const std::vector<std::string>& args);

}  // namespace bw::shell
