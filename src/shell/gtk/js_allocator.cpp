/*
 * Overwrites two of the allocator's own variables, found by symbol name in the running process,
 * once the version check has passed.
 */
#include "shell/gtk/js_allocator.h"

#include <dlfcn.h>
#include <jsc/jsc.h>

#include <cstdint>

namespace bw::shell::gtk {

namespace {

constexpr double kScavengerPeriodMs = 15'000.0;
constexpr std::uint64_t kEmptyForNs = 0;  // whatever is empty at a round goes back

}  // namespace

bool js_allocator_settings_checked() {
  return jsc_get_major_version() == 2 && jsc_get_minor_version() == 50;
}

bool pace_js_allocator() {
  if (!js_allocator_settings_checked()) return false;
  auto* period = static_cast<double*>(dlsym(RTLD_DEFAULT, "pas_scavenger_period_in_milliseconds"));
  auto* empty_for =
      static_cast<std::uint64_t*>(dlsym(RTLD_DEFAULT, "pas_scavenger_max_epoch_delta"));
  // Both lookups are checked before either write, so one missing symbol leaves both settings as
  // they were.
  if (!period || !empty_for) return false;
  *period = kScavengerPeriodMs;
  *empty_for = kEmptyForNs;
  return true;
}

}  // namespace bw::shell::gtk
