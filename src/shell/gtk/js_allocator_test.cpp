#include "shell/gtk/js_allocator.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <cstdint>

namespace bw::shell::gtk {
namespace {

// The knobs are looked up by name in the JavaScriptCore this machine has: a WebKit update that
// renames them, or a new series, shows here before it shows as idle CPU in a game.
TEST(JsAllocator, PacesTheScavengerOfTheCheckedSeries) {
  if (!js_allocator_settings_checked()) {
    EXPECT_FALSE(pace_js_allocator());
    GTEST_SKIP() << "JavaScriptCore " << jsc_get_major_version() << "." << jsc_get_minor_version()
                 << " is not a series whose allocator settings were checked";
  }
  ASSERT_TRUE(pace_js_allocator());
  EXPECT_EQ(*static_cast<double*>(dlsym(RTLD_DEFAULT, "pas_scavenger_period_in_milliseconds")),
            15'000.0);
  EXPECT_EQ(*static_cast<std::uint64_t*>(dlsym(RTLD_DEFAULT, "pas_scavenger_max_epoch_delta")), 0u);
}

}  // namespace
}  // namespace bw::shell::gtk
