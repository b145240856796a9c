// A clock for loops that run on threads of their own: time moves only when a test moves it, and a
// sleep lasts until the time it sleeps to has come.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "shell/clock.h"

namespace bw::shell::testing {

class ManualClock : public Clock {
 public:
  TimePoint now() const override {
    std::lock_guard lock(mu_);
    return now_;
  }
  void sleep_for(std::chrono::milliseconds duration) override {
    std::unique_lock lock(mu_);
    auto wake = now_ + duration;
    ++sleeping_;
    ++sleeps_;
    cv_.notify_all();
    cv_.wait(lock, [&] { return now_ >= wake; });
    --sleeping_;
  }
  void advance(std::chrono::milliseconds duration) {
    std::lock_guard lock(mu_);
    now_ += duration;
    cv_.notify_all();
  }
  // Waits until `count` loops sleep at once; false when they did not within `timeout`.
  bool wait_sleeping(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, timeout, [&] { return sleeping_ >= count; });
  }
  // One round of a loop that sleeps `duration` between rounds: waits until the loop sleeps,
  // moves time on by `duration`, and waits until the loop has run its round and sleeps again.
  // False when the loop did not come to sleep within `timeout`.
  bool step(std::chrono::milliseconds duration,
            std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(mu_);
    if (!cv_.wait_for(lock, timeout, [&] { return sleeping_ > 0; })) return false;
    long begun = sleeps_;
    now_ += duration;
    cv_.notify_all();
    return cv_.wait_for(lock, timeout, [&] { return sleeps_ > begun && sleeping_ > 0; });
  }

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  TimePoint now_{std::chrono::seconds(1000)};
  int sleeping_ = 0;
  long sleeps_ = 0;
};

// A manual clock for loops that are never joined, such as a whole program's: they sleep on it until
// the test process ends, so it is never destroyed (and stays reachable, for the leak checker).
inline ManualClock& lasting_manual_clock() {
  static std::mutex mu;
  static auto* clocks = new std::deque<ManualClock>;
  std::lock_guard lock(mu);
  return clocks->emplace_back();
}

}  // namespace bw::shell::testing
