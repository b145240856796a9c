// The list of running processes with their names and executable paths (from /proc on Linux), and
// this process's own executable.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace bw::shell {

struct ProcessInfo {
  // The basename of the executable path (not the kernel's 15-character `comm`); for a process
  // whose executable cannot be read, the name from its command line.
  std::string name;
  std::optional<std::filesystem::path> exe;
  // A Windows program under Wine, whose executable is the Wine loader: the basename of its
  // command line's first word ("C:\Riot Games\League of Legends\LeagueClientUx.exe" gives
  // "LeagueClientUx.exe"), and that word's folder mapped into the process's Wine prefix (or, for
  // a program started by its Unix path, that path's folder).
  std::string windows_name;
  std::optional<std::filesystem::path> windows_folder;

  // True when the process runs that program, natively or under Wine.
  bool runs(std::string_view program) const { return name == program || windows_name == program; }
  // The folder of the program it runs, when known: under Wine the mapped one.
  std::optional<std::filesystem::path> folder_of(std::string_view program) const;
};

using ProcessLister = std::function<std::vector<ProcessInfo>()>;

// The running executable's path (the new file once an update replaced it).
Result<std::filesystem::path> current_executable();

// A fresh snapshot of the running processes.
std::vector<ProcessInfo> list_processes();
// The same from another proc folder, for tests.
std::vector<ProcessInfo> list_processes_in(const std::filesystem::path& proc);

// A fresh snapshot of the processes that may run one of `programs` (file names such as
// "LeagueClientUx.exe"), each read as `list_processes` reads it; every other process is passed
// over after its name, the one cheap read: on Linux the kernel's name (`comm`, the first 15 bytes
// of the file name it was started by, which Wine sets to the Windows program's), where a process
// is read further only when that name is the start of one of `programs` or a Wine loader's; on
// Windows the snapshot's file name, compared without letter case, before the image path is asked
// for. A desktop runs hundreds of processes and the League client is one of them.
std::vector<ProcessInfo> list_processes_of(const std::vector<std::string>& programs);
// The same from another proc folder, for tests (Linux).
std::vector<ProcessInfo> list_processes_of_in(const std::filesystem::path& proc,
                                              const std::vector<std::string>& programs);

// True for a Windows path that starts with a drive letter: "C:\\..." or "C:/...".
bool has_drive_letter(std::string_view path);

// The last part of a Windows or POSIX path: after the last "\" or "/".
std::string_view windows_basename(std::string_view path);

// A Windows path with a drive letter ("C:\Riot Games\x.exe") inside a Wine prefix: the prefix's
// dosdevices link for that drive, then the rest with "/" for "\". Nothing for other paths.
std::optional<std::filesystem::path> wine_path(std::string_view windows_path,
                                               const std::filesystem::path& prefix);

// The Wine prefix of a process from its environment block (NUL-separated): WINEPREFIX, else
// $HOME/.wine; nothing without either.
std::optional<std::filesystem::path> wine_prefix(std::string_view environ);

}  // namespace bw::shell
