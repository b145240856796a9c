#include "shell/win32/loop_calls.h"

#include "text/text_win32.h"

namespace bw::shell::win32 {

namespace {

constexpr const wchar_t* kClassName = L"BrindlewayLoopCalls";

ATOM register_class() {
  static const ATOM atom = [] {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = DefWindowProcW;  // replaced once the window knows its queue
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = kClassName;
    return RegisterClassExW(&cls);
  }();
  return atom;
}

}  // namespace

LoopCalls::~LoopCalls() { close(); }

void LoopCalls::post(Call call) {
  {
    std::lock_guard lock(mu_);
    if (!closed_) {
      queue_.push_back(std::move(call));
      if (window_) schedule_locked();
      return;
    }
  }
  call(false);  // told at once, outside the lock
}

void LoopCalls::schedule_locked() {
  if (scheduled_) return;
  // Posted under the lock, so that the window cannot be destroyed in between. A full message
  // queue (10,000 messages) refuses it: the next call asks again.
  scheduled_ = PostMessageW(window_, kRunMessage, 0, 0) != 0;
}

Result<void> LoopCalls::open() {
  if (!register_class())
    return Err{text::last_error_text("cannot register the loop's message window")};
  HWND window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (!window) return Err{text::last_error_text("cannot create the loop's message window")};
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LoopCalls::window_proc));
  std::lock_guard lock(mu_);
  window_ = window;
  if (!queue_.empty()) schedule_locked();
  return {};
}

void LoopCalls::close() {
  std::deque<Call> left;
  HWND window = nullptr;
  {
    std::lock_guard lock(mu_);
    closed_ = true;
    left.swap(queue_);
    std::swap(window, window_);
  }
  if (window) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
  }
  for (auto& call : left) call(false);
}

LRESULT CALLBACK LoopCalls::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunMessage) {
    if (auto* self = reinterpret_cast<LoopCalls*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
      self->run_queued();
    }
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The calls are taken one at a time from the front of the queue: a call that runs a modal loop
// (a menu, a move) lets the next run message take the following calls meanwhile, and the order
// holds. A run takes only the calls queued when it began, so that threads that keep posting cannot
// keep the loop from its other messages.
void LoopCalls::run_queued() {
  std::size_t count = 0;
  {
    std::lock_guard lock(mu_);
    scheduled_ = false;
    count = queue_.size();
  }
  for (; count > 0; --count) {
    Call call;
    {
      std::lock_guard lock(mu_);
      if (queue_.empty()) break;  // taken by a run inside a modal loop, or failed by close()
      call = std::move(queue_.front());
      queue_.pop_front();
    }
    call(true);
  }
  std::lock_guard lock(mu_);
  if (window_ && !queue_.empty()) schedule_locked();
}

}  // namespace bw::shell::win32
