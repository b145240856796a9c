// Single instance on Linux: a lock file and a Unix socket beside it in a private runtime folder.
//
// The first launch takes the lock and listens; a later launch finds the lock taken, sends its
// arguments and working directory over the socket, waits for the answer and ends.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/result.h"
#include "shell/core/instance.h"

namespace bw::shell::single_instance {

// The folder of the lock and the socket: $XDG_RUNTIME_DIR/<identifier>, or, when XDG_RUNTIME_DIR
// is unset, "<identifier>-<uid>" in the temporary folder. Created with mode 0700; refused unless
// it is a real folder (not a link) owned by this user and closed to everyone else.
Result<std::filesystem::path> runtime_folder(const std::string& identifier);

class Primary;

struct Claim {
  // Set when this process is the one instance; null when the launch went to the running one.
  std::unique_ptr<Primary> primary;
};

// Takes the lock in `folder` and listens, calling `on_launch` (on the accept thread) for every
// later launch of the same user; or, when another process holds the lock, hands `launch` over to
// it, retrying for `wait_for_primary` while that process does not listen yet. A stale socket left
// by a crash is removed.
Result<Claim> claim(const std::filesystem::path& folder, const Launch& launch,
                    LaunchHandler on_launch,
                    std::chrono::milliseconds wait_for_primary = std::chrono::seconds(2));

// The running instance: holds the lock and accepts launches on a thread of its own.
class Primary : public Guard {
 public:
  ~Primary() override;  // stops accepting, removes the socket and releases the lock
 private:
  friend Result<Claim> claim(const std::filesystem::path&, const Launch&, LaunchHandler,
                             std::chrono::milliseconds);
  Primary(int lock_fd, int listen_fd, std::filesystem::path socket_path, LaunchHandler on_launch);
  void accept_loop();

  int lock_fd_;
  int listen_fd_;
  std::filesystem::path socket_path_;
  LaunchHandler on_launch_;
  std::atomic<bool> stopping_{false};
  std::thread accept_thread_;
};

}  // namespace bw::shell::single_instance
