// Overlay windows: the pushed overlay settings, the 50 ms visibility loop, placement, the
// purchase watcher and the build panel's drag.
#pragma once

#include <memory>
#include <mutex>

#include "shell/shell.h"

namespace bw::overlay {

enum class ItemsMode { Tab = 0, Always = 1, Off = 2 };

struct OverlayConfig {
  bool in_game = false;
  ItemsMode items_mode = ItemsMode::Tab;
  bool lanes = false;
  bool scout = false;
  bool early = false;
  bool lanes_preview = false;
  bool minimap = false;
  bool minimap_left = false;
  bool hud = false;
  bool overlay_preview = false;
  bool operator==(const OverlayConfig&) const = default;
};

// Reads the `config` argument of set_overlay_state (object or array form) with exact error texts.
Result<OverlayConfig> read_overlay_config(const shell::Json& value);
Result<ItemsMode> read_items_mode(const shell::Json& value);

struct OverlayState {
  OverlayConfig config;
  bool hidden = false;  // the Ctrl+Shift+S switch
};

// The shared overlay state: one mutex around one OverlayState.
class Overlays {
 public:
  OverlayState snapshot() const {
    std::lock_guard lock(mu_);
    return state_;
  }
  template <typename F>
  void update(F&& change) {
    std::lock_guard lock(mu_);
    change(state_);
  }

 private:
  mutable std::mutex mu_;
  OverlayState state_;
};

// Command bodies.
void set_overlay_state(Overlays& overlays, const OverlayConfig& config);
// Starts the drag thread of `overlay` on the application's clock and returns at once; while a drag
// runs, a second call starts nothing. An error text when the thread cannot start.
Result<void> drag_overlay(const shell::AppHandle& app);
// Forgets the saved panel position and puts `overlay` at its default place at once.
void reset_overlay_position(const shell::AppHandle& app);

// Workers started by the setup hook; each keeps its own reference to the overlays and waits on
// the application's clock.
void spawn_overlay_visibility_thread(const std::shared_ptr<Overlays>& overlays,
                                     const shell::AppHandle& app);
void spawn_purchase_watch(const std::shared_ptr<Overlays>& overlays, const shell::AppHandle& app);

}  // namespace bw::overlay
