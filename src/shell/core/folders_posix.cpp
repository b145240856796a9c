// The per-user folders on Linux, by the XDG base-directory rules.
#include <cstdlib>

#include "shell/system.h"

namespace bw::shell {

namespace {
// A variable counts only when it holds an absolute path; an empty or relative one is treated as
// unset. With XDG_CONFIG_HOME=relative/x and HOME=/home/u, the config folder is /home/u/.config.
Result<std::filesystem::path> xdg_home(const char* var, const char* fallback) {
  if (const char* value = std::getenv(var); value && *value == '/')
    return std::filesystem::path(value);
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return Err{std::string("neither ") + var + " nor HOME is set"};
  return std::filesystem::path(home) / fallback;
}
}  // namespace

Result<std::filesystem::path> xdg_data_home() { return xdg_home("XDG_DATA_HOME", ".local/share"); }
Result<std::filesystem::path> xdg_config_home() { return xdg_home("XDG_CONFIG_HOME", ".config"); }

}  // namespace bw::shell
