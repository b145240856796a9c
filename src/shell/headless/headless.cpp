// In-process backend: a loop thread with a task queue, windows as plain records.
#include "shell/headless/headless.h"

#include <algorithm>
#include <cstdlib>
#include <future>

namespace bw::shell::headless {

// ----- input ----------------------------------------------------------------------------------

bool HeadlessInput::key_down(Key key) const {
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

// ----- backend --------------------------------------------------------------------------------

HeadlessBackend::HeadlessBackend(Output output, Monitor primary)
    : output_(std::move(output)), primary_(std::move(primary)) {}

Monitor HeadlessBackend::default_monitor() {
  Monitor m{"headless-0", {0, 0}, {1920, 1080}, 1.0};
  if (const char* spec = std::getenv("BW_HEADLESS_MONITOR")) {
    unsigned w = 0, h = 0;
    if (std::sscanf(spec, "%ux%u", &w, &h) == 2 && w > 0 && h > 0) m.size = {w, h};
  }
  return m;
}

void HeadlessBackend::report(const Json& line) const {
  if (!output_) return;
  std::lock_guard lock(out_mu_);
  output_(line);
}

Result<int> HeadlessBackend::run(const AppContext& context, Hooks hooks) {
  hooks_ = std::move(hooks);
  {
    std::lock_guard lock(mu_);
    for (const auto& config : context.config.windows) {
      WindowState state;
      state.config = config;
      state.size = {static_cast<std::uint32_t>(config.width * primary_.scale_factor),
                    static_cast<std::uint32_t>(config.height * primary_.scale_factor)};
      windows_[config.label] = std::move(state);
    }
  }
  if (hooks_.ready) {
    auto setup = hooks_.ready();
    if (!setup) return Err{setup.error()};
  }
  {
    std::lock_guard lock(mu_);
    ready_ = true;
  }
  cv_.notify_all();

  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mu_);
      cv_.wait(lock, [&] { return exit_code_ || !queue_.empty(); });
      if (exit_code_) break;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
  int code = *exit_code_;
  report({{"exit", {{"code", code}}}});
  return code;
}

bool HeadlessBackend::wait_ready(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, timeout, [&] { return ready_ || exit_code_.has_value(); }) && ready_;
}

void HeadlessBackend::request_exit(int code) {
  // Notify under the lock: once the loop sees the code it may return and the backend go away.
  std::lock_guard lock(mu_);
  if (!exit_code_) exit_code_ = code;
  cv_.notify_all();
}

void HeadlessBackend::post(std::function<void()> fn) {
  std::lock_guard lock(mu_);
  queue_.push_back(std::move(fn));
  cv_.notify_all();
}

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
  call(window, command, std::move(payload),
       [this, id](bool ok, const std::string& text) {
         Json answer = {{"id", id}, {"ok", ok}};
         auto value = Json::parse(text, nullptr, false);
         if (ok) {
           answer["value"] = value;
         } else {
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
  post([this, call = std::move(call)]() mutable {
    if (hooks_.command) hooks_.command(std::move(call));
  });
}

void HeadlessBackend::refuse(Json id, const std::string& error) {
  report({{"answer", {{"id", std::move(id)}, {"ok", false}, {"error", error}}}});
}

void HeadlessBackend::request_close(const std::string& label) {
  post([this, label] {
    if (!has_window(label)) return;
    WindowEvent event{WindowEvent::Kind::CloseRequested};
    if (hooks_.window_event) hooks_.window_event(label, event);
    if (event.prevent_close) return;
    {
      std::lock_guard lock(mu_);
      if (exit_code_) return;
      windows_.erase(label);
    }
    report({{"window", {{"label", label}, {"op", "destroyed"}}}});
  });
}

void HeadlessBackend::tray_menu(const std::string& item_id) {
  post([this, item_id] {
    std::function<void(const std::string&)> handler;
    {
      std::lock_guard lock(mu_);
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
  std::lock_guard lock(mu_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

std::optional<TraySpec> HeadlessBackend::tray() const {
  std::lock_guard lock(mu_);
  return tray_;
}

Result<void> HeadlessBackend::emit(const std::string& target, const std::string& event,
                                   const Json& payload) {
  report({{"event", {{"target", target}, {"name", event}, {"payload", payload}}}});
  return {};
}

bool HeadlessBackend::has_window(const std::string& label) const {
  std::lock_guard lock(mu_);
  return windows_.count(label) > 0;
}

Result<void> HeadlessBackend::change(const std::string& label, const char* op,
                                     const std::function<void(WindowState&)>& apply, Json extra) {
  {
    std::lock_guard lock(mu_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return Err{"window not found: " + label};
    apply(it->second);
  }
  Json line = {{"label", label}, {"op", op}};
  line.update(extra);
  report({{"window", line}});
  return {};
}

Result<void> HeadlessBackend::show(const std::string& label) {
  return change(label, "show", [](WindowState& w) { w.visible = true; });
}

Result<void> HeadlessBackend::hide(const std::string& label) {
  return change(label, "hide", [](WindowState& w) {
    w.visible = false;
    w.focused = false;
  });
}

Result<void> HeadlessBackend::unminimize(const std::string& label) {
  return change(label, "unminimize", [](WindowState& w) { w.minimized = false; });
}

Result<void> HeadlessBackend::minimize(const std::string& label) {
  return change(label, "minimize", [](WindowState& w) { w.minimized = true; });
}

Result<void> HeadlessBackend::toggle_maximize(const std::string& label) {
  return change(label, "toggle_maximize", [](WindowState& w) { w.maximized = !w.maximized; });
}

Result<void> HeadlessBackend::set_focus(const std::string& label) {
  {
    std::lock_guard lock(mu_);
    for (auto& [other, w] : windows_) w.focused = false;
  }
  return change(label, "focus", [](WindowState& w) { w.focused = true; });
}

Result<void> HeadlessBackend::close(const std::string& label) {
  request_close(label);
  return {};
}

Result<void> HeadlessBackend::start_dragging(const std::string& label) {
  return change(label, "start_dragging", [](WindowState&) {});
}

Result<void> HeadlessBackend::set_size(const std::string& label, Size size) {
  return change(label, "set_size", [size](WindowState& w) { w.size = size; },
                {{"w", size.width}, {"h", size.height}});
}

Result<void> HeadlessBackend::set_position(const std::string& label, Point p) {
  return change(label, "set_position", [p](WindowState& w) { w.position = p; },
                {{"x", p.x}, {"y", p.y}});
}

Result<void> HeadlessBackend::set_ignore_cursor_events(const std::string& label, bool ignore) {
  return change(label, "set_ignore_cursor_events", [ignore](WindowState& w) { w.ignore_cursor = ignore; },
                {{"value", ignore}});
}

Result<void> HeadlessBackend::set_no_activate(const std::string& label, bool no_activate) {
  return change(label, "set_no_activate", [no_activate](WindowState& w) { w.no_activate = no_activate; },
                {{"value", no_activate}});
}

Result<void> HeadlessBackend::show_no_activate(const std::string& label) {
  return change(label, "show_no_activate", [](WindowState& w) { w.visible = true; });
}

namespace {
template <typename T, typename F>
Result<T> read_window(std::mutex& mu, const std::map<std::string, WindowState>& windows,
                      const std::string& label, F f) {
  std::lock_guard lock(mu);
  auto it = windows.find(label);
  if (it == windows.end()) return Err{"window not found: " + label};
  return f(it->second);
}
}  // namespace

Result<Point> HeadlessBackend::outer_position(const std::string& label) const {
  return read_window<Point>(mu_, windows_, label, [](const WindowState& w) { return w.position; });
}

Result<Size> HeadlessBackend::outer_size(const std::string& label) const {
  return read_window<Size>(mu_, windows_, label, [](const WindowState& w) { return w.size; });
}

Result<Size> HeadlessBackend::inner_size(const std::string& label) const { return outer_size(label); }

Result<bool> HeadlessBackend::is_visible(const std::string& label) const {
  return read_window<bool>(mu_, windows_, label, [](const WindowState& w) { return w.visible; });
}

Result<bool> HeadlessBackend::is_maximized(const std::string& label) const {
  return read_window<bool>(mu_, windows_, label, [](const WindowState& w) { return w.maximized; });
}

Result<bool> HeadlessBackend::is_minimized(const std::string& label) const {
  return read_window<bool>(mu_, windows_, label, [](const WindowState& w) { return w.minimized; });
}

Result<double> HeadlessBackend::scale_factor(const std::string& label) const {
  double scale = primary_.scale_factor;
  return read_window<double>(mu_, windows_, label, [scale](const WindowState&) { return scale; });
}

Result<std::optional<Monitor>> HeadlessBackend::current_monitor(const std::string& label) const {
  if (!has_window(label)) return Err{"window not found: " + label};
  return std::optional<Monitor>(primary_);
}

Result<std::optional<Monitor>> HeadlessBackend::primary_monitor() const {
  return std::optional<Monitor>(primary_);
}

Result<std::vector<Monitor>> HeadlessBackend::available_monitors() const {
  return std::vector<Monitor>{primary_};
}

Result<void> HeadlessBackend::create_tray(TraySpec spec) {
  Json menu = Json::array();
  for (const auto& item : spec.menu) menu.push_back({{"id", item.id}, {"text", item.text}});
  Json line = {{"id", spec.id}, {"tooltip", spec.tooltip}, {"menu", menu},
               {"image", spec.image.has_value()}, {"menuOnLeftClick", spec.menu_on_left_click}};
  {
    std::lock_guard lock(mu_);
    tray_ = std::move(spec);
  }
  report({{"tray", line}});
  return {};
}

}  // namespace bw::shell::headless
