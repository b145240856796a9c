/*
 * Checks where overlay panels land on a monitor and how large they become, first as plain
 * arithmetic in one table, then as the window operations a headless application records. The
 * `Showing` tests go through `set_overlay_visible` and compare the complete, ordered list that
 * `take()` returns. A `take()` whose result is dropped clears earlier operations, so the next
 * comparison sees only the step under test.
 */
#include "overlay/placement.h"

#include <gtest/gtest.h>

#include "overlay/test_support.h"

namespace bw::overlay {
namespace {

using shell::Json;
using testing::event;
using testing::op;
using testing::TestApp;

shell::Monitor monitor(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h) {
  return {"test", {x, y}, {w, h}, 1.0};
}

TEST(Placement, Arithmetic) {
  const auto full_hd = monitor(0, 0, 1920, 1080);
  struct Case {
    const char* name;
    PanelPlacement placement;
    shell::Monitor monitor;
    shell::Size outer;
    bool left;
    // Expected size: `lanes` keeps its width and gets the full monitor height, while the minimap
    // becomes a square of 55% of that height, 1080 * 55 / 100 = 594.
    shell::Size size;
    // Expected corner, monitor origin included. `overlay` sits at 1920 - 340 - 16 = 1564; with the
    // origin at -1920, 100 it moves to -1920 + 1564 = -356 and 100 + 216 = 316.
    shell::Point position;
  } cases[] = {
      {"overlay", PanelPlacement::RightUpper, full_hd, {340, 560}, false, {340, 560}, {1564, 216}},
      {"scout", PanelPlacement::LeftUpper, full_hd, {300, 420}, false, {300, 420}, {16, 129}},
      {"lanes", PanelPlacement::TopCenter, full_hd, {220, 600}, false, {220, 1080}, {850, 0}},
      {"minimap right",
       PanelPlacement::BottomCorner,
       full_hd,
       {640, 640},
       false,
       {594, 594},
       {1326, 486}},
      {"minimap left",
       PanelPlacement::BottomCorner,
       full_hd,
       {640, 640},
       true,
       {594, 594},
       {0, 486}},
      {"hud", PanelPlacement::BottomCenter, full_hd, {720, 540}, false, {756, 540}, {582, 540}},
      {"origin moves everything",
       PanelPlacement::RightUpper,
       monitor(-1920, 100, 1920, 1080),
       {340, 560},
       false,
       {340, 560},
       {-356, 316}},
      // Halving truncates toward zero: a difference of 3 gives 1, one of -3 gives -1.
      {"odd difference",
       PanelPlacement::TopCenter,
       full_hd,
       {1917, 10},
       false,
       {1917, 1080},
       {1, 0}},
      {"wider than the monitor",
       PanelPlacement::TopCenter,
       full_hd,
       {1923, 10},
       false,
       {1923, 1080},
       {-1, 0}},
      // Products that do not fit 32 bits.
      {"huge monitor",
       PanelPlacement::BottomCorner,
       monitor(0, 0, 4000000000u, 4000000000u),
       {640, 640},
       false,
       {2200000000u, 2200000000u},
       {1800000000, 1800000000}},
  };
  for (const auto& c : cases) {
    // The computed size, not the expected one, feeds the position, so a wrong size can fail both
    // checks of a case.
    shell::Size size = placement_size(c.placement, c.monitor, c.outer);
    EXPECT_EQ(size, c.size) << c.name;
    EXPECT_EQ(placement_position(c.placement, c.monitor, size, c.left), c.position) << c.name;
  }
}

class Showing : public ::testing::Test {
 protected:
  void show(const std::string& label, PanelPlacement placement) {
    set_overlay_visible(app.handle, label, true, placement);
  }
  // The operations one successful show must produce, in order: the window flags, then `placing`,
  // then the show, and the event last. `placing` is passed in because set_size appears only when
  // the size has to change.
  std::vector<Json> shown_ops(const std::string& label, bool ignore, std::vector<Json> placing) {
    std::vector<Json> ops = {op(label, "set_ignore_cursor_events", {{"value", ignore}}),
                             op(label, "set_no_activate", {{"value", true}})};
    ops.insert(ops.end(), placing.begin(), placing.end());
    ops.push_back(op(label, "show_no_activate"));
    ops.push_back(event(label, "overlay-shown"));
    return ops;
  }
  TestApp app;
};

TEST_F(Showing, EachWindowOnFullHd) {
  show("overlay", PanelPlacement::RightUpper);
  show("scout", PanelPlacement::LeftUpper);
  show("lanes", PanelPlacement::TopCenter);
  show("minimap", PanelPlacement::BottomCorner);
  show("hud", PanelPlacement::BottomCenter);
  std::vector<Json> expected;
  auto add = [&](std::vector<Json> ops) {
    expected.insert(expected.end(), ops.begin(), ops.end());
  };
  add(shown_ops("overlay", false, {op("overlay", "set_position", {{"x", 1564}, {"y", 216}})}));
  add(shown_ops("scout", true, {op("scout", "set_position", {{"x", 16}, {"y", 129}})}));
  add(shown_ops("lanes", true,
                {op("lanes", "set_size", {{"w", 220}, {"h", 1080}}),
                 op("lanes", "set_position", {{"x", 850}, {"y", 0}})}));
  add(shown_ops("minimap", true,
                {op("minimap", "set_size", {{"w", 594}, {"h", 594}}),
                 op("minimap", "set_position", {{"x", 1326}, {"y", 486}})}));
  add(shown_ops("hud", true,
                {op("hud", "set_size", {{"w", 756}, {"h", 540}}),
                 op("hud", "set_position", {{"x", 582}, {"y", 540}})}));
  // One `take()` covers all five shows, so the order between windows is compared too.
  EXPECT_EQ(app.take(), expected);
}

TEST_F(Showing, ResizesOnlyWhenTheSizeDiffers) {
  show("minimap", PanelPlacement::BottomCorner);
  app.take();
  // The first show left the window at 594 by 594, so only the position is sent again.
  show("minimap", PanelPlacement::BottomCorner);
  EXPECT_EQ(app.take(),
            shown_ops("minimap", true, {op("minimap", "set_position", {{"x", 1326}, {"y", 486}})}));

  // Only the height of `lanes` is compared.
  ASSERT_TRUE(app.backend().set_size("lanes", {500, 1080}).ok());
  // Drops whatever the direct resize recorded.
  app.take();
  show("lanes", PanelPlacement::TopCenter);
  // The width of 500 survives and is centred: (1920 - 500) / 2 = 710.
  EXPECT_EQ(app.take(),
            shown_ops("lanes", true, {op("lanes", "set_position", {{"x", 710}, {"y", 0}})}));
}

TEST_F(Showing, HideOnlyHides) {
  show("hud", PanelPlacement::BottomCenter);
  app.take();
  set_overlay_visible(app.handle, "hud", false, PanelPlacement::BottomCenter);
  // An unknown label must add no operation and no event.
  set_overlay_visible(app.handle, "no-such-window", true, PanelPlacement::BottomCenter);
  EXPECT_EQ(app.take(), (std::vector<Json>{op("hud", "hide")}));
}

TEST_F(Showing, SavedPanelPositionAndReset) {
  // Saved on a 2560x1440 monitor, the spot is scaled to the current one: 2000 * 1920 / 2560 = 1500
  // and 300 * 1080 / 1440 = 225.
  app.panel->save(2000, 300, 2560, 1440);
  show("overlay", PanelPlacement::RightUpper);
  EXPECT_EQ(app.take(), shown_ops("overlay", false,
                                  {op("overlay", "set_position", {{"x", 1500}, {"y", 225}})}));

  set_overlay_visible(app.handle, "overlay", false, PanelPlacement::RightUpper);
  app.take();
  reset_overlay_position(app.handle);  // at once, while hidden
  EXPECT_EQ(app.take(),
            (std::vector<Json>{op("overlay", "set_position", {{"x", 1564}, {"y", 216}})}));
  // The reset also forgets the saved spot, yet must not bring the hidden window back.
  EXPECT_FALSE(app.panel->saved().has_value());
  EXPECT_FALSE(app.window("overlay")->visible);
}

}  // namespace
}  // namespace bw::overlay
