// Calls handed from any thread to the Windows backend's loop thread, run there in the order they
// were made.
//
// They travel through a queue under a mutex; a message-only window of the loop thread hears, by a
// posted message, that the queue has calls. A window, not the thread: the thread's own messages
// (PostThreadMessageW) are dropped by every modal loop (a menu, a window being moved or sized),
// while a window's messages are dispatched by them too.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "shell/result.h"

namespace bw::shell::win32 {

class LoopCalls {
 public:
  // A call gets true when it runs on the loop, false when the loop has ended without running it.
  using Call = std::function<void(bool on_loop)>;

  LoopCalls() = default;
  ~LoopCalls();  // fails the calls still queued, like close()
  LoopCalls(const LoopCalls&) = delete;
  LoopCalls& operator=(const LoopCalls&) = delete;

  // Queues a call; it runs from the loop thread's message loop, never on the caller's thread.
  // Before open() calls wait in the queue; after close() they are failed at once.
  void post(Call call);
  // Makes the message window on the calling thread, the loop thread, and starts running calls
  // (queued ones included) from its messages.
  Result<void> open();
  // Fails every queued call and every later one and removes the message window; on the loop
  // thread, after its loop has ended.
  void close();

  // The message that tells the window to run the queued calls.
  static constexpr UINT kRunMessage = WM_APP + 0x100;

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // Asks for a run unless one is asked for already; under mu_.
  void schedule_locked();
  void run_queued();

  std::mutex mu_;
  std::deque<Call> queue_;
  HWND window_ = nullptr;  // set while open
  bool closed_ = false;
  bool scheduled_ = false;  // a run message is on its way
};

}  // namespace bw::shell::win32
