// Showing, hiding and placing the overlay windows on the primary monitor, in physical pixels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "panel_pos/panel_pos.h"
#include "shell/shell.h"

namespace bw::overlay {

enum class PanelPlacement : std::uint8_t {
  RightUpper = 0,    // `overlay`: 16 px in from the right edge, a fifth of the height down
  LeftUpper = 1,     // `scout`: 16 px in from the left edge, 12% of the height down
  TopCenter = 2,     // `lanes`: full height, centred, at the top
  BottomCorner = 3,  // `minimap`: a square of 55% of the height in a bottom corner
  BottomCenter = 4,  // `hud`: 70% of the height wide, half of it tall, centred at the bottom
};

// A 64-bit coordinate narrowed to 32 bits, saturating instead of wrapping.
std::int32_t saturate_i32(std::int64_t value);

// The size a placement gives a window whose outer size is `outer`; `outer` itself when the
// placement keeps the size. The arithmetic runs in 64 bits.
shell::Size placement_size(PanelPlacement placement, const shell::Monitor& monitor,
                           shell::Size outer);
// Where a window of `size` (the size after placement_size) goes.
shell::Point placement_position(PanelPlacement placement, const shell::Monitor& monitor,
                                shell::Size size, bool minimap_left);
// The monitor's origin moved by a saved offset.
shell::Point offset_position(const shell::Monitor& monitor, panel_pos::Offset offset);

// Shows the window of `label` without activating it, placed first, click-through for all but
// `overlay`, then emits "overlay-shown" to it; or hides it. Nothing without the window.
// Every overlay but the build panel lets the mouse through to the window beneath.
inline bool click_through(std::string_view label) { return label != "overlay"; }

void set_overlay_visible(const shell::AppHandle& app, const std::string& label, bool visible,
                         PanelPlacement placement);
// Positions the window (and sizes it for the placements that size) on the primary monitor; the
// build panel goes to its saved position when one restores. Every failure is ignored.
void place_overlay(const shell::AppHandle& app, const shell::Window& window,
                   const std::string& label, PanelPlacement placement);

}  // namespace bw::overlay
