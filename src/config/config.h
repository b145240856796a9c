// The compiled-in application context: identity, windows, security policy, permissions, updater.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace bw::config {

inline constexpr const char* kProductName = "Brindleway";
inline constexpr const char* kVersion = BW_VERSION;  // "1.6.0", from the build's one source

// The six windows, in the order they are created.
std::vector<shell::WindowConfig> windows();

// The content security policy as configured (the shell adds the script hashes when serving).
std::string content_security_policy();

// The plug-in section: the updater's endpoints, public key and install mode.
shell::Json plugin_settings();

shell::PackageInfo package_info();

// The embedded pages compiled into this executable.
std::shared_ptr<const shell::Assets> embedded_pages();

// The window icon compiled in from icons/32x32.png; nothing when the image is unusable.
std::optional<shell::Icon> default_icon();

// One grant record of a shell command: the window labels it holds for (exact patterns, sorted by
// byte value), from the app's own origin only and without a scope.
struct GrantRecord {
  std::vector<std::string> windows;
};

// A shell command that the pages may call: family key and command name as the pages send them
// ("plugin:<family>|<command>").
struct CommandGrant {
  std::string family;
  std::string command;
  std::vector<GrantRecord> records;  // one per time the command was granted
};

// The resolved grants, ordered by family and command name.
std::vector<CommandGrant> grant_table();

// The grants of the shell's own commands to the six windows.
std::shared_ptr<const shell::Permissions> permissions();

// Assembles the whole context around the embedded pages; fails only on a broken constant.
Result<shell::AppContext> build_app_context(std::shared_ptr<const shell::Assets> pages);

}  // namespace bw::config
