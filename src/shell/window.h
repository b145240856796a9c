// A window by label: what the program and the shell's own commands do to a window.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "shell/context.h"
#include "shell/geometry.h"

namespace bw::shell {

class App;
class AppHandle;

// Operations may be called from any thread; the backend runs them on the loop thread. A window
// that is gone answers "window not found: <label>".
class Window {
 public:
  const std::string& label() const { return label_; }
  AppHandle app() const;

  Result<void> show() const;
  Result<void> hide() const;
  Result<void> unminimize() const;
  Result<void> minimize() const;
  Result<void> toggle_maximize() const;
  Result<void> set_focus() const;
  Result<void> close() const;
  Result<void> start_dragging() const;
  Result<void> set_size(Size size) const;
  Result<void> set_position(Point position) const;
  Result<void> set_ignore_cursor_events(bool ignore) const;
  Result<void> set_no_activate(bool no_activate) const;
  Result<void> show_no_activate() const;
  Result<Point> outer_position() const;
  Result<Size> outer_size() const;
  Result<Size> inner_size() const;
  Result<bool> is_visible() const;
  Result<bool> is_maximized() const;
  Result<double> scale_factor() const;
  Result<std::optional<Monitor>> current_monitor() const;
  Result<std::optional<Monitor>> primary_monitor() const;
  Result<void> emit(const std::string& event) const;

 private:
  friend class App;
  friend class AppHandle;
  friend class Builder;
  Window(std::shared_ptr<App> app, std::string label);

  std::shared_ptr<App> app_;
  std::string label_;
};

}  // namespace bw::shell
