/*
 * Works out the size and position of an overlay window on the primary monitor and applies them to
 * the window. Showing a window sets its mouse and activation behaviour, places it, shows it and
 * then emits the event. Placement tries the saved offset of `overlay` first; otherwise the size is
 * settled before the position, which depends on it. Coordinates are computed in signed 64 bits and
 * saturated at the end.
 */
#include "overlay/placement.h"

#include <algorithm>
#include <limits>

#include "overlay/overlay.h"

namespace bw::overlay {

std::int32_t saturate_i32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

namespace {

shell::Point point(std::int64_t x, std::int64_t y) { return {saturate_i32(x), saturate_i32(y)}; }

}  // namespace

shell::Size placement_size(PanelPlacement placement, const shell::Monitor& monitor,
                           shell::Size outer) {
  const std::int64_t mh = monitor.size.height;
  switch (placement) {
    case PanelPlacement::TopCenter:
      return {outer.width, monitor.size.height};
    case PanelPlacement::BottomCorner: {
      // Integer division rounds down: a height of 1080 gives a side of 594.
      auto side = static_cast<std::uint32_t>(mh * 55 / 100);
      return {side, side};
    }
    case PanelPlacement::BottomCenter:
      // The width also comes from the height, so 1080 gives 756 by 540 on a monitor of any width.
      return {static_cast<std::uint32_t>(mh * 70 / 100), static_cast<std::uint32_t>(mh / 2)};
    case PanelPlacement::RightUpper:
    case PanelPlacement::LeftUpper:
      break;
  }
  return outer;
}

shell::Point placement_position(PanelPlacement placement, const shell::Monitor& monitor,
                                shell::Size size, bool minimap_left) {
  const std::int64_t mx = monitor.position.x, my = monitor.position.y;
  // Signed 64-bit copies let mw - w go negative for a window wider than the monitor, where
  // unsigned values would wrap.
  const std::int64_t mw = monitor.size.width, mh = monitor.size.height;
  const std::int64_t w = size.width, h = size.height;
  switch (placement) {
    case PanelPlacement::RightUpper:
      // On a 1920 by 1080 monitor at the origin, a window 400 wide goes to (1504, 216).
      return point(mx + mw - w - 16, my + mh / 5);
    case PanelPlacement::LeftUpper:
      return point(mx + 16, my + mh * 12 / 100);
    case PanelPlacement::TopCenter:
      return point(mx + (mw - w) / 2, my);
    case PanelPlacement::BottomCorner:
      // With a side of 594 on 1920 by 1080, the right corner is (1326, 486) and the left one (0,
      // 486).
      return point(minimap_left ? mx : mx + mw - w, my + mh - h);
    case PanelPlacement::BottomCenter:
      return point(mx + (mw - w) / 2, my + mh - h);
  }
  // Reached only by a value outside the enum, since each named placement returns above.
  return point(mx, my);
}

shell::Point offset_position(const shell::Monitor& monitor, panel_pos::Offset offset) {
  return point(std::int64_t{monitor.position.x} + offset.x,
               std::int64_t{monitor.position.y} + offset.y);
}

void place_overlay(const shell::AppHandle& app, const shell::Window& window,
                   const std::string& label, PanelPlacement placement) {
  auto monitor = window.primary_monitor();
  if (!monitor || !monitor->has_value()) return;
  auto outer = window.outer_size();
  if (!outer) return;
  const shell::Monitor& m = **monitor;

  if (label == "overlay") {
    // The lookup gets both the monitor's and the window's current size, and yields an offset from
    // the monitor's origin.
    auto offset = app.state<panel_pos::PanelPos>()->restore(
        saturate_i32(m.size.width), saturate_i32(m.size.height), saturate_i32(outer->width),
        saturate_i32(outer->height));
    if (offset) {
      (void)window.set_position(offset_position(m, *offset));
      // A restored position ends the placement here, so the window keeps its size and the
      // placement argument is not used.
      return;
    }
  }

  shell::Size size = placement_size(placement, m, *outer);
  // Skipped when the size already fits, which includes RightUpper and LeftUpper, as they return
  // the outer size unchanged.
  if (size != *outer) (void)window.set_size(size);
  // The side is read after the resize, so a push that came meanwhile is honoured.
  bool left = placement == PanelPlacement::BottomCorner &&
              app.state<Overlays>()->snapshot().config.minimap_left;
  (void)window.set_position(placement_position(placement, m, size, left));
}

void set_overlay_visible(const shell::AppHandle& app, const std::string& label, bool visible,
                         PanelPlacement placement) {
  auto window = app.window(label);
  if (!window) return;
  // Hiding emits no event and leaves the position and mouse settings alone.
  if (!visible) {
    (void)window->hide();
    return;
  }
  (void)window->set_ignore_cursor_events(click_through(label));
  (void)window->set_no_activate(true);
  // Placing comes before showing, so the window does not appear at its old spot and then jump.
  place_overlay(app, *window, label, placement);
  (void)window->show_no_activate();
  (void)app.emit(label, "overlay-shown");
}

}  // namespace bw::overlay
