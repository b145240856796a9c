#include "overlay/overlay.h"

namespace bw::overlay {

Result<OverlayConfig> read_overlay_config(const shell::Json&) {
  return Err{"overlay settings are not read yet"};
}

Result<ItemsMode> read_items_mode(const shell::Json&) { return Err{"not read yet"}; }

void set_overlay_state(Overlays& overlays, const OverlayConfig& config) {
  overlays.update([&](OverlayState& s) {
    if (!config.in_game) s.hidden = false;
    s.config = config;
  });
}

Result<void> drag_overlay(const shell::AppHandle&) { return {}; }
void reset_overlay_position(const shell::AppHandle&) {}
void spawn_overlay_visibility_thread(const std::shared_ptr<Overlays>&, const shell::AppHandle&) {}
void spawn_purchase_watch(const std::shared_ptr<Overlays>&, const shell::AppHandle&) {}

}  // namespace bw::overlay
