// What the updater asks of the system: the HTTPS transfers (only https, the certificate and host
// name verified, no proxy from the environment, no redirects) and the install of a package.
// updater_posix.cpp on Linux, updater_win32.cpp on Windows.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "updater/updater.h"

namespace bw::updater::platform {

struct Reply {
  long status = 0;
  std::string body;
};

// One GET of a release JSON, within `timeout` in all; a body longer than kMaxManifestBytes fails
// while it is read.
Result<Reply> fetch_release(const UpdaterSettings& settings, const std::string& url,
                            std::chrono::milliseconds timeout);

// A new, empty file for the package: beside the executable on Linux, so that the rename over it
// stays on one file system; in the user's temporary folder on Windows.
Result<std::filesystem::path> new_package_file(const std::filesystem::path& executable);

// Streams the package into `file`, reporting Started (with the length when known) and each
// Progress chunk; the caller reports Finished. A reply other than 2xx, or longer than
// `max_bytes`, fails, and so does a transfer that stalls.
Result<void> download_package(const UpdaterSettings& settings, const std::string& url,
                              std::uint64_t max_bytes, const std::filesystem::path& file,
                              const std::function<void(const DownloadProgress&)>& progress);

// Installs the verified package: renames it over the executable (Linux), or starts the
// installer, which waits for this program to end and verifies the package again against
// `signature` (Windows).
Result<Installed> install_package(const UpdaterSettings& settings,
                                  const std::filesystem::path& package,
                                  const std::filesystem::path& executable,
                                  const std::string& signature);

}  // namespace bw::updater::platform
