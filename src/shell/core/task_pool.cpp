/*
 * Workers are started one by one and attach themselves to an asio pool that has no threads of its
 * own; a failed start and the destructor end them through the same path.
 */
#include "shell/core/task_pool.h"

#include <algorithm>
#include <asio/post.hpp>
#include <string>
#include <system_error>
#include <utility>

namespace bw::shell {

std::thread TaskPool::start_thread(std::function<void()> body) {
  return std::thread(std::move(body));
}

TaskPool::TaskPool() = default;

Result<std::unique_ptr<TaskPool>> TaskPool::start(std::size_t threads, const StartThread& start) {
  std::unique_ptr<TaskPool> pool(new TaskPool());
  threads = std::max<std::size_t>(threads, 1);
  pool->threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    try {
      // The raw pointer to the pool stays good because `finish` joins every started thread before
      // the object goes away.
      pool->threads_.push_back(start([asio_pool = &pool->pool_] { asio_pool->attach(); }));
    } catch (const std::system_error& e) {
      // The threads started so far have no task: they end at once.
      pool->finish();
      return Err{"no thread could be started for the task pool (" + std::string(e.what()) + ")"};
    }
  }
  return pool;
}

TaskPool::~TaskPool() { finish(); }

void TaskPool::finish() {
  // After a failed start the destructor calls this a second time.
  if (finished_) return;
  finished_ = true;
  // The pool's threads end once no task is left.
  pool_.wait();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
}

void TaskPool::post(std::function<void()> task) { asio::post(pool_, std::move(task)); }

}  // namespace bw::shell
