// The shared part of every backend: windows by label, the exit code and the hooks.
#include "shell/backend.h"

namespace bw::shell {

// The hooks are stored before run_impl starts because the methods below read hooks_ without taking
// mu_. An error from run_impl wins over any requested exit code, and a run that ends without a
// request returns 0.
Result<int> Backend::run(const AppContext& context, Hooks hooks) {
  hooks_ = std::move(hooks);
  auto ran = run_impl(context);
  if (!ran) return Err{ran.error()};
  return exit_code().value_or(0);
}

// The first request wins: after request_exit(3), a later request_exit(0) returns early, so run
// still gives 3 and quit_impl is not called again.
void Backend::request_exit(int code) {
  {
    std::lock_guard lock(mu_);
    if (exit_code_) return;
    exit_code_ = code;
  }
  // The inner block has released mu_ by now, so quit_impl can use methods that lock it, such as
  // exit_code or windows.
  quit_impl();
}

std::optional<int> Backend::exit_code() const {
  std::lock_guard lock(mu_);
  return exit_code_;
}

Err Backend::window_not_found(const std::string& label) {
  return Err{"window not found: " + label};
}

// A label that is already present gets the new window in place of the old one.
void Backend::add_window(const std::string& label, std::shared_ptr<NativeWindow> window) {
  std::lock_guard lock(mu_);
  windows_[label] = std::move(window);
}

void Backend::remove_window(const std::string& label) {
  std::shared_ptr<NativeWindow> gone;  // dropped after the lock
  // Locals are destroyed in reverse order, so this line must stay below `gone`. The mutex is
  // released first, and if the map held the last reference, the window's destructor runs without
  // mu_ held and may call back into this class.
  std::lock_guard lock(mu_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  gone = std::move(it->second);
  windows_.erase(it);
}

// The caller gets its own reference, so the window stays alive even if remove_window runs right
// after the lock is released. An unknown label gives null.
std::shared_ptr<NativeWindow> Backend::find_window(const std::string& label) const {
  std::lock_guard lock(mu_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

// A snapshot: callers can walk it without the lock while windows are added or removed, and may
// therefore still meet a window that has just left the map.
std::vector<std::shared_ptr<NativeWindow>> Backend::windows() const {
  std::lock_guard lock(mu_);
  std::vector<std::shared_ptr<NativeWindow>> all;
  all.reserve(windows_.size());
  for (const auto& [label, window] : windows_) all.push_back(window);
  return all;
}

bool Backend::has_window(const std::string& label) const { return find_window(label) != nullptr; }

// Having no ready hook counts as success.
Result<void> Backend::ready() const { return hooks_.ready ? hooks_.ready() : Result<void>{}; }

// False means either that no log hook is set or that the hook itself returned false.
bool Backend::app_log(std::string_view level, std::string_view message) const {
  return hooks_.log && hooks_.log(level, message);
}

void Backend::call_command(Invocation call) const {
  if (hooks_.command) {
    hooks_.command(std::move(call));
  } else {
    // Without a command hook the call is still answered, with a rejection, so the caller is not
    // left waiting.
    call.responder.reject("Command " + call.command + " not found");
  }
}

// The event is passed by reference, so what the hook changes in it is visible to the caller.
// Without a hook it comes back unchanged.
void Backend::window_event(const std::string& label, WindowEvent& event) const {
  if (hooks_.window_event) hooks_.window_event(label, event);
}

// Runs op on the labelled window, or returns the not-found error without calling it. The lock
// covers only the lookup, so op may re-enter the backend, and the local shared pointer keeps the
// window alive until op returns. The template is defined in this source file, so its callers
// belong here too.
template <typename T, typename Op>
Result<T> Backend::on_window(const std::string& label, Op op) const {
  auto window = find_window(label);
  if (!window) return window_not_found(label);
  return op(*window);
}

// This and the methods below only forward. An error is either the unknown label from on_window or
// whatever the window itself reports.
Result<void> Backend::show(const std::string& label) {
  return on_window<void>(label, [](NativeWindow& w) { return w.show(); });
}
Result<void> Backend::hide(const std::string& label) {
  return on_window<void>(label, [](NativeWindow& w) { return w.hide(); });
}
Result<void> Backend::unminimize(const std::string& label) {
  return on_window<void>(label, [](NativeWindow& w) { return w.unminimize(); });
}
Result<void> Backend::minimize(const std::string& label) {
  return on_window<void>(label, [](NativeWindow& w) { return w.minimize(); });
}
Result<void> Backend::toggle_maximize(const std::string& label) {
  return on_window<void>(label, [](NativeWindow& w) { return w.toggle_maximize(); });
}
Result<void> Backend::set_focus(const std::string& label) {
  return on_window<void>(label, [](NativeWindow& w) { return w.set_focus(); });
}
Result<void> Backend::close(const std::string& label) {
  return on_window<void>(label, [](NativeWindow& w) { return w.close(); });
}
Result<void> Backend::start_dragging(const std::string& label) {
  return on_window<void>(label, [](NativeWindow& w) { return w.start_dragging(); });
}
Result<void> Backend::set_size(const std::string& label, Size size) {
  return on_window<void>(label, [size](NativeWindow& w) { return w.set_size(size); });
}
Result<void> Backend::set_position(const std::string& label, Point position) {
  return on_window<void>(label, [position](NativeWindow& w) { return w.set_position(position); });
}
Result<void> Backend::set_ignore_cursor_events(const std::string& label, bool ignore) {
  return on_window<void>(label,
                         [ignore](NativeWindow& w) { return w.set_ignore_cursor_events(ignore); });
}
Result<void> Backend::set_no_activate(const std::string& label, bool no_activate) {
  return on_window<void>(label,
                         [no_activate](NativeWindow& w) { return w.set_no_activate(no_activate); });
}
Result<void> Backend::show_no_activate(const std::string& label) {
  return on_window<void>(label, [](NativeWindow& w) { return w.show_no_activate(); });
}
// The queries take the window as const, so they can call only its const methods.
Result<Point> Backend::outer_position(const std::string& label) const {
  return on_window<Point>(label, [](const NativeWindow& w) { return w.outer_position(); });
}
Result<Size> Backend::outer_size(const std::string& label) const {
  return on_window<Size>(label, [](const NativeWindow& w) { return w.outer_size(); });
}
Result<Size> Backend::inner_size(const std::string& label) const {
  return on_window<Size>(label, [](const NativeWindow& w) { return w.inner_size(); });
}
Result<bool> Backend::is_visible(const std::string& label) const {
  return on_window<bool>(label, [](const NativeWindow& w) { return w.is_visible(); });
}
Result<bool> Backend::is_maximized(const std::string& label) const {
  return on_window<bool>(label, [](const NativeWindow& w) { return w.is_maximized(); });
}
Result<bool> Backend::is_minimized(const std::string& label) const {
  return on_window<bool>(label, [](const NativeWindow& w) { return w.is_minimized(); });
}
Result<double> Backend::scale_factor(const std::string& label) const {
  return on_window<double>(label, [](const NativeWindow& w) { return w.scale_factor(); });
}
// The result has two layers: an unknown label is an error, while an empty optional from the window
// is a success and is passed on as it is.
Result<std::optional<Monitor>> Backend::current_monitor(const std::string& label) const {
  return on_window<std::optional<Monitor>>(
      label, [](const NativeWindow& w) { return w.current_monitor(); });
}

}  // namespace bw::shell
