#include "shell/core/processes.h"

#include <fstream>
#include <system_error>

namespace bw::shell {

std::vector<ProcessInfo> list_processes() {
  namespace fs = std::filesystem;
  std::vector<ProcessInfo> out;
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const auto pid = it->path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    ProcessInfo info;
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
      std::ifstream cmdline(it->path() / "cmdline", std::ios::binary);
      std::string argv0;
      std::getline(cmdline, argv0, '\0');
      if (argv0.empty()) continue;
      info.name = fs::path(argv0).filename().string();
    }
    out.push_back(std::move(info));
  }
  return out;
}

}  // namespace bw::shell
