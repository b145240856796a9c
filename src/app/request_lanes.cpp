#include "app/request_lanes.h"

#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/thread_name.h"
#include "lcu/lcu.h"

namespace bw::app {

void RequestLanes::start_detached(std::function<void()> body) {
  std::thread(std::move(body)).detach();
}

RequestLanes::RequestLanes(Limits reads, Limits writes, StartThread start)
    : start_(std::move(start)) {
  reads_.limits = reads;
  writes_.limits = writes;
}

std::size_t RequestLanes::threads() const {
  std::lock_guard lock(mu_);
  return reads_.threads + writes_.threads;
}

void RequestLanes::run(Lane lane, Job job) {
  Queue& q = queue(lane);
  std::unique_lock lock(mu_);
  // The lane's threads that are not busy will each take one waiting request.
  const std::size_t free = q.threads - q.busy;
  if (q.waiting.size() >= q.limits.waiting + free) {
    lock.unlock();
    job.refuse(std::string(lcu::kNotSent) + "too many requests are waiting for the League client");
    return;
  }
  q.waiting.push_back({std::move(job), Clock::now()});
  if (q.waiting.size() <= free) {
    q.cv.notify_one();
    return;
  }
  if (q.threads >= q.limits.threads) return;  // it waits for a busy thread of its lane
  ++q.threads;
  try {
    start_([this, &q] {
      base::name_this_thread("bw-lcu-request");
      work(q);
    });
  } catch (const std::system_error& e) {
    --q.threads;
    // With a thread of the lane alive the request waits for it; without one, none may come.
    if (q.threads > 0) return;
    Job left = std::move(q.waiting.back().job);
    q.waiting.pop_back();
    lock.unlock();
    left.refuse(std::string(lcu::kNotSent) + "no thread could be started for it (" + e.what() +
                ")");
  }
}

void RequestLanes::work(Queue& q) {
  std::unique_lock lock(mu_);
  while (true) {
    const bool woken = q.cv.wait_for(lock, q.limits.keep_idle, [&q] { return !q.waiting.empty(); });
    if (!woken) {
      --q.threads;
      return;
    }
    // What waited too long for a thread is answered, not sent: its caller has long given up.
    std::vector<Job> stale;
    const auto now = Clock::now();
    while (!q.waiting.empty() && now - q.waiting.front().since > q.limits.max_wait) {
      stale.push_back(std::move(q.waiting.front().job));
      q.waiting.pop_front();
    }
    Job job;
    if (!q.waiting.empty()) {
      job = std::move(q.waiting.front().job);
      q.waiting.pop_front();
      ++q.busy;
    }
    lock.unlock();
    for (Job& old : stale) {
      old.refuse(std::string(lcu::kNotSent) +
                 "it waited too long behind other requests to the League client");
    }
    stale.clear();
    if (job.run) {
      try {
        job.run();
      } catch (...) {
        // The job answers its own failures; the thread goes on serving the others.
      }
    }
    const bool ran = static_cast<bool>(job.run);
    job = {};  // what the job held goes before the lock is taken again
    lock.lock();
    if (ran) --q.busy;
  }
}

}  // namespace bw::app
