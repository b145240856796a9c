// The desktop shell layer: windows, tray, commands, events and states that the program codes
// against.
//
// The program assembles an application with a Builder (plug-ins, shared states, hooks), then runs
// it on a Backend (gtk for users, headless for tests). Everything the rest of the native side needs
// of the desktop goes through these headers, one concern each; no OS call lives outside a backend.
// This one is the door for the start-up wiring, which needs all of them.
#pragma once

#include "shell/app_handle.h"  // IWYU pragma: export
#include "shell/autostart.h"   // IWYU pragma: export
#include "shell/backend.h"     // IWYU pragma: export
#include "shell/builder.h"     // IWYU pragma: export
#include "shell/clock.h"       // IWYU pragma: export
#include "shell/commands.h"    // IWYU pragma: export
#include "shell/context.h"     // IWYU pragma: export
#include "shell/events.h"      // IWYU pragma: export
#include "shell/geometry.h"    // IWYU pragma: export
#include "shell/input.h"       // IWYU pragma: export
#include "shell/states.h"      // IWYU pragma: export
#include "shell/system.h"      // IWYU pragma: export
#include "shell/window.h"      // IWYU pragma: export
