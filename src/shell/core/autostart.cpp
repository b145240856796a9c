// Start at login: an XDG autostart entry that runs this executable with the configured arguments.
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

#include "shell/shell.h"

namespace bw::shell {

namespace {

// Quotes one argument of an Exec line as the desktop-entry rules ask.
std::string quote_exec_arg(const std::string& arg) {
  // The argument goes between double quotes, and the four characters that stay special there get a
  // backslash: a"b becomes "a\"b".
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  // A literal percent sign is written twice in an Exec line.
  std::string escaped;
  // Doubling runs as a second pass over the quoted text. Quoting adds no percent signs, so only
  // those from the argument are doubled: 50% ends up as "50%%".
  for (char c : out) {
    escaped += c;
    if (c == '%') escaped += '%';
  }
  return escaped;
}

// The link resolves to the full path of the running binary, so the entry depends on neither PATH
// nor the working directory.
Result<std::string> current_executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return Err{"cannot find the running executable: " + ec.message()};
  return path.string();
}

}  // namespace

Autostart::Autostart(std::string name, std::vector<std::string> args)
    : name_(std::move(name)), args_(std::move(args)) {}

// The other methods all take the path from here, so they agree on one file: a name_ of "demo"
// gives autostart/demo.desktop under the config directory.
Result<std::filesystem::path> Autostart::entry_path() const {
  auto config = xdg_config_home();
  if (!config) return Err{config.error()};
  return *config / "autostart" / (name_ + ".desktop");
}

Result<bool> Autostart::is_enabled() const {
  auto path = entry_path();
  if (!path) return Err{path.error()};
  std::error_code ec;
  // The file's presence alone decides. With ec passed, a failed lookup gives false instead of
  // throwing.
  return std::filesystem::is_regular_file(*path, ec);
}

Result<void> Autostart::enable() const {
  auto path = entry_path();
  if (!path) return Err{path.error()};
  auto exe = current_executable();
  if (!exe) return Err{exe.error()};
  std::error_code ec;
  std::filesystem::create_directories(path->parent_path(), ec);
  if (ec) return Err{"cannot create " + path->parent_path().string() + ": " + ec.message()};

  std::ostringstream entry;
  entry << "[Desktop Entry]\nType=Application\nName=" << name_ << "\nExec=" << quote_exec_arg(*exe);
  for (const auto& arg : args_) entry << ' ' << quote_exec_arg(arg);
  entry << "\nX-GNOME-Autostart-enabled=true\nTerminal=false\n";

  // The text goes to a sibling file first. Being in the same directory, it can be renamed over the
  // entry in one step, so a login never reads a half-written entry.
  auto tmp = *path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << entry.str();
    // Buffered text reaches the file here, so a failed write shows in the check below.
    out.flush();
    if (!out) return Err{"cannot write " + tmp.string()};
  }
  std::filesystem::rename(tmp, *path, ec);
  if (ec) return Err{"cannot write " + path->string() + ": " + ec.message()};
  return {};
}

Result<void> Autostart::disable() const {
  auto path = entry_path();
  if (!path) return Err{path.error()};
  std::error_code ec;
  // Removing a file that is not there sets no error, so disabling twice succeeds.
  std::filesystem::remove(*path, ec);
  if (ec) return Err{"cannot remove " + path->string() + ": " + ec.message()};
  return {};
}

}  // namespace bw::shell
