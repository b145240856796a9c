/*
 * Moves queued calls out in batches under the mutex and runs them after releasing it, so a call
 * can itself post.
 */
#include "shell/gtk/loop_calls.h"

namespace bw::shell::gtk {

void LoopCalls::post(Call call) {
  bool schedule = false;
  Call refused;  // after close(): told so at once, outside the lock
  {
    std::lock_guard lock(mu_);
    if (closed_) {
      refused = std::move(call);
    } else {
      queue_.push_back(std::move(call));
      // One idle source serves a whole batch: of three posts before a drain, only the first adds a
      // source.
      schedule = open_ && !scheduled_;
      if (schedule) scheduled_ = true;
    }
  }
  if (refused) {
    refused(false);
    return;
  }
  if (schedule) g_idle_add_full(G_PRIORITY_DEFAULT, drain_cb, this, nullptr);
}

void LoopCalls::open() {
  {
    std::lock_guard lock(mu_);
    open_ = true;
    // Set even when the queue is empty, so a post before the first drain adds no second source.
    scheduled_ = true;
  }
  g_idle_add_full(G_PRIORITY_DEFAULT, drain_cb, this, nullptr);
}

void LoopCalls::close() {
  std::deque<Call> left;
  {
    std::lock_guard lock(mu_);
    closed_ = true;
    left.swap(queue_);
  }
  for (auto& call : left) call(false);
}

gboolean LoopCalls::drain_cb(gpointer self) {
  static_cast<LoopCalls*>(self)->drain();
  return G_SOURCE_REMOVE;
}

void LoopCalls::drain() {
  std::deque<Call> batch;
  {
    std::lock_guard lock(mu_);
    scheduled_ = false;
    batch.swap(queue_);
  }
  for (auto& call : batch) call(true);
}

}  // namespace bw::shell::gtk
