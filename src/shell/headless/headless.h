// In-process backend for tests: windows, tray and input held in memory, and every operation
// reported as a JSON value to an output sink.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shell/backend.h"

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
  ~HeadlessBackend() override;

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

 private:
  class Win;

  Result<void> run_impl(const AppContext& context) override;
  void quit_impl() override;
  void post_impl(std::function<void()> fn) override;
  Result<void> emit_impl(const std::string& target, const std::string& event,
                         const Json& payload) override;
  Result<std::optional<Monitor>> primary_monitor_impl() const override;
  Result<std::vector<Monitor>> available_monitors_impl() const override;
  Result<void> create_tray_impl(TraySpec spec) override;
  const InputState& input_impl() const override { return input_; }

  void report(const Json& line) const;
  // Applies a change to a window and reports the operation.
  Result<void> change(Win& window, const char* op, const std::function<void(WindowState&)>& apply,
                      const Json& extra = Json::object());
  // Reads a window's state.
  template <typename T, typename F>
  Result<T> read(const Win& window, F f) const;

  Output output_;
  Monitor primary_;
  HeadlessInput input_;

  mutable std::mutex mu_;  // guards the fields below and every window's state
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::optional<TraySpec> tray_;
  bool quit_ = false;
  bool ready_ = false;
  mutable std::mutex out_mu_;
};

}  // namespace bw::shell::headless
