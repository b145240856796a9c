#include "overlay/visibility.h"

#include <gtest/gtest.h>

#include "overlay/test_support.h"

namespace bw::overlay {
namespace {

using namespace std::chrono_literals;
using shell::Json;
using testing::event;
using testing::FakeClock;
using testing::op;
using testing::TestApp;

constexpr std::size_t kOverlay = 0, kLanes = 1, kScout = 2, kMinimap = 3, kHud = 4;

OverlayConfig in_game(ItemsMode mode = ItemsMode::Tab) {
  OverlayConfig c;
  c.in_game = true;
  c.items_mode = mode;
  return c;
}

// Runs decide_tick at 50 ms steps, the way the thread does.
struct Ticks {
  explicit Ticks(OverlayConfig c) : config(c) {}
  // One tick with Tab held over the game or not; the changes it requests.
  TickActions tick(bool tab) {
    now += kTickInterval;
    bool rules_on = config.in_game && !hidden;
    return decide_tick(state, config, rules_on, {rules_on && tab, false}, now);
  }
  // The change requested for one row at each tick of a Tab pattern ('T' held, '.' not):
  // '+' shown, '-' hidden, '.' nothing.
  std::string run(std::size_t row, std::string_view pattern) {
    std::string out;
    for (char c : pattern) {
      auto change = tick(c == 'T').changes[row];
      out += change ? (*change ? '+' : '-') : '.';
    }
    return out;
  }
  OverlayConfig config;
  bool hidden = false;
  shell::Clock::TimePoint now = shell::Clock::TimePoint(1000s);
  LoopState state = start_state(now);
};

TEST(VisibilityTick, TabPatterns) {
  struct Case {
    std::string_view tab;
    std::string_view changes;
  } cases[] = {
      // Shown at the first tick that sees Tab, hidden at the second tick after the last one.
      {"TTTTT....", "+.....-.."},
      // One tick of Tab: the Tab state ends two ticks later, but the hide also waits for 120 ms
      // since the show, so it lands at the third tick.
      {"T.....", "+..-.."},
      // A hide held back by the 120 ms rule is dropped when Tab comes back meanwhile.
      {"T..TTT...", "+......-."},
      // A show wanted within 120 ms of the hide waits, and lands once they have passed.
      {"T...TTT...", "+..-..+..-"},
      // One wanted only briefly within that time never happens.
      {"T...T.....", "+..-......"},
  };
  for (const auto& c : cases) {
    Ticks ticks(in_game());
    EXPECT_EQ(ticks.run(kOverlay, c.tab), c.changes) << c.tab;
  }
}

TEST(VisibilityTick, GameRulesPerRow) {
  struct Case {
    const char* name;
    void (*edit)(OverlayConfig&);
    std::string_view tab;
    std::size_t row;
    std::string_view changes;
  } cases[] = {
      {"always shows without Tab", [](OverlayConfig& c) { c.items_mode = ItemsMode::Always; },
       "...", kOverlay, "+.."},
      {"off never shows", [](OverlayConfig& c) { c.items_mode = ItemsMode::Off; }, "TTT", kOverlay,
       "..."},
      {"lanes follow Tab", [](OverlayConfig& c) { c.lanes = true; }, "TT....", kLanes, "+..-.."},
      {"scout early shows without Tab", [](OverlayConfig& c) { c.scout = c.early = true; }, "...",
       kScout, "+.."},
      {"scout late follows Tab", [](OverlayConfig& c) { c.scout = true; }, ".T....", kScout,
       ".+..-."},
      {"minimap", [](OverlayConfig& c) { c.minimap = true; }, "..", kMinimap, "+."},
      {"hud", [](OverlayConfig& c) { c.hud = true; }, "..", kHud, "+."},
      {"no game: Tab does nothing",
       [](OverlayConfig& c) {
         c = OverlayConfig{};
         c.lanes = c.minimap = true;
       },
       "TTT", kLanes, "..."},
  };
  for (const auto& c : cases) {
    OverlayConfig config = in_game();
    c.edit(config);
    Ticks ticks(config);
    EXPECT_EQ(ticks.run(c.row, c.tab), c.changes) << c.name;
  }
}

TEST(VisibilityTick, PreviewsShowThroughTheHide) {
  for (bool game : {true, false}) {
    OverlayConfig config = in_game(ItemsMode::Always);
    config.in_game = game;
    config.lanes_preview = config.overlay_preview = config.minimap = true;
    Ticks ticks(config);
    ticks.hidden = true;
    auto changes = ticks.tick(true).changes;
    EXPECT_EQ(changes[kLanes], true) << game;
    EXPECT_EQ(changes[kMinimap], true) << game;
    EXPECT_FALSE(changes[kOverlay].has_value()) << game;
    EXPECT_FALSE(changes[kHud].has_value()) << game;  // the preview needs `hud` on
  }
}

TEST(VisibilityTick, MinimapSideChangesPlaceOnce) {
  OverlayConfig config;
  Ticks ticks(config);
  EXPECT_FALSE(ticks.tick(false).place_minimap);
  ticks.config.minimap_left = true;  // also the first push: the previous side starts right
  EXPECT_TRUE(ticks.tick(false).place_minimap);
  EXPECT_FALSE(ticks.tick(false).place_minimap);
  ticks.config.minimap_left = false;
  EXPECT_TRUE(ticks.tick(false).place_minimap);
}

TEST(Chord, FlipsOncePerPress) {
  // Keys down per tick: C(trl), S(hift), s; whether `hidden` flips.
  struct Case {
    std::vector<std::string_view> ticks;
    std::string flips;
  } cases[] = {
      {{"CSs", "CSs", "CSs"}, "+.."},           // holding flips once
      {{"CSs", "CS", "CSs"}, "+.+"},            // S released and pressed again
      {{"s", "Ss", "CSs"}, "..+"},              // S first, Ctrl last
      {{"CSs", "Ss", "CSs"}, "+.+"},            // Ctrl released for a tick
      {{"CS", "C", "Cs", "CSs", ""}, "...+."},  // the chord needs all three
  };
  for (const auto& c : cases) {
    LoopState state;
    std::string flips;
    for (auto keys : c.ticks) {
      ChordKeys k{keys.find('C') != keys.npos, keys.find('S') != keys.npos,
                  keys.find('s') != keys.npos};
      flips += chord_step(state, k) ? '+' : '.';
    }
    EXPECT_EQ(flips, c.flips) << c.ticks.size();
  }
}

TEST(Chord, ReadsShiftAndSOnlyBehindCtrl) {
  shell::headless::HeadlessInput input;
  input.set_keys({shell::Key::Shift, shell::Key::S});
  ChordKeys keys = read_chord(input);
  EXPECT_FALSE(keys.control || keys.shift || keys.s);
  input.set_keys({shell::Key::Control, shell::Key::Shift, shell::Key::S});
  keys = read_chord(input);
  EXPECT_TRUE(keys.control && keys.shift && keys.s);
}

TEST(TabPeek, ForegroundTitleMustMatchExactly) {
  struct Case {
    std::optional<std::string> title;
    bool tab;
  } cases[] = {
      {"League of Legends (TM) Client", true},
      {"Brindleway Overlay", true},
      {"Brindleway Lanes", true},
      {"Brindleway Minimap", true},
      {"Brindleway HUD", true},
      {"Brindleway Scouting", true},
      {"League of Legends (TM) Client ", false},
      {"League of Legends (TM) Client - Notes", false},
      {"league of legends (tm) client", false},
      {"Brindleway", false},
      {"", false},
      {std::nullopt, false},
  };
  shell::headless::HeadlessInput input;
  for (const auto& c : cases) {
    input.set_foreground(c.title);
    input.set_keys({shell::Key::Tab});
    EXPECT_EQ(tab_peek_active(input), c.tab) << c.title.value_or("(none)");
    input.set_keys({});
    EXPECT_FALSE(tab_peek_active(input)) << c.title.value_or("(none)");
  }
}

// The whole tick against the headless windows.
class VisibilityLoop : public ::testing::Test {
 protected:
  void tick() { visibility_tick(state, *app.overlays, app.handle, input, clock); }
  void push(const OverlayConfig& config) { set_overlay_state(*app.overlays, config); }

  TestApp app;
  shell::headless::HeadlessInput input;
  FakeClock clock;
  LoopState state = start_state(clock.now());
};

TEST_F(VisibilityLoop, NothingBeforeTheFirstPush) {
  input.set_keys({shell::Key::Tab, shell::Key::Control, shell::Key::Shift});
  input.set_foreground("League of Legends (TM) Client");
  for (int i = 0; i < 4; ++i) tick();
  EXPECT_TRUE(app.take().empty());
}

TEST_F(VisibilityLoop, TabShowsThePanelWithoutFocusAndTheChordHidesIt) {
  push(in_game());
  input.set_foreground("League of Legends (TM) Client");
  input.set_keys({shell::Key::Tab});
  tick();
  EXPECT_EQ(app.take(), (std::vector<Json>{
                            op("overlay", "set_ignore_cursor_events", {{"value", false}}),
                            op("overlay", "set_no_activate", {{"value", true}}),
                            op("overlay", "set_position", {{"x", 1564}, {"y", 216}}),
                            op("overlay", "show_no_activate"),
                            event("overlay", "overlay-shown"),
                        }));
  EXPECT_FALSE(app.window("overlay")->focused);

  // The chord flips `hidden` at once; the hide waits for 120 ms since the show.
  input.set_keys({shell::Key::Tab, shell::Key::Control, shell::Key::Shift, shell::Key::S});
  tick();
  EXPECT_TRUE(app.overlays->snapshot().hidden);
  tick();
  tick();
  EXPECT_EQ(app.take(), (std::vector<Json>{op("overlay", "hide")}));
  tick();
  EXPECT_TRUE(app.overlays->snapshot().hidden);  // held keys flip nothing more
}

// While the player looks at the main window the click-through overlays step aside (none may
// cover it); the build panel, off the main window here, and the placement previews stay.
TEST_F(VisibilityLoop, ClickThroughOverlaysStepAsideWhileMainIsInFront) {
  OverlayConfig config = in_game(ItemsMode::Always);
  config.scout = config.early = config.minimap = config.hud = true;
  push(config);
  input.set_foreground("League of Legends (TM) Client");
  auto shown = [&] {
    std::string out;
    for (const char* label : {"overlay", "scout", "minimap", "hud", "lanes"}) {
      out += app.window(label)->visible ? '+' : '.';
    }
    return out;
  };
  tick();
  EXPECT_EQ(shown(), "++++.");
  input.set_foreground("Brindleway");
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(shown(), "+....");
  // A preview shows whatever is in front.
  config.lanes = config.lanes_preview = config.overlay_preview = true;
  push(config);
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(shown(), "+.+++");
  config.lanes_preview = config.overlay_preview = false;
  push(config);
  // Only the exact title counts; back over the game every rule holds again.
  for (const char* title : {"Brindleway Settings", "League of Legends (TM) Client"}) {
    input.set_foreground(title);
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(shown(), "++++.") << title;
  }
  app.take();
}

TEST(RectanglesOverlap, SharedPixelsOnly) {
  struct Case {
    shell::Point at;
    shell::Size size;
    bool overlap;
  };
  // Against a 100 by 50 rectangle at (10, 20).
  const Case cases[] = {
      {{50, 30}, {10, 10}, true},                   // inside
      {{0, 0}, {300, 300}, true},                   // around it
      {{109, 69}, {5, 5}, true},                    // its last pixel
      {{110, 20}, {10, 10}, false},                 // touching its right edge
      {{10, 70}, {10, 10}, false},                  // touching its bottom edge
      {{-10, 20}, {20, 10}, false},                 // touching its left edge
      {{50, 30}, {0, 10}, false},                   // empty
      {{-2000000000, 0}, {4000000000u, 30}, true},  // no overflow on huge sizes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rectangles_overlap({10, 20}, {100, 50}, c.at, c.size), c.overlap)
        << c.at.x << "," << c.at.y << " " << c.size.width << "x" << c.size.height;
    EXPECT_EQ(rectangles_overlap(c.at, c.size, {10, 20}, {100, 50}), c.overlap);
  }
}

// The build panel takes clicks: dragged over the main window, it steps aside while the main
// window is in front, so that a click meant for the main window (Settings' Reset) reaches it.
TEST_F(VisibilityLoop, BuildPanelOverTheMainWindowStepsAsideWhileMainIsInFront) {
  push(in_game(ItemsMode::Always));
  input.set_foreground("League of Legends (TM) Client");
  tick();
  ASSERT_TRUE(app.window("overlay")->visible);
  auto main = app.handle.window("main");
  ASSERT_TRUE(main.has_value());
  ASSERT_TRUE(main->set_position({100, 100}).ok());
  auto settle = [&] {
    for (int i = 0; i < 3; ++i) tick();
  };
  struct Step {
    const char* foreground;
    shell::Point panel_at;
    bool shown;
  };
  const Step steps[] = {
      {"League of Legends (TM) Client", {500, 300}, true},   // over the main window, game in front
      {"Brindleway", {500, 300}, false},                     // main in front: aside
      {"Brindleway", {1300, 300}, true},                     // moved off the main window
      {"Brindleway", {1179, 859}, false},                    // one pixel over its corner
      {"League of Legends (TM) Client", {1179, 859}, true},  // back to the game
  };
  for (const Step& step : steps) {
    input.set_foreground(step.foreground);
    ASSERT_TRUE(app.handle.window("overlay")->set_position(step.panel_at).ok());
    settle();
    EXPECT_EQ(app.window("overlay")->visible, step.shown)
        << step.foreground << " " << step.panel_at.x;
  }
  app.take();
}

TEST_F(VisibilityLoop, MinimapSidePlacesTheHiddenWindow) {
  OverlayConfig config;
  config.minimap_left = true;
  push(config);
  tick();
  EXPECT_EQ(app.take(), (std::vector<Json>{
                            op("minimap", "set_size", {{"w", 594}, {"h", 594}}),
                            op("minimap", "set_position", {{"x", 0}, {"y", 486}}),
                        }));
  EXPECT_FALSE(app.window("minimap")->visible);
  config.minimap_left = false;
  push(config);
  tick();
  EXPECT_EQ(app.take(),
            (std::vector<Json>{op("minimap", "set_position", {{"x", 1326}, {"y", 486}})}));
}

}  // namespace
}  // namespace bw::overlay
