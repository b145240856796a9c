// The native top-level windows on Windows: one per configured window, frameless, created hidden,
// with the styles its configuration asks for. Sizes and positions are physical pixels. The
// operations work from any thread, but from another thread than the window's own Windows makes the
// caller wait until that thread handles the window's messages: the backend runs them all on its
// loop thread, the window's own. The keyboard focus is set only from that thread.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/result.h"
#include "shell/backend.h"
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

class Win32Window : public NativeWindow {
 public:
  using EventHandler = std::function<void(WindowEvent&)>;

  // Creates the window hidden, at its configured size (logical pixels times the scale factor of
  // the primary monitor). `on_event` hears its close requests (which it may prevent), focus,
  // moves, resizes and its end.
  static Result<std::unique_ptr<Win32Window>> create(const WindowConfig& config,
                                                     EventHandler on_event = {});
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  HWND hwnd() const { return hwnd_; }
  // False once the window was closed (it is then destroyed).
  bool exists() const { return hwnd_ != nullptr; }

  Result<void> show() override;
  // On top of the others without activating it: the game keeps the keyboard.
  Result<void> show_no_activate() override;
  Result<void> hide() override;
  Result<void> minimize() override;
  Result<void> unminimize() override;
  Result<void> toggle_maximize() override;
  Result<void> set_focus() override;
  // Asks to close, as the user's close would: the handler may prevent it.
  Result<void> close() override;
  // Moves the window with the pointer while the primary button is held.
  Result<void> start_dragging() override;
  Result<void> set_size(Size size) override;
  Result<void> set_position(Point position) override;
  // Clicks pass through to the window below (WS_EX_LAYERED | WS_EX_TRANSPARENT).
  Result<void> set_ignore_cursor_events(bool ignore) override;
  // Showing or clicking it never activates it (WS_EX_NOACTIVATE).
  Result<void> set_no_activate(bool no_activate) override;

  Result<Point> outer_position() const override;
  Result<Size> outer_size() const override;
  Result<Size> inner_size() const override;
  Result<bool> is_visible() const override;
  Result<bool> is_maximized() const override;
  Result<bool> is_minimized() const override;
  Result<double> scale_factor() const override;
  Result<std::optional<Monitor>> current_monitor() const override;

  // What the player can do from the text that stands in place of the page.
  enum class MessageAction { TryAgain, Quit };
  // Fills the window with a text in place of its page (when no page can be shown), with the
  // buttons "Try again" and "Quit" and, for as long as the text stands, the system's title bar
  // and frame, so the window can be moved and closed like any other.
  void show_message(const std::wstring& text, std::function<void(MessageAction)> on_action = {});
  // The page again: the text and its buttons go, the window is frameless as configured.
  void clear_message();
  bool shows_message() const { return message_ != nullptr; }

 private:
  Win32Window(const WindowConfig& config, EventHandler on_event);
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  Result<void> checked() const;
  void set_ex_style(DWORD add, DWORD remove);
  void emit(WindowEvent::Kind kind);
  void place_message();
  void set_framed(bool framed);

  HWND hwnd_ = nullptr;
  HWND message_ = nullptr;                     // the text in place of the page, if any
  HWND try_again_ = nullptr, quit_ = nullptr;  // its buttons
  std::function<void(MessageAction)> on_action_;
  bool framed_ = false;  // the system's frame, while the text stands
  bool quiet_ = false;   // no events while the frame changes
  bool resizable_;
  std::optional<double> min_width_, min_height_;
  EventHandler on_event_;
};

}  // namespace bw::shell::win32
