// In-process backend: a loop thread with a task queue, windows as plain records.
#include "shell/headless/headless.h"

#include <algorithm>
#include <cstdlib>
#include <future>

namespace bw::shell::headless {

// ----- input ----------------------------------------------------------------------------------

bool HeadlessInput::key_down(Key key) const {
  // HeadlessInput has its own mutex, apart from the backend's, so a test thread can set input
  // while another thread reads it. A key counts as held as long as it is in the list; a duplicate
  // changes nothing.
  std::lock_guard lock(mu_);
  return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

std::optional<std::string> HeadlessInput::foreground_title() const {
  std::lock_guard lock(mu_);
  return foreground_;
}

std::optional<Point> HeadlessInput::cursor() const {
  std::lock_guard lock(mu_);
  return cursor_;
}

// Replaces the whole set instead of adding to it: after {Tab, Shift}, a call with {Shift} releases
// Tab, and an empty vector releases everything.
void HeadlessInput::set_keys(std::vector<Key> keys) {
  std::lock_guard lock(mu_);
  keys_ = std::move(keys);
}

void HeadlessInput::set_foreground(std::optional<std::string> title) {
  std::lock_guard lock(mu_);
  foreground_ = std::move(title);
}

void HeadlessInput::set_cursor(std::optional<Point> cursor) {
  std::lock_guard lock(mu_);
  cursor_ = cursor;
}

// ----- windows --------------------------------------------------------------------------------

class HeadlessBackend::Win : public NativeWindow {
 public:
  Win(HeadlessBackend& backend, WindowState state) : backend_(backend), state(std::move(state)) {}

  Result<void> show() override {
    return backend_.change(*this, "show", [](WindowState& w) { w.visible = true; });
  }
  // Focus goes together with visibility, so a hidden window never stays marked as focused.
  Result<void> hide() override {
    return backend_.change(*this, "hide", [](WindowState& w) {
      w.visible = false;
      w.focused = false;
    });
  }
  Result<void> unminimize() override {
    return backend_.change(*this, "unminimize", [](WindowState& w) { w.minimized = false; });
  }
  Result<void> minimize() override {
    return backend_.change(*this, "minimize", [](WindowState& w) { w.minimized = true; });
  }
  Result<void> toggle_maximize() override {
    return backend_.change(*this, "toggle_maximize",
                           [](WindowState& w) { w.maximized = !w.maximized; });
  }
  Result<void> set_focus() override {
    // Focus is exclusive: it is cleared on every window, this one included, then set here. The
    // cast relies on run_impl storing Win objects. The inner block must end before change(), which
    // locks the same non-recursive mutex and would otherwise deadlock.
    auto all = backend_.windows();
    {
      std::lock_guard lock(backend_.mu_);
      for (auto& other : all) static_cast<Win&>(*other).state.focused = false;
    }
    return backend_.change(*this, "focus", [](WindowState& w) { w.focused = true; });
  }
  // Success here means the request was queued. The window is still there on return, and a handler
  // of the close event may keep it.
  Result<void> close() override {
    backend_.request_close(state.config.label);
    return {};
  }
  // There is no pointer to follow, so the state stays as it is and the call shows up just as a
  // reported line.
  Result<void> start_dragging() override {
    return backend_.change(*this, "start_dragging", [](WindowState&) {});
  }
  Result<void> set_size(Size size) override {
    return backend_.change(*this, "set_size", [size](WindowState& w) { w.size = size; },
                           {{"w", size.width}, {"h", size.height}});
  }
  Result<void> set_position(Point p) override {
    return backend_.change(*this, "set_position", [p](WindowState& w) { w.position = p; },
                           {{"x", p.x}, {"y", p.y}});
  }
  Result<void> set_ignore_cursor_events(bool ignore) override {
    return backend_.change(*this, "set_ignore_cursor_events",
                           [ignore](WindowState& w) { w.ignore_cursor = ignore; },
                           {{"value", ignore}});
  }
  Result<void> set_no_activate(bool no_activate) override {
    return backend_.change(*this, "set_no_activate",
                           [no_activate](WindowState& w) { w.no_activate = no_activate; },
                           {{"value", no_activate}});
  }
  // Same state change as show(); the two differ in the reported op. Neither touches the focused
  // flag.
  Result<void> show_no_activate() override {
    return backend_.change(*this, "show_no_activate", [](WindowState& w) { w.visible = true; });
  }
  Result<Point> outer_position() const override {
    return backend_.read<Point>(*this, [](const WindowState& w) { return w.position; });
  }
  Result<Size> outer_size() const override {
    return backend_.read<Size>(*this, [](const WindowState& w) { return w.size; });
  }
  // These windows have no frame, so the inner and outer sizes are equal.
  Result<Size> inner_size() const override { return outer_size(); }
  Result<bool> is_visible() const override {
    return backend_.read<bool>(*this, [](const WindowState& w) { return w.visible; });
  }
  Result<bool> is_maximized() const override {
    return backend_.read<bool>(*this, [](const WindowState& w) { return w.maximized; });
  }
  Result<bool> is_minimized() const override {
    return backend_.read<bool>(*this, [](const WindowState& w) { return w.minimized; });
  }
  // primary_ is set in the constructor and not changed afterwards, so it is read without the
  // mutex.
  Result<double> scale_factor() const override { return backend_.primary_.scale_factor; }
  Result<std::optional<Monitor>> current_monitor() const override {
    return std::optional<Monitor>(backend_.primary_);
  }

  HeadlessBackend& backend_;
  WindowState state;  // guarded by the backend's mutex
};

// Common path of the window operations. `apply` runs with mu_ held, so it must not call anything
// that locks mu_ again. The line goes out after the lock is released, which lets the output read
// window state. The keys of `extra` are merged beside label and op: set_size to 800x600 on "main"
// reports {"window":{"label":"main","op":"set_size","w":800,"h":600}}.
Result<void> HeadlessBackend::change(Win& window, const char* op,
                                     const std::function<void(WindowState&)>& apply,
                                     const Json& extra) {
  {
    std::lock_guard lock(mu_);
    apply(window.state);
  }
  Json line = {{"label", window.state.config.label}, {"op", op}};
  line.update(extra);
  report({{"window", line}});
  return {};
}

// The result is built while the lock is held, so `f` should return a value and not a reference
// into the state.
template <typename T, typename F>
Result<T> HeadlessBackend::read(const Win& window, F f) const {
  std::lock_guard lock(mu_);
  return f(window.state);
}

// ----- backend --------------------------------------------------------------------------------

HeadlessBackend::HeadlessBackend(Output output, Monitor primary)
    : output_(std::move(output)), primary_(std::move(primary)) {}

HeadlessBackend::~HeadlessBackend() = default;

Monitor HeadlessBackend::default_monitor() {
  Monitor m{"headless-0", {0, 0}, {1920, 1080}, 1.0, {0, 0}, {1920, 1080}};
  if (const char* spec = std::getenv("BW_HEADLESS_MONITOR")) {
    unsigned w = 0, h = 0;
    // Both numbers must parse and be above zero, otherwise the default size stays: "1280x720"
    // gives 1280 by 720, while "1280" or "0x720" leaves 1920 by 1080.
    if (std::sscanf(spec, "%ux%u", &w, &h) == 2 && w > 0 && h > 0) m.size = {w, h};
  }
  return m;
}

void HeadlessBackend::report(const Json& line) const {
  if (!output_) return;
  // A mutex of its own keeps lines from several threads from overlapping. It is held during the
  // output call, so the output must not trigger another report.
  std::lock_guard lock(out_mu_);
  output_(line);
}

// Creates the configured windows, runs the setup through ready(), then executes queued tasks on
// the calling thread until quit. The windows come first so that the setup can find them. If the
// setup fails, ready_ stays false and the loop is never entered.
Result<void> HeadlessBackend::run_impl(const AppContext& context) {
  for (const auto& config : context.config.windows) {
    WindowState state;
    state.config = config;
    // The configured size is multiplied by the scale and the fraction is cut off: a width of 801
    // at scale 1.25 gives 1001.
    state.size = {static_cast<std::uint32_t>(config.width * primary_.scale_factor),
                  static_cast<std::uint32_t>(config.height * primary_.scale_factor)};
    add_window(config.label, std::make_shared<Win>(*this, std::move(state)));
  }
  auto setup = ready();
  if (!setup) return Err{setup.error()};
  {
    std::lock_guard lock(mu_);
    ready_ = true;
  }
  cv_.notify_all();

  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mu_);
      cv_.wait(lock, [&] { return quit_ || !queue_.empty(); });
      // Quit is checked before the queue, so tasks still waiting at that point are not run.
      if (quit_) break;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs without the lock, because tasks themselves post, quit and change windows, all of which
    // take mu_.
    task();
  }
  report({{"exit", {{"code", exit_code().value_or(0)}}}});
  return {};
}

bool HeadlessBackend::wait_ready(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  // Quit also ends the wait, so a caller does not sit out the timeout when the loop stops early;
  // the result is then true just if ready_ had been set.
  return cv_.wait_for(lock, timeout, [&] { return ready_ || quit_; }) && ready_;
}

void HeadlessBackend::quit_impl() {
  // Notify under the lock: once the loop sees the flag it may return and the backend go away.
  std::lock_guard lock(mu_);
  quit_ = true;
  cv_.notify_all();
}

void HeadlessBackend::post_impl(std::function<void()> fn) {
  std::lock_guard lock(mu_);
  queue_.push_back(std::move(fn));
  // The loop and wait_ready() callers share cv_. Waking a single waiter could pick one whose
  // condition is still false and leave the loop asleep.
  cv_.notify_all();
}

// Call it from a thread other than the loop's, while the loop is running: on the loop thread it
// would wait for a task that can't start until it returns. The promise is shared because
// std::function needs a copyable closure and a promise can't be copied.
void HeadlessBackend::run_sync(std::function<void()> fn) {
  auto done = std::make_shared<std::promise<void>>();
  auto future = done->get_future();
  post([fn = std::move(fn), done] {
    fn();
    done->set_value();
  });
  future.wait();
}

void HeadlessBackend::call(Json id, const std::string& window, const std::string& command,
                           std::variant<Json, Bytes> payload, bool local_origin) {
  // The sink captures this backend, which must therefore outlive the pending answer.
  call(
      window, command, std::move(payload),
      [this, id](bool ok, const std::string& text) {
        Json answer = {{"id", id}, {"ok", ok}};
        auto value = Json::parse(text, nullptr, false);
        if (ok) {
          answer["value"] = value;
        } else {
          // A JSON string is unwrapped, so "denied" in quotes is reported as plain denied. Text
          // that is not JSON, or is JSON of another type, is passed on as it came.
          answer["error"] = value.is_string() ? value : Json(text);
        }
        report({{"answer", answer}});
      },
      local_origin);
}

void HeadlessBackend::call(const std::string& window, const std::string& command,
                           std::variant<Json, Bytes> payload, Responder::Sink sink,
                           bool local_origin) {
  Invocation call;
  call.command = command;
  call.payload = std::move(payload);
  call.window = window;
  call.local_origin = local_origin;
  call.responder = Responder(std::move(sink));
  // The command runs on the loop, not on the caller's thread. Without `mutable` the captured
  // invocation would be const and the move would turn into a copy.
  post([this, call = std::move(call)]() mutable { call_command(std::move(call)); });
}

void HeadlessBackend::refuse(Json id, const std::string& error) {
  // Reported at once from the calling thread, so it can come out ahead of answers to calls queued
  // earlier.
  report({{"answer", {{"id", std::move(id)}, {"ok", false}, {"error", error}}}});
}

void HeadlessBackend::request_close(const std::string& label) {
  post([this, label] {
    // Checked when the task runs, not when it is posted: of two queued requests for one window,
    // the second finds it gone and reports nothing.
    if (!has_window(label)) return;
    WindowEvent event{WindowEvent::Kind::CloseRequested};
    window_event(label, event);
    // The handler's verdict comes back in the event it was given. Once an exit code is set, the
    // window is left in place too.
    if (event.prevent_close || exit_code()) return;
    remove_window(label);
    report({{"window", {{"label", label}, {"op", "destroyed"}}}});
  });
}

void HeadlessBackend::tray_menu(const std::string& item_id) {
  post([this, item_id] {
    std::function<void(const std::string&)> handler;
    {
      std::lock_guard lock(mu_);
      // The handler is copied under the lock and called after it, so it may replace the tray or
      // change windows without deadlocking. The lookup happens on the loop, so a tray made by an
      // earlier task is seen.
      if (tray_) handler = tray_->on_menu;
    }
    if (handler) handler(item_id);
  });
}

void HeadlessBackend::tray_icon(const TrayIconEvent& event) {
  post([this, event] {
    std::function<void(const TrayIconEvent&)> handler;
    {
      std::lock_guard lock(mu_);
      if (tray_) handler = tray_->on_icon;
    }
    if (handler) handler(event);
  });
}

std::optional<WindowState> HeadlessBackend::window_state(const std::string& label) const {
  auto window = find_window(label);
  if (!window) return std::nullopt;
  std::lock_guard lock(mu_);
  // Returns a copy, a snapshot that later changes don't reach.
  return static_cast<const Win&>(*window).state;
}

std::optional<TraySpec> HeadlessBackend::tray() const {
  std::lock_guard lock(mu_);
  return tray_;
}

Result<void> HeadlessBackend::emit_impl(const std::string& target, const std::string& event,
                                        const Json& payload) {
  report({{"event", {{"target", target}, {"name", event}, {"payload", payload}}}});
  return {};
}

Result<std::optional<Monitor>> HeadlessBackend::primary_monitor_impl() const {
  return std::optional<Monitor>(primary_);
}

Result<std::vector<Monitor>> HeadlessBackend::available_monitors_impl() const {
  return std::vector<Monitor>{primary_};
}

Result<void> HeadlessBackend::create_tray_impl(TraySpec spec) {
  Json menu = Json::array();
  for (const auto& item : spec.menu) menu.push_back({{"id", item.id}, {"text", item.text}});
  // The line is built before `spec` is moved into tray_, since its fields can't be relied on
  // afterwards. The image is reported just as present or absent. A second call replaces the
  // earlier tray.
  Json line = {{"id", spec.id},
               {"tooltip", spec.tooltip},
               {"menu", menu},
               {"image", spec.image.has_value()},
               {"menuOnLeftClick", spec.menu_on_left_click}};
  {
    std::lock_guard lock(mu_);
    tray_ = std::move(spec);
  }
  report({{"tray", line}});
  return {};
}

}  // namespace bw::shell::headless
