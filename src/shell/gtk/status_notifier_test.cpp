/*
 * Runs the pixel conversion over a table of tiny images, without a bus or a display.
 */
#include "shell/gtk/status_notifier.h"

#include <gtest/gtest.h>

namespace bw::shell::gtk {
namespace {

TEST(Argb32Pixmap, ReordersEachPixelToAlphaFirstOrRefusesAMismatchedImage) {
  struct Case {
    const char* name;
    Icon icon;
    // Empty stands for a refused image.
    std::vector<std::uint8_t> expected;
  };
  const Case cases[] = {
      {"one pixel", {1, 1, {0x11, 0x22, 0x33, 0x44}}, {0x44, 0x11, 0x22, 0x33}},
      {"two pixels keep their order",
       {2, 1, {0x10, 0x20, 0x30, 0xff, 0x01, 0x02, 0x03, 0x00}},
       {0xff, 0x10, 0x20, 0x30, 0x00, 0x01, 0x02, 0x03}},
      {"too few bytes", {2, 2, {1, 2, 3, 4}}, {}},
      {"too many bytes", {1, 1, {1, 2, 3, 4, 5}}, {}},
      {"no pixels", {0, 4, {}}, {}},
  };
  for (const auto& c : cases) {
    // A failed expectation does not stop the loop, so the other cases still run, and the name
    // tells which one failed.
    EXPECT_EQ(argb32_pixmap(c.icon), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace bw::shell::gtk
