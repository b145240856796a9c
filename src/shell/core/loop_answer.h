// A backend's read from another thread: handed to its loop, and waited for.
#pragma once

#include <functional>
#include <future>
#include <memory>

#include "shell/result.h"

namespace bw::shell {

// Posts `fn` to a loop's queue of calls (`calls.post(void(bool on_loop))`) and waits for its
// answer: "the event loop has ended" when the loop ended without running it.
template <typename T, typename Calls>
Result<T> wait_for_loop(Calls& calls, std::function<Result<T>()> fn) {
  auto promise = std::make_shared<std::promise<Result<T>>>();
  auto answer = promise->get_future();
  calls.post([promise, fn = std::move(fn)](bool on_loop) {
    promise->set_value(on_loop ? fn() : Result<T>(Err{"the event loop has ended"}));
  });
  return answer.get();
}

}  // namespace bw::shell
