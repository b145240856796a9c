// The command bodies and the two workers started at start-up.
#include "overlay/overlay.h"

#include <system_error>
#include <thread>

#include "base/thread_name.h"
#include "live/live.h"
#include "overlay/drag.h"
#include "overlay/placement.h"
#include "overlay/purchase.h"
#include "overlay/visibility.h"
#include "panel_pos/panel_pos.h"

namespace bw::overlay {

Result<void> drag_overlay(const shell::AppHandle& app) {
  return start_drag(app, app.input(), app.clock());
}

void reset_overlay_position(const shell::AppHandle& app) {
  app.state<panel_pos::PanelPos>()->reset();
  if (auto window = app.window("overlay")) {
    place_overlay(app, *window, "overlay", PanelPlacement::RightUpper);
  }
}

void spawn_overlay_visibility_thread(const std::shared_ptr<Overlays>& overlays,
                                     const shell::AppHandle& app) {
  try {
    std::thread([overlays, app] {
      base::name_this_thread("bw-visibility");
      shell::Clock& clock = app.clock();
      LoopState state = start_state(clock.now());
      while (true) visibility_tick(state, *overlays, app, app.input(), clock);
    }).detach();
  } catch (const std::system_error&) {
    shell::fatal("failed to spawn thread");
  }
}

void spawn_purchase_watch(const std::shared_ptr<Overlays>& overlays, const shell::AppHandle& app) {
  // A plain thread of its own, so the endless loop never holds a worker of the task pool; the
  // pool takes it only when no thread can be had.
  auto task = [overlays, app] {
    base::name_this_thread("bw-purchases");
    SnapshotSource snapshot = [app] {
      return app.state<live::LiveClient>()->all_game_data(purchase_fields());
    };
    purchase_watch_task(overlays, app, snapshot, app.clock());
  };
  try {
    std::thread(task).detach();
  } catch (const std::system_error&) {
    // Without a thread for it either, purchases are not watched; the program goes on.
    (void)app.spawn(task);
  }
}

}  // namespace bw::overlay
