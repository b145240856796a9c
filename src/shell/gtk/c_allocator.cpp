/*
 * Bounds glibc's arenas and mapping threshold, and trims from a single GLib timer whose id,
 * source_, is zero when none is pending.
 */
#include "shell/gtk/c_allocator.h"

#include <glib.h>
#include <malloc.h>

namespace bw::shell::gtk {

bool bound_c_allocator() {
  // NOLINTBEGIN(concurrency-mt-unsafe): glibc takes the allocator's lock for each setting
  bool arenas = mallopt(M_ARENA_MAX, kCAllocatorArenas) == 1;
  // Setting it also stops glibc from raising the threshold as mapped blocks are freed.
  bool threshold = mallopt(M_MMAP_THRESHOLD, kCAllocatorMapAboveBytes) == 1;
  // NOLINTEND(concurrency-mt-unsafe)
  return arenas && threshold;
}

void trim_c_allocator() { (void)malloc_trim(0); }

TrimWhenQuiet::~TrimWhenQuiet() {
  if (source_) g_source_remove(source_);
}

void TrimWhenQuiet::request() {
  if (source_) g_source_remove(source_);
  source_ = g_timeout_add(delay_ms_, &TrimWhenQuiet::fire, this);
}

gboolean TrimWhenQuiet::fire(gpointer self) {
  auto* trim = static_cast<TrimWhenQuiet*>(self);
  // Returning G_SOURCE_REMOVE destroys this timer, so its id must not stay for request() or the
  // destructor to remove again.
  trim->source_ = 0;
  trim->trim_();
  // A new timer, because the interval changes from delay to period.
  if (trim->period_ms_) trim->source_ = g_timeout_add(trim->period_ms_, &TrimWhenQuiet::fire, self);
  return G_SOURCE_REMOVE;
}

}  // namespace bw::shell::gtk
