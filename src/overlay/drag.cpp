/*
 * Moves the `overlay` window with the pointer and saves its final position relative to the primary
 * monitor. start_drag runs this on a detached thread, and an atomic flag, taken before the thread
 * starts and cleared after the save, limits it to one drag at a time. drag_overlay_thread itself
 * never touches the flag, so a direct call runs without that guard.
 */
#include "overlay/drag.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "base/thread_name.h"
#include "overlay/placement.h"
#include "panel_pos/panel_pos.h"

namespace bw::overlay {

namespace {

// Set while a drag thread runs: a second press during a drag starts no second thread.
std::atomic<bool> drag_running{false};

shell::Point offset(shell::Point p, std::int64_t dx, std::int64_t dy) {
  return {saturate_i32(p.x + dx), saturate_i32(p.y + dy)};
}

}  // namespace

void drag_overlay_thread(const shell::AppHandle& app, const shell::InputState& input,
                         shell::Clock& clock) {
  auto window = app.window("overlay");
  if (!window) return;
  auto start_cursor = input.cursor();
  if (!start_cursor) return;
  auto start = window->outer_position();
  if (!start) return;

  // The grab offset keeps the pointer on the same spot of the panel.
  const std::int64_t grab_x = std::int64_t{start->x} - start_cursor->x;
  // With the window at (1564, 216) and the cursor at (1604, 226), the grab offset is (-40, -10); a
  // cursor at (1560, 216) then puts the window at (1520, 206).
  const std::int64_t grab_y = std::int64_t{start->y} - start_cursor->y;
  shell::Point last = *start;
  while (input.key_down(shell::Key::LeftButton)) {
    // A pass without a cursor position moves nothing, and the drag goes on.
    if (auto cursor = input.cursor()) {
      shell::Point target = offset(*cursor, grab_x, grab_y);
      if (target != last) {
        (void)window->set_position(target);
        last = target;
      }
    }
    clock.sleep_for(kDragInterval);
  }
  // Compares end with start, so a drag that returns to its origin also saves nothing.
  if (last == *start) return;

  auto monitor = window->primary_monitor();
  if (!monitor || !monitor->has_value()) return;
  const shell::Monitor& m = **monitor;
  // The monitor's origin is subtracted here and added back by offset_position when the panel is
  // placed.
  app.state<panel_pos::PanelPos>()->save(saturate_i32(std::int64_t{last.x} - m.position.x),
                                         saturate_i32(std::int64_t{last.y} - m.position.y),
                                         saturate_i32(m.size.width), saturate_i32(m.size.height));
}

Result<void> start_drag(const shell::AppHandle& app, const shell::InputState& input,
                        shell::Clock& clock) {
  // exchange tests and sets in one step, so two simultaneous calls cannot both start a thread.
  if (drag_running.exchange(true)) return {};
  try {
    std::thread([app, &input, &clock] {
      base::name_this_thread("bw-drag");
      drag_overlay_thread(app, input, clock);
      drag_running = false;
    }).detach();
  } catch (const std::system_error& e) {
    // No thread exists to clear the flag, and leaving it set would block every later drag.
    drag_running = false;
    return Err{std::string("failed to spawn thread: ") + e.what()};
  }
  return {};
}

bool drag_in_progress() { return drag_running; }

}  // namespace bw::overlay
