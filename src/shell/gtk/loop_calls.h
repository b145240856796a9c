// Calls handed from any thread to the GTK main loop, run there in the order they were made.
#pragma once

#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>

namespace bw::shell::gtk {

class LoopCalls {
 public:
  // A call gets true when it runs on the loop, false when the loop has ended without running it.
  using Call = std::function<void(bool on_loop)>;

  // Queues a call; it runs from an idle source of the default main context, never on the caller's
  // thread (g_main_context_invoke could acquire an idle context and run GTK on a worker).
  void post(Call call);
  // Starts running calls (queued ones included); on the loop thread.
  void open();
  // Fails every queued call and every later one; on the loop thread, after the loop has ended.
  void close();

 private:
  static gboolean drain_cb(gpointer self);
  void drain();

  std::mutex mu_;
  std::deque<Call> queue_;
  bool open_ = false;
  bool closed_ = false;
  bool scheduled_ = false;
};

}  // namespace bw::shell::gtk
