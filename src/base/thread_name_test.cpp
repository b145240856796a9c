#include "base/thread_name.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <thread>

namespace bw::base {
namespace {

std::string name_seen_by(const char* name) {
  std::string seen;
  std::thread([&] {
    name_this_thread(name);
    char buffer[64] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    seen = buffer;
  }).join();
  return seen;
}

TEST(ThreadName, KeepsWhatTheSystemTakes) {
  struct Case {
    const char* name;
    const char* seen;
  };
  // The kernel refuses 16 bytes or more outright, which would leave the thread unnamed.
  for (const Case& c : {Case{"bw-live", "bw-live"}, Case{"fifteen-letters", "fifteen-letters"},
                        Case{"bw-a-name-far-too-long", "bw-a-name-far-t"}, Case{"", ""}}) {
    EXPECT_EQ(name_seen_by(c.name), c.seen) << c.name;
  }
}

}  // namespace
}  // namespace bw::base
