// The real clock.
#include "shell/clock.h"

#include <thread>

namespace bw::shell {

namespace {

class SteadyClock : public Clock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  void sleep_for(std::chrono::milliseconds duration) override {
    std::this_thread::sleep_for(duration);
  }
};

}  // namespace

Clock& steady_clock() {
  // Never destroyed: the loops run until the process ends, past static destruction.
  static SteadyClock* clock = new SteadyClock;
  return *clock;
}

}  // namespace bw::shell
