// The compiled-in application context: identity, windows, security policy, permissions, updater.
#pragma once

#include <memory>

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

// The grants of the shell's own commands to the six windows.
std::shared_ptr<const shell::Permissions> permissions();

// Assembles the whole context around the embedded pages; fails only on a broken constant.
Result<shell::AppContext> build_app_context(std::shared_ptr<const shell::Assets> pages);

}  // namespace bw::config
