/*
 * Turns key state, the foreground title and the overlay settings into show, hide and place calls.
 * `visibility_tick` drives it: it gathers the inputs and hands them to `decide_tick`, which
 * touches no window and returns what changed. `LoopState` carries memory between ticks, so the
 * same instance, first made by `start_state`, must be passed each time.
 */
#include "overlay/visibility.h"

#include "overlay/drag.h"

namespace bw::overlay {

bool overlay_visible(const OverlayConfig& config, bool tab) {
  switch (config.items_mode) {
    case ItemsMode::Tab:
      return tab;
    case ItemsMode::Always:
      return true;
    case ItemsMode::Off:
      return false;
  }
  // Reached only by a mode value outside the three above; the panel then stays hidden.
  return false;
}

bool lanes_visible(const OverlayConfig& config, bool tab) { return config.lanes && tab; }
bool scout_visible(const OverlayConfig& config, bool tab) {
  return config.scout && (tab || config.early);
}
// The unused second parameter keeps the signature that `OverlayPanel::visible` points to.
bool minimap_visible(const OverlayConfig& config, bool) { return config.minimap; }
bool hud_visible(const OverlayConfig& config, bool) { return config.hud; }

// `lanes` previews even with `config.lanes` off, while the minimap and HUD also need their own
// switch.
bool preview_visible(std::string_view label, const OverlayConfig& config) {
  if (label == "lanes") return config.lanes_preview;
  if (label == "minimap") return config.overlay_preview && config.minimap;
  if (label == "hud") return config.overlay_preview && config.hud;
  return false;
}

LoopState start_state(shell::Clock::TimePoint start) {
  LoopState state;
  // Backdated by the full interval, so the first tick already passes the spacing test in
  // `decide_tick`.
  state.last_change.fill(start - kMinChangeInterval);
  return state;
}

ChordKeys read_chord(const shell::InputState& input) {
  ChordKeys keys;
  keys.control = input.key_down(shell::Key::Control);
  keys.shift = keys.control && input.key_down(shell::Key::Shift);
  keys.s = keys.shift && input.key_down(shell::Key::S);
  return keys;
}

bool chord_step(LoopState& state, ChordKeys keys) {
  if (!keys.control || !keys.shift) {
    state.chord_held = false;
    return false;
  }
  // Flips on the press only: S held for three ticks flips at the first, and must be seen up, or a
  // modifier released, before it can flip again.
  bool flip = keys.s && !state.chord_held;
  state.chord_held = keys.s;
  return flip;
}

Foreground read_foreground(const shell::InputState& input) {
  bool tab = input.key_down(shell::Key::Tab);
  auto title = input.foreground_title();
  if (!title) return {};
  Foreground foreground;
  foreground.main_in_front = *title == kMainTitle;
  if (!tab) return foreground;
  for (std::string_view wanted :
       {"League of Legends (TM) Client", "Brindleway Overlay", "Brindleway Lanes",
        "Brindleway Minimap", "Brindleway HUD", "Brindleway Scouting"}) {
    if (*title == wanted) foreground.tab_held = true;
  }
  return foreground;
}

bool rectangles_overlap(shell::Point a, shell::Size a_size, shell::Point b, shell::Size b_size) {
  auto overlap = [](std::int64_t a0, std::uint32_t a_len, std::int64_t b0, std::uint32_t b_len) {
    // Ranges are half-open: 0..100 and 100..150 only touch, since 100 < 100 fails. The length
    // tests are needed because an empty range inside another would pass both comparisons. The
    // 64-bit starts keep the sums from overflowing.
    return a_len > 0 && b_len > 0 && a0 < b0 + b_len && b0 < a0 + a_len;
  };
  return overlap(a.x, a_size.width, b.x, b_size.width) &&
         overlap(a.y, a_size.height, b.y, b_size.height);
}

bool panel_over_main(const shell::AppHandle& app) {
  auto main = app.window("main");
  auto panel = app.window("overlay");
  if (!main || !panel) return false;
  auto main_at = main->outer_position();
  auto main_size = main->outer_size();
  auto panel_at = panel->outer_position();
  auto panel_size = panel->outer_size();
  if (!main_at || !main_size || !panel_at || !panel_size) return false;
  return rectangles_overlap(*main_at, *main_size, *panel_at, *panel_size);
}

bool tab_peek_active(const shell::InputState& input) { return read_foreground(input).tab_held; }

TickActions decide_tick(LoopState& state, const OverlayConfig& config, bool rules_on,
                        Foreground foreground, shell::Clock::TimePoint now) {
  if (rules_on && foreground.tab_held) {
    state.tab_hold = 0;
    state.tab = true;
  } else {
    state.tab_hold += 1;
    // One tick without Tab is bridged (`tab_hold` 1); the second in a row (2) ends the peek.
    state.tab = state.tab && state.tab_hold < 2;
  }

  TickActions actions;
  for (std::size_t row = 0; row < kPanelCount; ++row) {
    const OverlayPanel& panel = OVERLAY_PANELS[row];
    bool stands_aside =
        foreground.main_in_front && (click_through(panel.label) || foreground.panel_over_main);
    bool wanted = preview_visible(panel.label, config) ||
                  (rules_on && !stands_aside && panel.visible(config, state.tab));
    // A change held back is not lost: `shown` stays as it was, so the next tick compares again.
    // After a change at 0 ms, the opposite wish waits at 50 and 100 and goes through at 150.
    if (wanted == state.shown[row] || now - state.last_change[row] < kMinChangeInterval) continue;
    actions.changes[row] = wanted;
    state.shown[row] = wanted;
    state.last_change[row] = now;
  }

  actions.place_minimap = config.minimap_left != state.minimap_left;
  state.minimap_left = config.minimap_left;
  return actions;
}

void visibility_tick(LoopState& state, Overlays& overlays, const shell::AppHandle& app,
                     const shell::InputState& input, shell::Clock& clock) {
  clock.sleep_for(kTickInterval);

  if (chord_step(state, read_chord(input))) {
    overlays.update([](OverlayState& s) { s.hidden = !s.hidden; });
  }
  // Copied after the flip, so the chord takes effect within the same tick.
  OverlayState copy = overlays.snapshot();
  bool rules_on = copy.config.in_game && !copy.hidden;
  // With the rules off no title is read, and `main_in_front` stays false, which also skips the
  // drag and overlap tests below.
  Foreground foreground = rules_on ? read_foreground(input) : Foreground{};
  // A panel being dragged stays on screen until it is let go.
  foreground.panel_over_main =
      foreground.main_in_front && !drag_in_progress() && panel_over_main(app);

  TickActions actions = decide_tick(state, copy.config, rules_on, foreground, clock.now());
  for (std::size_t row = 0; row < kPanelCount; ++row) {
    // Tests whether a request exists, not its value: a request to hide holds false and must still
    // go through.
    if (!actions.changes[row]) continue;
    const OverlayPanel& panel = OVERLAY_PANELS[row];
    set_overlay_visible(app, std::string(panel.label), *actions.changes[row], panel.placement);
    // Restarts the 120 ms spacing from the call's return, so a slow window call does not use it
    // up.
    state.last_change[row] = clock.now();
  }
  if (actions.place_minimap) {
    if (auto minimap = app.window("minimap")) {
      place_overlay(app, *minimap, "minimap", PanelPlacement::BottomCorner);
    }
  }
}

}  // namespace bw::overlay
