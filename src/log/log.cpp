#include "log/log.h"

#include <chrono>
#include <system_error>

#include "base/files.h"

namespace bw::log {

std::shared_ptr<Logger> Logger::create(const std::optional<std::filesystem::path>& folder) {
  if (!folder) return std::shared_ptr<Logger>(new Logger(std::nullopt));
  std::error_code ec;
  std::filesystem::create_directories(*folder, ec);
  if (ec || !std::filesystem::is_directory(*folder, ec))
    return std::shared_ptr<Logger>(new Logger(std::nullopt));
  return std::shared_ptr<Logger>(new Logger(*folder / kLogFileName));
}

namespace {

// Control characters written as escapes, so that no text forges a line of its own.
std::string escape_controls(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != 0x7F) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\0') {
      out += "\\0";
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

}  // namespace

std::string format_line(long long seconds, std::string_view level, std::string_view message) {
  const std::string shown_level = escape_controls(level);
  std::string line = std::to_string(seconds < 0 ? 0 : seconds);
  line += ' ';
  line += shown_level;
  if (shown_level.size() < 5) line.append(5 - shown_level.size(), ' ');
  line += ' ';
  line += escape_controls(message);
  line += '\n';
  return line;
}

void Logger::write(std::string_view level, std::string_view message) {
  if (!path_) return;
  std::lock_guard guard(lock_);
  append(level, message);
}

void Logger::write_once(std::string_view level, std::string_view message) {
  if (!path_) return;
  std::lock_guard guard(lock_);
  std::string key = std::string(level) + '\n' + std::string(message);
  if (said_once_.contains(key)) return;
  if (said_once_.size() < kMaxOnceLines) said_once_.insert(std::move(key));
  append(level, message);
}

void Logger::append(std::string_view level, std::string_view message) {
  std::error_code ec;
  auto size = std::filesystem::file_size(*path_, ec);
  if (!ec && size > kMaxLogBytes) std::filesystem::remove(*path_, ec);

  auto now = std::chrono::system_clock::now().time_since_epoch();
  long long seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  std::string line = format_line(seconds, level, message);

  // Anything but a regular file in its place (a directory, a FIFO, a device, a link) means no
  // log line; a line that a full disk cut short is taken back whole.
  base::append_to_regular_file(*path_, line);
}

}  // namespace bw::log
