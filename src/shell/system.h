// What the shell asks of the system outside any window: the per-user folders and the fatal stop.
#pragma once

#include <filesystem>
#include <string>

#include "base/result.h"

namespace bw::shell {

// Ends the process at once with a message on standard error: the fatal stop of start-up.
[[noreturn]] void fatal(const std::string& message, int code = 101);

// Per-user folders following the XDG base-directory rules.
Result<std::filesystem::path> xdg_data_home();
Result<std::filesystem::path> xdg_config_home();
// The application's log folder: "logs" in its folder (named by `identifier`) of the data home.
Result<std::filesystem::path> app_log_folder(const std::string& identifier);

}  // namespace bw::shell
