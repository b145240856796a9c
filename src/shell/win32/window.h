// The native top-level windows on Windows: one per configured window, frameless, created hidden,
// with the styles its configuration asks for. Sizes and positions are physical pixels. Every
// operation runs on the thread that created the window (the backend posts them there).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "shell/result.h"
#include "shell/shell.h"

namespace bw::shell::win32 {

struct WindowStyles {
  DWORD style = 0;
  DWORD ex_style = 0;
  bool operator==(const WindowStyles&) const = default;
};

// The styles of a configured window: a frameless pop-up, with a resizing border when resizable
// (the main window); no taskbar button (WS_EX_TOOLWINDOW) when it skips the taskbar, on top
// (WS_EX_TOPMOST) when always on top, never activated (WS_EX_NOACTIVATE) when it does not take
// the focus: so the five overlays float over the game without taking its keyboard.
WindowStyles window_styles(const WindowConfig& config);

// The monitors of the desktop, their positions, sizes and scale factors (their DPI over 96).
std::vector<Monitor> available_monitors();
std::optional<Monitor> primary_monitor();

class NativeWindow {
 public:
  using EventHandler = std::function<void(WindowEvent&)>;

  // Creates the window hidden, at its configured size (logical pixels times the scale factor of
  // the primary monitor). `on_event` hears its close requests (which it may prevent), focus,
  // moves, resizes and its end.
  static Result<std::unique_ptr<NativeWindow>> create(const WindowConfig& config,
                                                      EventHandler on_event = {});
  ~NativeWindow();
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  // False once the window was closed (it is then destroyed).
  bool exists() const { return hwnd_ != nullptr; }

  Result<void> show();
  // On top of the others without activating it: the game keeps the keyboard.
  Result<void> show_no_activate();
  Result<void> hide();
  Result<void> minimize();
  Result<void> unminimize();
  Result<void> toggle_maximize();
  Result<void> set_focus();
  // Asks to close, as the user's close would: the handler may prevent it.
  Result<void> close();
  // Moves the window with the pointer while the primary button is held.
  Result<void> start_dragging();
  Result<void> set_size(Size size);
  Result<void> set_position(Point position);
  // Clicks pass through to the window below (WS_EX_LAYERED | WS_EX_TRANSPARENT).
  Result<void> set_ignore_cursor_events(bool ignore);
  // Showing or clicking it never activates it (WS_EX_NOACTIVATE).
  Result<void> set_no_activate(bool no_activate);

  Result<Point> outer_position() const;
  Result<Size> outer_size() const;
  Result<Size> inner_size() const;
  Result<bool> is_visible() const;
  Result<bool> is_maximized() const;
  Result<bool> is_minimized() const;
  Result<double> scale_factor() const;
  Result<std::optional<Monitor>> current_monitor() const;

 private:
  NativeWindow(const WindowConfig& config, EventHandler on_event);
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  Result<void> checked() const;
  void set_ex_style(DWORD add, DWORD remove);
  void emit(WindowEvent::Kind kind);

  HWND hwnd_ = nullptr;
  bool resizable_;
  std::optional<double> min_width_, min_height_;
  EventHandler on_event_;
};

}  // namespace bw::shell::win32
