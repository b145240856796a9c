// Start at login: an XDG autostart entry that runs this executable with the configured arguments.
#include <unistd.h>

#include <sstream>
#include <system_error>

#include "base/files.h"
#include "shell/core/processes.h"
#include "shell/shell.h"

namespace bw::shell {

namespace {

constexpr std::size_t kMaxEntryBytes = 64 * 1024;

// A desktop entry's value is read in two steps: first its string escapes (\\, \n, \t, \r) are
// undone, then the Exec line's quoting rules apply. So the argument is quoted first and the
// quoted text then escaped as a string value.
std::string value_escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// True when the entry's [Desktop Entry] group has the key with exactly that value.
bool has_entry_value(const std::string& text, std::string_view key, std::string_view value) {
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
      s.remove_suffix(1);
    return s;
  };
  bool in_entry = false;
  std::string_view rest(text);
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string_view line = trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.starts_with('[')) {
      in_entry = line == "[Desktop Entry]";
      continue;
    }
    const auto equals = line.find('=');
    if (!in_entry || equals == std::string_view::npos) continue;
    if (trim(line.substr(0, equals)) == key && trim(line.substr(equals + 1)) == value) return true;
  }
  return false;
}

}  // namespace

std::string Autostart::exec_arg(const std::string& arg) {
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';  // a literal percent sign is written twice
  }
  quoted += '"';
  return value_escaped(quoted);
}

Autostart::Autostart(std::string name, std::vector<std::string> args)
    : name_(std::move(name)), args_(std::move(args)) {}

Result<std::filesystem::path> Autostart::entry_path() const {
  auto config = xdg_config_home();
  if (!config) return Err{config.error()};
  return *config / "autostart" / (name_ + ".desktop");
}

Result<bool> Autostart::is_enabled() const {
  auto path = entry_path();
  if (!path) return Err{path.error()};
  auto text = base::read_regular_file(*path, kMaxEntryBytes);
  if (!text) return false;
  // An entry that the user turned off in the desktop's settings stays off.
  return !has_entry_value(*text, "Hidden", "true") &&
         !has_entry_value(*text, "X-GNOME-Autostart-enabled", "false");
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
  entry << "[Desktop Entry]\nType=Application\nName="
        << value_escaped(display_name_.empty() ? name_ : display_name_);
  if (!icon_.empty()) entry << "\nIcon=" << value_escaped(icon_);
  entry << "\nExec=" << exec_arg(exe->string());
  for (const auto& arg : args_) entry << ' ' << exec_arg(arg);
  entry << "\nX-GNOME-Autostart-enabled=true\nTerminal=false\n";

  if (!base::write_file_atomically(*path, entry.str()))
    return Err{"cannot write " + path->string()};
  return {};
}

Result<void> Autostart::disable() const {
  auto path = entry_path();
  if (!path) return Err{path.error()};
  std::error_code ec;
  std::filesystem::remove(*path, ec);
  if (ec) return Err{"cannot remove " + path->string() + ": " + ec.message()};
  return {};
}

}  // namespace bw::shell
