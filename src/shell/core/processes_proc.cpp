// The running processes on Linux, and this process's executable, read from /proc.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "base/files.h"
#include "shell/core/processes.h"

namespace bw::shell {

namespace {

// /proc files report a size of 0, so they are read up to a cap instead; a command line or an
// environment longer than that is cut, which only the first word or a variable past it loses.
std::string read_proc_file(const std::filesystem::path& path) {
  constexpr std::size_t kMax = 256 * 1024;
  auto text = base::read_regular_file(path, kMax);
  return text.value_or("");
}

// The first NUL-separated word.
std::string_view first_word(std::string_view block) { return block.substr(0, block.find('\0')); }

// The kernel's name of the process `pid` of the proc folder open as `proc`: one read of its
// `comm`, opened relative to that folder; nothing when it cannot be read (the process ended).
std::optional<std::string> kernel_name(int proc, const char* pid) {
  char path[64];
  if (std::snprintf(path, sizeof path, "%s/comm", pid) >= static_cast<int>(sizeof path)) {
    return std::nullopt;
  }
  const int fd = ::openat(proc, path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char buffer[64];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (got <= 0) return std::nullopt;
  std::string name(buffer, static_cast<std::size_t>(got));
  if (name.ends_with('\n')) name.pop_back();
  return name;
}

// The kernel keeps the first 15 bytes of the name a program was started by.
constexpr std::size_t kKernelNameBytes = 15;

// Whether a process of that kernel name may run one of `programs`: natively, or under Wine,
// whose loader runs the program until it names the process after it.
bool may_run(std::string_view name, const std::vector<std::string>& programs) {
  if (name.starts_with("wine")) return true;
  return std::any_of(programs.begin(), programs.end(), [&](const std::string& program) {
    return std::string_view(program).substr(0, kKernelNameBytes) == name;
  });
}

}  // namespace

Result<std::filesystem::path> current_executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return Err{"cannot find the running executable: " + ec.message()};
  auto text = path.string();
  constexpr std::string_view deleted = " (deleted)";
  if (text.size() > deleted.size() && text.ends_with(deleted))
    text.resize(text.size() - deleted.size());
  return std::filesystem::path(text);
}

namespace {

// What `list_processes` reads of one process: nothing when it is gone or unnamed.
std::optional<ProcessInfo> read_process(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  ProcessInfo info;
  const std::string cmdline = read_proc_file(folder / "cmdline");
  const std::string_view argv0 = first_word(cmdline);
  std::error_code link_ec;
  auto exe = fs::read_symlink(folder / "exe", link_ec);
  if (!link_ec) {
    auto text = exe.string();
    // A replaced or deleted executable reads as "<path> (deleted)".
    constexpr std::string_view deleted = " (deleted)";
    if (text.size() > deleted.size() && text.ends_with(deleted)) {
      text.resize(text.size() - deleted.size());
    }
    info.exe = fs::path(text);
    info.name = info.exe->filename().string();
  } else {
    // Someone else's process: fall back to argv[0] from the command line.
    if (argv0.empty()) return std::nullopt;
    info.name = fs::path(std::string(argv0)).filename().string();
  }
  // Wine shows a Windows program's own path as the first word of its command line: the
  // Windows path it was started with, or the Unix one when it was started by that.
  if (has_drive_letter(argv0)) {
    info.windows_name = std::string(windows_basename(argv0));
    const std::string_view windows_folder =
        argv0.substr(0, argv0.size() - info.windows_name.size());
    if (auto prefix = wine_prefix(read_proc_file(folder / "environ"))) {
      info.windows_folder = wine_path(windows_folder, *prefix);
    }
  } else if (info.name.starts_with("wine") && argv0.ends_with(".exe")) {
    const fs::path program(std::string{argv0});
    info.windows_name = program.filename().string();
    std::error_code cwd_ec;
    const fs::path cwd =
        program.is_absolute() ? fs::path("/") : fs::read_symlink(folder / "cwd", cwd_ec);
    if (!cwd_ec) info.windows_folder = (cwd / program).parent_path().lexically_normal();
  }
  return info;
}

}  // namespace

std::vector<ProcessInfo> list_processes_in(const std::filesystem::path& proc) {
  namespace fs = std::filesystem;
  std::vector<ProcessInfo> out;
  std::error_code ec;
  for (fs::directory_iterator it(proc, ec), end; !ec && it != end; it.increment(ec)) {
    const auto pid = it->path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (auto info = read_process(it->path())) out.push_back(std::move(*info));
  }
  return out;
}

std::vector<ProcessInfo> list_processes_of_in(const std::filesystem::path& proc,
                                              const std::vector<std::string>& programs) {
  // A desktop's hundreds of processes are passed over by their names alone: the folder is read
  // once, and each name opened relative to it.
  std::vector<ProcessInfo> out;
  DIR* folder = ::opendir(proc.c_str());
  if (!folder) return out;
  const int fd = ::dirfd(folder);
  while (const dirent* entry = ::readdir(folder)) {
    const char* pid = entry->d_name;
    if (*pid < '0' || *pid > '9' || std::strspn(pid, "0123456789") != std::strlen(pid)) continue;
    auto name = kernel_name(fd, pid);
    if (!name || !may_run(*name, programs)) continue;
    if (auto info = read_process(proc / pid)) out.push_back(std::move(*info));
  }
  ::closedir(folder);
  return out;
}

std::vector<ProcessInfo> list_processes_of(const std::vector<std::string>& programs) {
  return list_processes_of_in("/proc", programs);
}

std::vector<ProcessInfo> list_processes() { return list_processes_in("/proc"); }

}  // namespace bw::shell
