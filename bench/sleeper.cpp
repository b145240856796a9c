// A bare sleeper: wakes every N milliseconds (its argument, 50 by default) and does nothing else,
// for the cost of one wake-up on the machine the benchmark runs on.
#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  const std::chrono::milliseconds pause(argc > 1 ? std::strtol(argv[1], nullptr, 10) : 50);
  for (;;) std::this_thread::sleep_for(pause);
}
