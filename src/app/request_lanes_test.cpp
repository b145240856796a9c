#include "app/request_lanes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace bw::app {
namespace {

using namespace std::chrono_literals;
using Lane = RequestLanes::Lane;

// Jobs that hold their thread until let go, and what became of each.
class Jobs {
 public:
  ~Jobs() { release(); }

  RequestLanes::Job held() {
    const std::size_t n = add();
    return {[this, n] {
              started(n);
              gate_.wait();
              done(n, "ran");
            },
            [this, n](const std::string& text) { done(n, text); }};
  }
  RequestLanes::Job quick() {
    const std::size_t n = add();
    return {[this, n] {
              started(n);
              done(n, "ran");
            },
            [this, n](const std::string& text) { done(n, text); }};
  }
  void release() {
    if (!released_.exchange(true)) open_.set_value();
  }
  // What became of job n, waiting up to `timeout`; "" while it is still open.
  std::string outcome(std::size_t n, std::chrono::milliseconds timeout = 2s) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, timeout, [&] { return !outcomes_[n].empty(); });
    return outcomes_[n];
  }
  bool wait_started(std::size_t count, std::chrono::milliseconds timeout = 2s) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, timeout, [&] { return started_ >= count; });
  }

 private:
  std::size_t add() {
    std::lock_guard lock(mu_);
    outcomes_.emplace_back();
    return outcomes_.size() - 1;
  }
  void started(std::size_t) {
    std::lock_guard lock(mu_);
    ++started_;
    cv_.notify_all();
  }
  void done(std::size_t n, const std::string& text) {
    std::lock_guard lock(mu_);
    outcomes_[n] = text;
    cv_.notify_all();
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> outcomes_;
  std::size_t started_ = 0;
  std::promise<void> open_;
  std::shared_future<void> gate_ = open_.get_future().share();
  std::atomic<bool> released_{false};
};

// Waits until the lanes' threads have all ended (they hold the lanes).
void wait_ended(const RequestLanes& lanes) {
  for (int i = 0; i < 400 && lanes.threads() > 0; ++i) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(lanes.threads(), 0u);
}

const RequestLanes::Limits kShort{.threads = 2, .waiting = 2, .max_wait = 10s, .keep_idle = 50ms};

TEST(RequestLanes, AWriteNeverWaitsBehindReadsAndReadsBeyondTheBoundWaitOrAreRefused) {
  Jobs jobs;
  RequestLanes lanes(kShort, kShort);
  for (int i = 0; i < 5; ++i) lanes.run(Lane::Read, jobs.held());  // jobs 0 to 4
  ASSERT_TRUE(jobs.wait_started(2));
  // Two in flight, two waiting: the fifth is answered at once.
  EXPECT_EQ(jobs.outcome(4),
            "League client request not sent: too many requests are waiting for the League client");
  EXPECT_EQ(lanes.threads(), 2u);
  lanes.run(Lane::Write, jobs.quick());  // job 5
  EXPECT_EQ(jobs.outcome(5), "ran");
  for (std::size_t n : {0, 1, 2, 3}) EXPECT_EQ(jobs.outcome(n, 0ms), "") << n;
  // Once the held reads end, the waiting ones run on the same threads.
  jobs.release();
  for (std::size_t n : {0, 1, 2, 3}) EXPECT_EQ(jobs.outcome(n), "ran") << n;
  EXPECT_LE(lanes.threads(), 3u);
  // Idle threads end.
  wait_ended(lanes);
}

TEST(RequestLanes, AReadThatWaitedTooLongIsRefusedNotSent) {
  Jobs jobs;
  RequestLanes lanes({.threads = 1, .waiting = 4, .max_wait = 50ms, .keep_idle = 50ms}, kShort);
  lanes.run(Lane::Read, jobs.held());   // job 0
  lanes.run(Lane::Read, jobs.quick());  // job 1
  ASSERT_TRUE(jobs.wait_started(1));
  std::this_thread::sleep_for(100ms);
  jobs.release();
  EXPECT_EQ(jobs.outcome(0), "ran");
  EXPECT_EQ(jobs.outcome(1),
            "League client request not sent: it waited too long behind other requests to the "
            "League client");
  wait_ended(lanes);
}

TEST(RequestLanes, ARequestThatCannotGetAThreadIsAnswered) {
  // A thread factory that starts the first `allowed` threads and then fails, as at a process's
  // thread limit.
  std::atomic<int> allowed{0};
  auto start = [&allowed](std::function<void()> body) {
    if (allowed-- <= 0) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    RequestLanes::start_detached(std::move(body));
  };
  Jobs jobs;
  RequestLanes lanes(kShort, kShort, start);
  // No thread at all: each request is refused, reads and writes alike.
  lanes.run(Lane::Read, jobs.quick());   // job 0
  lanes.run(Lane::Write, jobs.quick());  // job 1
  for (std::size_t n : {0, 1}) {
    EXPECT_TRUE(jobs.outcome(n).starts_with(
        "League client request not sent: no thread could be started for it ("))
        << jobs.outcome(n);
  }
  // With one thread of the lane alive, what comes next waits for it.
  allowed = 1;
  lanes.run(Lane::Read, jobs.held());   // job 2
  lanes.run(Lane::Read, jobs.quick());  // job 3
  ASSERT_TRUE(jobs.wait_started(1));
  EXPECT_EQ(jobs.outcome(3, 50ms), "");
  jobs.release();
  EXPECT_EQ(jobs.outcome(2), "ran");
  EXPECT_EQ(jobs.outcome(3), "ran");
  wait_ended(lanes);
}

}  // namespace
}  // namespace bw::app
