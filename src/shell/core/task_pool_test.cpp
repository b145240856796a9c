#include "shell/core/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace bw::shell {
namespace {

using namespace std::chrono_literals;

// Starts the first `allowed` threads and then refuses, as a process at its thread limit does;
// counts the threads it started that have not ended.
struct LimitedThreads {
  int allowed;
  std::atomic<int> started{0};
  std::atomic<int> running{0};

  TaskPool::StartThread starter() {
    return [this](std::function<void()> body) {
      if (started >= allowed) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      }
      ++started;
      ++running;
      return std::thread([this, body = std::move(body)] {
        body();
        --running;
      });
    };
  }
};

// What `start` gives within a few seconds, on a thread of its own so that a hang fails the test
// rather than stopping it; nullopt when it did not come back.
std::optional<Result<std::unique_ptr<TaskPool>>> start_within(std::size_t threads,
                                                              const TaskPool::StartThread& start) {
  auto promise = std::make_shared<std::promise<Result<std::unique_ptr<TaskPool>>>>();
  auto outcome = promise->get_future();
  std::thread([promise, threads, start] {
    promise->set_value(TaskPool::start(threads, start));
  }).detach();
  if (outcome.wait_for(5s) != std::future_status::ready) return std::nullopt;
  return outcome.get();
}

TEST(TaskPool, AThreadRefusedPartWayEndsThoseStartedAndSaysWhy) {
  for (int allowed : {0, 1, 3}) {
    LimitedThreads limit{allowed};
    auto started = start_within(4, limit.starter());
    ASSERT_TRUE(started.has_value()) << "starting hung with " << allowed << " of 4 threads";
    ASSERT_FALSE(started->ok()) << allowed;
    EXPECT_TRUE(started->error().starts_with("no thread could be started for the task pool ("))
        << started->error();
    EXPECT_EQ(limit.started, allowed);
    EXPECT_EQ(limit.running, 0) << "threads left behind with " << allowed << " of 4 started";
  }
}

TEST(TaskPool, RunsTasksOnAllItsThreadsAndFinishesThemBeforeEnding) {
  LimitedThreads limit{4};
  auto started = TaskPool::start(4, limit.starter());
  ASSERT_TRUE(started.ok()) << started.error();
  auto pool = std::move(*started);
  // Four tasks that each wait for the others: they end only when they run side by side.
  std::mutex mu;
  std::set<std::thread::id> threads;
  std::atomic<int> arrived{0};
  std::atomic<int> done{0};
  for (int i = 0; i < 4; ++i) {
    pool->post([&] {
      {
        std::lock_guard lock(mu);
        threads.insert(std::this_thread::get_id());
      }
      ++arrived;
      for (int wait = 0; arrived < 4 && wait < 500; ++wait) std::this_thread::sleep_for(10ms);
      std::this_thread::sleep_for(50ms);
      ++done;
    });
  }
  pool.reset();
  EXPECT_EQ(done, 4);
  EXPECT_EQ(threads.size(), 4u);
  EXPECT_EQ(limit.running, 0);
}

}  // namespace
}  // namespace bw::shell
