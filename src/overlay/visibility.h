// The visibility loop: every 50 ms it reads the keys and the overlay settings and decides which
// overlay windows show. The decisions are pure steps over the loop's own state.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "overlay/overlay.h"
#include "overlay/placement.h"
#include "shell/clock.h"

namespace bw::overlay {

inline constexpr std::chrono::milliseconds kTickInterval{50};
inline constexpr std::chrono::milliseconds kMinChangeInterval{120};

struct OverlayPanel {
  std::string_view label;
  PanelPlacement placement;
  bool (*visible)(const OverlayConfig& config, bool tab);  // the row's game rule
};

bool overlay_visible(const OverlayConfig& config, bool tab);
bool lanes_visible(const OverlayConfig& config, bool tab);
bool scout_visible(const OverlayConfig& config, bool tab);
bool minimap_visible(const OverlayConfig& config, bool tab);
bool hud_visible(const OverlayConfig& config, bool tab);

inline constexpr std::size_t kPanelCount = 5;
inline constexpr std::array<OverlayPanel, kPanelCount> OVERLAY_PANELS = {{
    {"overlay", PanelPlacement::RightUpper, overlay_visible},
    {"lanes", PanelPlacement::TopCenter, lanes_visible},
    {"scout", PanelPlacement::LeftUpper, scout_visible},
    {"minimap", PanelPlacement::BottomCorner, minimap_visible},
    {"hud", PanelPlacement::BottomCenter, hud_visible},
}};

// The placement previews, which show a window whatever the game, the hide switch and Tab say.
bool preview_visible(std::string_view label, const OverlayConfig& config);

// The loop's own state, owned by the visibility thread.
struct LoopState {
  std::array<bool, kPanelCount> shown{};  // the visibility last requested per row
  std::array<shell::Clock::TimePoint, kPanelCount> last_change{};
  bool tab = false;
  std::uint32_t tab_hold = 0;
  bool chord_held = false;  // Ctrl, Shift and S were all down at the previous tick
  bool minimap_left = false;
};
// The state at the thread's start: the first change of any window is never held back.
LoopState start_state(shell::Clock::TimePoint start);

struct ChordKeys {
  bool control = false;
  bool shift = false;
  bool s = false;
};
// Reads Ctrl, then Shift only when Ctrl is down, then S only when both are.
ChordKeys read_chord(const shell::InputState& input);
// True when `hidden` must flip: the three keys became down together at this tick.
bool chord_step(LoopState& state, ChordKeys keys);

// Tab held while the game's window or an overlay window is in the foreground.
bool tab_peek_active(const shell::InputState& input);

// The title of the program's own main window.
inline constexpr std::string_view kMainTitle = "Brindleway";
// What the game rules read of the foreground window at one tick.
struct Foreground {
  bool tab_held = false;  // Tab held over the game or an overlay (tab_peek_active)
  // The player switched to the program's main window: the click-through overlays step aside,
  // so that none covers it (they would sit over its Game tab).
  bool main_in_front = false;
  // While the main window is in front, the build panel stands over part of it and is not being
  // dragged: the panel steps aside too, so that no click meant for the main window lands on it.
  bool panel_over_main = false;
};
// One key read and one title read.
Foreground read_foreground(const shell::InputState& input);

// Whether two windows' outer rectangles share a pixel; empty ones share none.
bool rectangles_overlap(shell::Point a, shell::Size a_size, shell::Point b, shell::Size b_size);
// Whether the build panel's window stands over part of the main window, as the shell reports
// their places now; false when either cannot be read.
bool panel_over_main(const shell::AppHandle& app);

struct TickActions {
  // Per row of OVERLAY_PANELS: the visibility to request, or nothing.
  std::array<std::optional<bool>, kPanelCount> changes{};
  bool place_minimap = false;  // the minimap's side changed
};
// One tick's decisions over the copied settings. Records each change as made at `now`; the loop
// refines that time once the window call has returned.
TickActions decide_tick(LoopState& state, const OverlayConfig& config, bool rules_on,
                        Foreground foreground, shell::Clock::TimePoint now);

// One whole tick: sleep, chord, copy of the settings, Tab test, decisions and window calls.
void visibility_tick(LoopState& state, Overlays& overlays, const shell::AppHandle& app,
                     const shell::InputState& input, shell::Clock& clock);

}  // namespace bw::overlay
