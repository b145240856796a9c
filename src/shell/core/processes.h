// The list of running processes with their names and executable paths (from /proc on Linux).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bw::shell {

struct ProcessInfo {
  // The basename of the executable path (not the kernel's 15-character `comm`); for a process
  // whose executable cannot be read, the name from its command line.
  std::string name;
  std::optional<std::filesystem::path> exe;
};

using ProcessLister = std::function<std::vector<ProcessInfo>()>;

// A fresh snapshot of the running processes.
std::vector<ProcessInfo> list_processes();

}  // namespace bw::shell
