#include "shell/gtk/loop_calls.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace bw::shell::gtk {
namespace {

// Iterates the default main context until `done` holds.
template <typename F>
void iterate_until(F done) {
  while (!done()) g_main_context_iteration(nullptr, TRUE);
}

TEST(LoopCalls, RunOnTheLoopInOrderOnceOpenThenFailAfterClose) {
  LoopCalls calls;
  std::vector<int> ran;
  std::vector<std::thread::id> threads;
  std::thread poster([&] {
    for (int i = 0; i < 3; ++i) {
      calls.post([&, i](bool on_loop) {
        if (on_loop) ran.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
    }
  });
  poster.join();
  // Queued before the loop runs calls: nothing has run yet, not even on the posting thread.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_TRUE(ran.empty());

  calls.open();
  iterate_until([&] { return ran.size() == 3; });
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());

  std::optional<bool> pending, late;
  calls.post([&](bool on_loop) { pending = on_loop; });
  calls.close();
  calls.post([&](bool on_loop) { late = on_loop; });
  EXPECT_EQ(pending, false);  // a waiter gets its answer instead of hanging
  EXPECT_EQ(late, false);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace
}  // namespace bw::shell::gtk
