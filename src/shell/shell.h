// The desktop shell layer: windows, tray, commands, events and states that the program codes
// against.
//
// The program assembles an application with a Builder (plug-ins, shared states, hooks), then runs
// it on a Backend (gtk or win32 for users, headless for tests). Everything the rest of the native
// side needs of the desktop goes through these headers, one concern each. The window system lives
// only in the backends; the platform modules (base's files, text, net, the shell's core, the
// updater) and the Windows entry point hold their own OS calls in files named for their system
// (`_win32` and `_posix`, or the library they use: `_proc`, `_glib`, `_iconv`), one interface for
// both. Elsewhere the program asks the system for nothing but the start-up's thread with its large
// stack (POSIX threads, which mingw-w64 gives Windows too). This header is the door for the
// start-up wiring, which needs all of them.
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
