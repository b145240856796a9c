// The application's pool of worker threads for asynchronous commands: a fixed number of threads
// that run what is posted to them. Starting it either starts every thread or, where the system
// refuses one (its thread limit reached part way), ends the threads already started and says
// why, so that no thread is left waiting for work that never comes.
#pragma once

#include <asio/thread_pool.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "base/result.h"

namespace bw::shell {

class TaskPool {
 public:
  // Starts a thread running the function; throws std::system_error when it cannot.
  using StartThread = std::function<std::thread(std::function<void()>)>;
  static std::thread start_thread(std::function<void()> body);

  // A pool of `threads` threads (at least one), each started by `start`. When one cannot be
  // started, the error names why, and every thread started before it has ended by then.
  static Result<std::unique_ptr<TaskPool>> start(std::size_t threads,
                                                 const StartThread& start = start_thread);

  // Runs every task posted so far, then ends the threads.
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // Runs the task on one of the threads. A task must not throw.
  void post(std::function<void()> task);

 private:
  TaskPool();
  // Lets the threads end once no task is left, and waits for them.
  void finish();

  // Starts no thread of its own: each of `threads_` joins it, so that a thread refused part way
  // leaves a pool that can still be ended.
  asio::thread_pool pool_{0};
  std::vector<std::thread> threads_;
  bool finished_ = false;
};

}  // namespace bw::shell
