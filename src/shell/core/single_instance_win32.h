// Single instance on Windows: a named mutex says which process is the one instance, and a named
// pipe beside it takes the arguments of every later launch.
//
// The first launch creates the mutex and the pipe and serves it on a thread of its own; a later
// launch finds the mutex, writes its working directory and arguments into the pipe, waits for
// the answer and ends. Both names are per user and per session, and only the user may open the
// pipe; it refuses clients from other machines.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "base/result.h"
#include "shell/core/instance.h"

namespace bw::shell::win32 {

using single_instance::Launch;
using single_instance::LaunchHandler;

class InstancePrimary;

struct InstanceClaim {
  // Set when this process is the one instance; null when the launch went to the running one.
  std::unique_ptr<InstancePrimary> primary;
};

// The names of the mutex and the pipe for an application identifier, in this user's session.
struct InstanceNames {
  std::wstring mutex;
  std::wstring pipe;
};
Result<InstanceNames> instance_names(const std::string& identifier);

// Becomes the one instance of `identifier` and serves later launches, calling `on_launch` (on the
// pipe's thread) for each; or, when another process is the instance, hands `launch` over to it,
// retrying for `wait_for_primary` while it does not serve its pipe yet.
Result<InstanceClaim> claim_instance(
    const std::string& identifier, const Launch& launch, LaunchHandler on_launch,
    std::chrono::milliseconds wait_for_primary = std::chrono::seconds(2));

// Asks the running instance of `identifier`, when there is one, to end (the end request of
// instance.h) and waits up to `wait` for its process to end: whether none ran, it ended, or it
// still runs after the wait; an error when it could not be asked.
enum class EndOutcome { NoneRan, Ended, StillRuns };
Result<EndOutcome> end_running_instance(const std::string& identifier,
                                        std::chrono::milliseconds wait);

// The running instance: owns the mutex and the pipe, served on a thread of its own.
class InstancePrimary : public single_instance::Guard {
 public:
  ~InstancePrimary() override;  // stops serving, closes the pipe and releases the mutex
 private:
  friend Result<InstanceClaim> claim_instance(const std::string&, const Launch&, LaunchHandler,
                                              std::chrono::milliseconds);
  InstancePrimary(HANDLE mutex, HANDLE pipe, std::wstring pipe_name, LaunchHandler on_launch);
  void serve_loop();

  HANDLE mutex_;
  HANDLE pipe_;
  std::wstring pipe_name_;
  HANDLE stop_;
  LaunchHandler on_launch_;
  std::thread thread_;
};

}  // namespace bw::shell::win32
