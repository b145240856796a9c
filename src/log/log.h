// The log file "brindleway.log": one line per entry, started over past 2 MiB.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace bw::log {

inline constexpr std::uintmax_t kMaxLogBytes = 2'097'152;
inline constexpr const char* kLogFileName = "brindleway.log";
inline constexpr std::size_t kMaxOnceLines = 4096;

class Logger {
 public:
  // Creates the folder with its missing parents; without a folder, or when it cannot be made,
  // the logger writes nothing for the whole run.
  static std::shared_ptr<Logger> create(const std::optional<std::filesystem::path>& folder);

  // Appends one line; every file-system error is ignored.
  void write(std::string_view level, std::string_view message);

  // Appends the line only the first time this level and message are written this way in the
  // run: every page of the program shares the memory, so a fact several pages see is said once.
  // Past kMaxOnceLines remembered lines, further ones are written each time.
  void write_once(std::string_view level, std::string_view message);

  const std::optional<std::filesystem::path>& path() const { return path_; }

 private:
  explicit Logger(std::optional<std::filesystem::path> path) : path_(std::move(path)) {}

  void append(std::string_view level, std::string_view message);

  std::optional<std::filesystem::path> path_;
  std::mutex lock_;
  std::set<std::string, std::less<>> said_once_;
};

// One line of the log, without touching a file: "<seconds> <level padded to 5> <message>\n".
// Control characters in the level or the message are written as \n, \r, \t, \0 or \xNN, so
// that every entry is one line.
std::string format_line(long long seconds, std::string_view level, std::string_view message);

}  // namespace bw::log
