// Dragging the build panel: a thread moves `overlay` with the pointer while the left button is
// held, then saves where it ended.
#pragma once

#include <chrono>

#include "shell/clock.h"
#include "shell/shell.h"

namespace bw::overlay {

inline constexpr std::chrono::milliseconds kDragInterval{8};

// The drag itself, run on its own thread.
void drag_overlay_thread(const shell::AppHandle& app, const shell::InputState& input,
                         shell::Clock& clock);

// Starts drag_overlay_thread on a new thread unless a drag is running already (then nothing
// starts and the call still succeeds); an error text when the thread cannot start. `input` and
// `clock` must outlive the thread.
Result<void> start_drag(const shell::AppHandle& app, const shell::InputState& input,
                        shell::Clock& clock);
// Whether a drag thread is running.
bool drag_in_progress();

}  // namespace bw::overlay
