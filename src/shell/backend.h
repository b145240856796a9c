// The backend: one per process, owning the event loop and the real windows.
//
// `Backend` is the one copy of what every backend shares: the set of windows by label, the exit
// code, the "window not found" answer and the hooks into the application. A backend implements
// only its native operations: the loop, events into the pages, the tray, the input state, and a
// `NativeWindow` for each window it creates.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/commands.h"
#include "shell/context.h"
#include "shell/events.h"
#include "shell/geometry.h"
#include "shell/input.h"

namespace bw::shell {

// One window of a backend, with its native operations. The base finds it by label; the
// operations may be called from any thread, and the backend runs them on its loop thread.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  virtual Result<void> show() = 0;
  virtual Result<void> hide() = 0;
  virtual Result<void> unminimize() = 0;
  virtual Result<void> minimize() = 0;
  virtual Result<void> toggle_maximize() = 0;
  virtual Result<void> set_focus() = 0;
  virtual Result<void> close() = 0;
  virtual Result<void> start_dragging() = 0;
  virtual Result<void> set_size(Size size) = 0;
  virtual Result<void> set_position(Point position) = 0;
  virtual Result<void> set_ignore_cursor_events(bool ignore) = 0;
  // Marks the window so that showing or clicking it never activates it.
  virtual Result<void> set_no_activate(bool no_activate) = 0;
  // Shows the window on top of the others without activating it.
  virtual Result<void> show_no_activate() = 0;
  virtual Result<Point> outer_position() const = 0;
  virtual Result<Size> outer_size() const = 0;
  virtual Result<Size> inner_size() const = 0;
  virtual Result<bool> is_visible() const = 0;
  virtual Result<bool> is_maximized() const = 0;
  virtual Result<bool> is_minimized() const = 0;
  virtual Result<double> scale_factor() const = 0;
  virtual Result<std::optional<Monitor>> current_monitor() const = 0;
};

class Backend {
 public:
  Backend() = default;
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;
  virtual ~Backend() = default;

  struct Hooks {
    // Called on the loop thread once the windows exist. An error is fatal.
    std::function<Result<void>()> ready;
    // A page called a command.
    std::function<void(Invocation)> command;
    // A window event; the listener may prevent a close.
    std::function<void(const std::string& label, WindowEvent&)> window_event;
    // Writes a line to the application's own log, so that one logger serves the log file; false
    // when the application keeps none (yet).
    std::function<bool(std::string_view level, std::string_view message)> log;
  };

  // Creates the configured windows (hidden), calls hooks.ready, runs the loop until an exit is
  // requested, and returns the exit code.
  Result<int> run(const AppContext& context, Hooks hooks);
  // Ends the loop with a code; callable from any thread. The first request's code is the one.
  void request_exit(int code);
  // Runs a function on the loop thread; callable from any thread.
  void post(std::function<void()> fn) { post_impl(std::move(fn)); }
  // The program was launched again and handed over to this instance; on the loop thread. A
  // backend that could not show its pages tries again.
  virtual void later_launch() {}

  // Emits an event to the pages: listeners of that target and listeners of any target. The
  // program's own events carry no payload (null); a plug-in's (the updater's progress) may.
  Result<void> emit(const std::string& target, const std::string& event, const Json& payload) {
    return emit_impl(target, event, payload);
  }

  // Window operations by label, callable from any thread; "window not found: <label>" for a
  // window that does not exist.
  bool has_window(const std::string& label) const;
  Result<void> show(const std::string& label);
  Result<void> hide(const std::string& label);
  Result<void> unminimize(const std::string& label);
  Result<void> minimize(const std::string& label);
  Result<void> toggle_maximize(const std::string& label);
  Result<void> set_focus(const std::string& label);
  Result<void> close(const std::string& label);
  Result<void> start_dragging(const std::string& label);
  Result<void> set_size(const std::string& label, Size size);
  Result<void> set_position(const std::string& label, Point position);
  Result<void> set_ignore_cursor_events(const std::string& label, bool ignore);
  Result<void> set_no_activate(const std::string& label, bool no_activate);
  Result<void> show_no_activate(const std::string& label);
  Result<Point> outer_position(const std::string& label) const;
  Result<Size> outer_size(const std::string& label) const;
  Result<Size> inner_size(const std::string& label) const;
  Result<bool> is_visible(const std::string& label) const;
  Result<bool> is_maximized(const std::string& label) const;
  Result<bool> is_minimized(const std::string& label) const;
  Result<double> scale_factor(const std::string& label) const;
  Result<std::optional<Monitor>> current_monitor(const std::string& label) const;

  Result<std::optional<Monitor>> primary_monitor() const { return primary_monitor_impl(); }
  Result<std::vector<Monitor>> available_monitors() const { return available_monitors_impl(); }
  Result<void> create_tray(TraySpec spec) { return create_tray_impl(std::move(spec)); }
  const InputState& input() const { return input_impl(); }

  // The answer to an operation on a window that does not exist, or no longer does.
  static Err window_not_found(const std::string& label);

 protected:
  // ----- for the backends -----
  // A window the backend created, and the end of one (the label is free again).
  void add_window(const std::string& label, std::shared_ptr<NativeWindow> window);
  void remove_window(const std::string& label);
  std::shared_ptr<NativeWindow> find_window(const std::string& label) const;
  // Every window, in label order.
  std::vector<std::shared_ptr<NativeWindow>> windows() const;
  // Set once an exit was requested.
  std::optional<int> exit_code() const;

  // The application's hooks, each a no-op when the application has none.
  Result<void> ready() const;
  // A command without a listener is answered "Command <name> not found".
  void call_command(Invocation call) const;
  void window_event(const std::string& label, WindowEvent& event) const;
  // Through the application's log; false when it keeps none.
  bool app_log(std::string_view level, std::string_view message) const;

 private:
  // ----- the native operations -----
  // Creates the windows (add_window), calls ready() and runs the loop until quit_impl; fails
  // when the loop cannot start or ready() failed.
  virtual Result<void> run_impl(const AppContext& context) = 0;
  // Ends the loop; called once, from any thread, after the exit code is set.
  virtual void quit_impl() = 0;
  virtual void post_impl(std::function<void()> fn) = 0;
  virtual Result<void> emit_impl(const std::string& target, const std::string& event,
                                 const Json& payload) = 0;
  virtual Result<std::optional<Monitor>> primary_monitor_impl() const = 0;
  virtual Result<std::vector<Monitor>> available_monitors_impl() const = 0;
  virtual Result<void> create_tray_impl(TraySpec spec) = 0;
  virtual const InputState& input_impl() const = 0;

  template <typename T, typename Op>
  Result<T> on_window(const std::string& label, Op op) const;

  Hooks hooks_;
  mutable std::mutex mu_;
  std::map<std::string, std::shared_ptr<NativeWindow>> windows_;
  std::optional<int> exit_code_;
};

}  // namespace bw::shell
