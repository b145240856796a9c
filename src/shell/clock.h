// The monotonic clock and sleep that every long-lived loop runs on, behind an interface so that
// tests move time.
#pragma once

#include <chrono>

namespace bw::shell {

class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;
};

// The real clock: std::chrono::steady_clock and std::this_thread::sleep_for.
Clock& steady_clock();

}  // namespace bw::shell
