// Tray and window events: the tray's menu and icon, and what happens to a window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/context.h"

namespace bw::shell {

struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<std::string> accelerator;
};

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Down, Up };

struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Leave, Move };
  Kind kind = Kind::Click;
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Up;
};

struct TraySpec {
  std::string id;
  std::string tooltip;
  std::optional<Icon> image;
  std::vector<MenuItem> menu;
  bool menu_on_left_click = true;
  // Handlers run on the loop thread; they capture the application handle they need.
  std::function<void(const std::string& item_id)> on_menu;
  std::function<void(const TrayIconEvent&)> on_icon;
};

struct WindowEvent {
  enum class Kind { CloseRequested, Destroyed, Focused, Unfocused, Moved, Resized };
  Kind kind = Kind::CloseRequested;
  // For CloseRequested: set by a listener to keep the window open.
  bool prevent_close = false;
};

}  // namespace bw::shell
