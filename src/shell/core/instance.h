// The application's single instance for this user, kept the system's way: a lock file and a Unix
// socket on Linux (single_instance_posix.h), a named mutex and a named pipe on Windows
// (single_instance_win32.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"

namespace bw::shell::single_instance {

struct Launch {
  std::vector<std::string> args;
  std::string cwd;
};

using LaunchHandler = std::function<void(Launch)>;

// The one argument of a later launch that asks the running instance to end, as the program's
// installer does before it replaces the program's files: nothing is shown, the program ends.
inline constexpr const char* kEndRequest = "--bw-end-for-installer";
inline bool is_end_request(const std::vector<std::string>& args) {
  return args.size() == 2 && args[1] == kEndRequest;
}

// What the one instance holds while it runs; releasing it lets the next launch take over.
class Guard {
 public:
  Guard() = default;
  virtual ~Guard() = default;
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
};

struct AppInstance {
  // True when `launch` went to the running instance and this process is to end.
  bool handed_over = false;
  // Held while this process is the one instance; null when it handed over, or when the system
  // gave no safe place for the instance and the app runs unguarded.
  std::unique_ptr<Guard> guard;
};

// Becomes the one instance of the application `identifier`, calling `on_launch` (on a thread of
// the instance's own) for every later launch; or hands `launch` over to the running one.
Result<AppInstance> claim_app(const std::string& identifier, const Launch& launch,
                              LaunchHandler on_launch);

}  // namespace bw::shell::single_instance
