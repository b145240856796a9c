// What the updater asks of the system: the HTTPS transfers (only https, the certificate and host
// name verified, no proxy from the environment, no redirects) and the replacement of the
// executable. updater_posix.cpp on Linux, updater_win32.cpp on Windows.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "shell/core/updater.h"

namespace bw::shell::updater_platform {

struct Reply {
  long status = 0;
  std::string body;
};

// One GET of a release JSON, within `timeout` in all.
Result<Reply> fetch_release(const UpdaterSettings& settings, const std::string& url,
                            std::chrono::milliseconds timeout);

// The package's bytes, reporting Started (with the length when known) and each Progress chunk;
// the caller reports Finished. A reply other than 2xx fails.
Result<std::string> download_package(const UpdaterSettings& settings, const std::string& url,
                                     const std::function<void(const DownloadProgress&)>& progress);

// Writes the new executable beside the old one and renames it over, so the old file stays whole
// until the new one is complete.
Result<void> replace_file(const std::filesystem::path& target, const std::string& bytes);

}  // namespace bw::shell::updater_platform
