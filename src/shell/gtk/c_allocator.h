// The C library's allocator in the program and in its web processes.
#pragma once

#include <glib.h>

namespace bw::shell::gtk {

// glibc's settings for a process about to start (its GLIBC_TUNABLES): two arenas, and a fixed
// threshold above which a block is mapped on its own. With the defaults each of the many painting,
// compositing and request threads gets an arena of its own, and once a large block (a tile of
// about 1 MB) has been freed, blocks of that size are carved from the arenas, which keep what is
// freed; with these, large blocks go back to the system when freed.
inline constexpr int kCAllocatorArenas = 2;
inline constexpr int kCAllocatorMapAboveBytes = 131072;
inline constexpr const char* kCAllocatorTunables =
    "glibc.malloc.arena_max=2:glibc.malloc.mmap_threshold=131072";  // the two above

// The same settings for this process, which is already running (glibc reads its tunables only as
// a process starts). Returns whether glibc took both.
bool bound_c_allocator();

// Gives back to the system the free memory that the allocator holds inside its arenas (what a
// page load or a start-up left behind below blocks still in use). A few milliseconds.
void trim_c_allocator();

// How long after the last page load the allocator is trimmed, in the program and in the web
// process: a page's start-up (its scripts, styles and first answers) is over by then. Then again
// every minute: what a game, a champion select or a shown overlay freed goes back as well, for one
// wake-up a minute.
inline constexpr unsigned kTrimAfterLoadsMs = 10'000;
inline constexpr unsigned kTrimEveryMs = 60'000;

// Runs `trim` once `delay_ms` has passed without another request, then every `period_ms` (0: not
// again until the next request), on the thread default main context of the thread that makes the
// requests: the six pages' loads at start-up make one trim, after the last of them. Not
// thread-safe; one per process is enough.
class TrimWhenQuiet {
 public:
  TrimWhenQuiet(unsigned delay_ms, unsigned period_ms, void (*trim)() = trim_c_allocator)
      : delay_ms_(delay_ms), period_ms_(period_ms), trim_(trim) {}
  ~TrimWhenQuiet();
  TrimWhenQuiet(const TrimWhenQuiet&) = delete;
  TrimWhenQuiet& operator=(const TrimWhenQuiet&) = delete;

  void request();

 private:
  static gboolean fire(gpointer self);

  unsigned delay_ms_;
  unsigned period_ms_;
  void (*trim_)();
  guint source_ = 0;
};

}  // namespace bw::shell::gtk
