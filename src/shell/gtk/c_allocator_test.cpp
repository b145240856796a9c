#include "shell/gtk/c_allocator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace bw::shell::gtk {
namespace {

int g_trims = 0;
void count_trim() { ++g_trims; }

// Runs the default main context for `ms` milliseconds.
void run_for(unsigned ms) {
  bool done = false;
  g_timeout_add(
      ms,
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &done);
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

// Requests spaced by `gap_ms` (each list: requests, then the trims seen after the loop has run
// past the delay). Quick requests, as the six pages' loads at start-up, make one trim, counted
// from the last of them; requests further apart than the delay make one each.
TEST(TrimWhenQuiet, OneTrimOnceTheRequestsHaveStopped) {
  struct Case {
    const char* what;
    int requests;
    unsigned gap_ms;
    int trims;
  };
  const Case cases[] = {
      {"one request", 1, 0, 1},
      {"six loads at once", 6, 0, 1},
      {"six loads, each within the delay of the last", 6, 30, 1},
      {"three requests, each after the delay", 3, 150, 3},
  };
  constexpr unsigned kDelayMs = 80;
  for (const auto& c : cases) {
    g_trims = 0;
    TrimWhenQuiet trim(kDelayMs, 0, count_trim);
    for (int i = 0; i < c.requests; ++i) {
      if (i > 0) run_for(c.gap_ms);
      trim.request();
    }
    // Not before the delay has passed since the last request.
    if (c.gap_ms < kDelayMs) {
      EXPECT_EQ(g_trims, c.trims - 1) << c.what;
    }
    run_for(kDelayMs * 2);
    EXPECT_EQ(g_trims, c.trims) << c.what;
  }
}

// After the first trim, one each period, until it is gone; a request starts the wait again.
TEST(TrimWhenQuiet, AgainEachPeriodAfterTheFirst) {
  g_trims = 0;
  auto trim = std::make_unique<TrimWhenQuiet>(100, 300, count_trim);
  trim->request();
  run_for(200);
  EXPECT_EQ(g_trims, 1) << "the first, once the delay has passed";
  run_for(300);
  EXPECT_EQ(g_trims, 2) << "one period later";
  trim->request();  // 100 ms into the next period: it waits the delay again, not the period
  run_for(150);
  EXPECT_EQ(g_trims, 3);
  run_for(150);
  EXPECT_EQ(g_trims, 3) << "the next one a whole period after the last";
  trim.reset();
  run_for(400);
  EXPECT_EQ(g_trims, 3) << "none once it is gone";
}

// A pending trim dies with its owner: the timer does not call into freed memory.
TEST(TrimWhenQuiet, NothingRunsAfterItIsGone) {
  g_trims = 0;
  auto trim = std::make_unique<TrimWhenQuiet>(20, 20, count_trim);
  trim->request();
  trim.reset();
  run_for(80);
  EXPECT_EQ(g_trims, 0);
}

// glibc reads the web process's settings from one string and ignores, without a word, a name or
// value it does not know: the dynamic loader lists what it made of the string.
TEST(CAllocator, TheStartingProcessesTakeBothSettings) {
  std::string command = std::string("GLIBC_TUNABLES='") + kCAllocatorTunables +
                        "' /lib64/ld-linux-x86-64.so.2 --list-tunables 2>&1";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr) << "cannot run the dynamic loader: " << command;
  std::string listed;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, out)) listed.append(buffer, n);
  ASSERT_EQ(pclose(out), 0) << "the dynamic loader cannot list its settings (glibc 2.33 or "
                               "later is needed): "
                            << listed;
  char arenas[64];
  char threshold[64];
  std::snprintf(arenas, sizeof arenas, "glibc.malloc.arena_max: 0x%x ", kCAllocatorArenas);
  std::snprintf(threshold, sizeof threshold, "glibc.malloc.mmap_threshold: 0x%x ",
                kCAllocatorMapAboveBytes);
  EXPECT_NE(listed.find(arenas), std::string::npos) << listed;
  EXPECT_NE(listed.find(threshold), std::string::npos) << listed;
}

TEST(CAllocator, ThisProcessTakesTheSameSettings) { EXPECT_TRUE(bound_c_allocator()); }

}  // namespace
}  // namespace bw::shell::gtk
