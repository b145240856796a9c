// The running processes on Linux, and this process's executable, read from /proc.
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

std::vector<ProcessInfo> list_processes_in(const std::filesystem::path& proc) {
  namespace fs = std::filesystem;
  std::vector<ProcessInfo> out;
  std::error_code ec;
  for (fs::directory_iterator it(proc, ec), end; !ec && it != end; it.increment(ec)) {
    const auto pid = it->path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    ProcessInfo info;
    const std::string cmdline = read_proc_file(it->path() / "cmdline");
    const std::string_view argv0 = first_word(cmdline);
    std::error_code link_ec;
    auto exe = fs::read_symlink(it->path() / "exe", link_ec);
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
      if (argv0.empty()) continue;
      info.name = fs::path(std::string(argv0)).filename().string();
    }
    // Wine shows a Windows program's own path as the first word of its command line: the
    // Windows path it was started with, or the Unix one when it was started by that.
    if (has_drive_letter(argv0)) {
      info.windows_name = std::string(windows_basename(argv0));
      const std::string_view windows_folder =
          argv0.substr(0, argv0.size() - info.windows_name.size());
      if (auto prefix = wine_prefix(read_proc_file(it->path() / "environ"))) {
        info.windows_folder = wine_path(windows_folder, *prefix);
      }
    } else if (info.name.starts_with("wine") && argv0.ends_with(".exe")) {
      const fs::path program(std::string{argv0});
      info.windows_name = program.filename().string();
      std::error_code cwd_ec;
      const fs::path cwd =
          program.is_absolute() ? fs::path("/") : fs::read_symlink(it->path() / "cwd", cwd_ec);
      if (!cwd_ec) info.windows_folder = (cwd / program).parent_path().lexically_normal();
    }
    out.push_back(std::move(info));
  }
  return out;
}

std::vector<ProcessInfo> list_processes() { return list_processes_in("/proc"); }

}  // namespace bw::shell
