// In-process backend for tests: windows, tray and input held in memory, and every operation
// reported as a JSON value to an output sink.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "shell/shell.h"

namespace bw::shell::headless {

struct WindowState {
  WindowConfig config;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool ignore_cursor = false;
  bool no_activate = false;
  Point position;
  Size size;
};

class HeadlessInput : public InputState {
 public:
  bool key_down(Key key) const override;
  std::optional<std::string> foreground_title() const override;
  std::optional<Point> cursor() const override;

  void set_keys(std::vector<Key> keys);
  void set_foreground(std::optional<std::string> title);
  void set_cursor(std::optional<Point> cursor);

 private:
  mutable std::mutex mu_;
  std::vector<Key> keys_;
  std::optional<std::string> foreground_;
  std::optional<Point> cursor_;
};

class HeadlessBackend : public Backend {
 public:
  using Output = std::function<void(const Json& line)>;
  explicit HeadlessBackend(Output output = {}, Monitor primary = default_monitor());

  static Monitor default_monitor();  // 1920x1080 at (0,0), or BW_HEADLESS_MONITOR=WxH

  // ----- driving it (any thread) -----
  // A page in `window` calls a command; the answer is reported as {"answer":{...}}.
  void call(Json id, const std::string& window, const std::string& command,
            std::variant<Json, Bytes> payload, bool local_origin = true);
  // Same, with the answer handed to a function instead of the output.
  void call(const std::string& window, const std::string& command,
            std::variant<Json, Bytes> payload, Responder::Sink sink, bool local_origin = true);
  // Answers a call with an error without running it, as {"answer":{...}}.
  void refuse(Json id, const std::string& error);
  void request_close(const std::string& label);
  void tray_menu(const std::string& item_id);
  void tray_icon(const TrayIconEvent& event);
  HeadlessInput& input_state() { return input_; }
  std::optional<WindowState> window_state(const std::string& label) const;
  std::optional<TraySpec> tray() const;
  // Runs a function on the loop thread and waits for it.
  void run_sync(std::function<void()> fn);
  // Set when the program has started its loop and the setup hook has run.
  bool wait_ready(std::chrono::milliseconds timeout);

  // ----- Backend -----
  Result<int> run(const AppContext& context, Hooks hooks) override;
  void request_exit(int code) override;
  void post(std::function<void()> fn) override;
  Result<void> emit(const std::string& target, const std::string& event,
                    const Json& payload) override;
  bool has_window(const std::string& label) const override;
  Result<void> show(const std::string& label) override;
  Result<void> hide(const std::string& label) override;
  Result<void> unminimize(const std::string& label) override;
  Result<void> minimize(const std::string& label) override;
  Result<void> toggle_maximize(const std::string& label) override;
  Result<void> set_focus(const std::string& label) override;
  Result<void> close(const std::string& label) override;
  Result<void> start_dragging(const std::string& label) override;
  Result<void> set_size(const std::string& label, Size size) override;
  Result<void> set_position(const std::string& label, Point position) override;
  Result<void> set_ignore_cursor_events(const std::string& label, bool ignore) override;
  Result<void> set_no_activate(const std::string& label, bool no_activate) override;
  Result<void> show_no_activate(const std::string& label) override;
  Result<Point> outer_position(const std::string& label) const override;
  Result<Size> outer_size(const std::string& label) const override;
  Result<Size> inner_size(const std::string& label) const override;
  Result<bool> is_visible(const std::string& label) const override;
  Result<bool> is_maximized(const std::string& label) const override;
  Result<bool> is_minimized(const std::string& label) const override;
  Result<double> scale_factor(const std::string& label) const override;
  Result<std::optional<Monitor>> current_monitor(const std::string& label) const override;
  Result<std::optional<Monitor>> primary_monitor() const override;
  Result<std::vector<Monitor>> available_monitors() const override;
  Result<void> create_tray(TraySpec spec) override;
  const InputState& input() const override { return input_; }

 private:
  void report(const Json& line) const;
  // Applies a change to a window and reports the operation.
  Result<void> change(const std::string& label, const char* op,
                      const std::function<void(WindowState&)>& apply, Json extra = Json::object());

  Output output_;
  Monitor primary_;
  HeadlessInput input_;
  Hooks hooks_;

  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::map<std::string, WindowState> windows_;
  std::optional<TraySpec> tray_;
  std::optional<int> exit_code_;
  bool ready_ = false;
  mutable std::mutex out_mu_;
};

}  // namespace bw::shell::headless
