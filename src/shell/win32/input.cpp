/*
 * Answers each query from the live system state and keeps nothing between calls, so a caller has
 * to poll to see a change. Keys are first mapped to virtual key codes, and window titles are
 * converted to UTF-8.
 */
#include "shell/win32/input.h"

#include <windows.h>

#include "text/text_win32.h"

namespace bw::shell::win32 {

namespace {

int virtual_key(Key key) {
  switch (key) {
    case Key::Tab:
      return VK_TAB;
    case Key::Control:
      return VK_CONTROL;
    case Key::Shift:
      return VK_SHIFT;
    case Key::S:
      return 'S';
    case Key::LeftButton:
      // GetAsyncKeyState reads the physical buttons.
      return GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  }
  return 0;
}

}  // namespace

bool Win32Input::key_down(Key key) const {
  const int vk = virtual_key(key);
  // The high bit means down at this moment; the other bits are ignored.
  return vk != 0 && (GetAsyncKeyState(vk) & 0x8000) != 0;
}

std::optional<std::string> Win32Input::foreground_title() const {
  HWND window = GetForegroundWindow();
  if (!window) return std::nullopt;
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return std::string();
  // One extra place for the terminator, which the resize below cuts off again.
  std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, title.data(), length + 1);
  title.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text::narrow(title);
}

std::optional<Point> Win32Input::cursor() const {
  POINT point{};
  if (!GetCursorPos(&point)) return std::nullopt;
  return Point{point.x, point.y};
}

}  // namespace bw::shell::win32
