// The notification-area icon on Windows (Shell_NotifyIconW, version 4), with its menu.
//
// The icon reports its mouse events to the `TraySpec`'s icon handler: presses and releases of each
// button, double clicks and moves. The menu opens on the system's context-menu request (a right
// click, or Shift+F10 and the menu key from the keyboard), and on a left release only when the
// `TraySpec` asks for a menu on a left click. When Explorer restarts, the icon is added again.
#pragma once

#include <windows.h>

#include <memory>

#include "base/result.h"
#include "shell/shell.h"

namespace bw::shell::win32 {

class TrayIcon {
 public:
  // Adds the icon; its events and menu choices reach the `TraySpec`'s handlers on the thread that
  // created it, which must run a message loop.
  static Result<std::unique_ptr<TrayIcon>> create(TraySpec spec);
  ~TrayIcon();  // removes the icon
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // The hidden window that receives the icon's messages, and the message it receives them as.
  HWND message_window() const { return window_; }
  static constexpr UINT kCallbackMessage = WM_APP + 1;
  static constexpr UINT kIconId = 1;

 private:
  explicit TrayIcon(TraySpec spec);
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  Result<void> add();
  void show_menu(POINT anchor);
  void report(TrayIconEvent::Kind kind, MouseButton button, ButtonState state);

  TraySpec spec_;
  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  UINT taskbar_created_ = 0;
};

// An icon for Windows from RGBA pixels; null when it cannot be made.
HICON icon_from_rgba(const Icon& image);

}  // namespace bw::shell::win32
