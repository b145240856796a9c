// The native windows under wine: styles, placement, frame, activation and click-through read
// back from the system.
#include "shell/win32/window.h"

#include <gtest/gtest.h>

#include "config/config.h"
#include "shell/win32/test_support.h"
#include "text/text_win32.h"

namespace bw::shell::win32 {
namespace {

using testing::eventually;
using testing::GameWindow;

// The main window and the first overlay, as the program configures them.
WindowConfig config_of(const std::string& label) {
  // Labels are compared exactly and the first match is returned by value, so a test may change its
  // copy freely.
  for (auto& window : config::windows()) {
    if (window.label == label) return window;
  }
  // ADD_FAILURE marks the test as failed but does not end it; the caller goes on with a default
  // config.
  ADD_FAILURE() << "no window " << label;
  return {};
}
WindowConfig main_config() { return config_of("main"); }
WindowConfig overlay_config() { return config_of("overlay"); }

// gtest's ASSERT macros need a function that returns void, so a failed creation is recorded with
// EXPECT and its error text, and the caller gets nullptr. Check the pointer before using it.
std::unique_ptr<Win32Window> make(const WindowConfig& config,
                                  Win32Window::EventHandler on_event = {}) {
  auto window = Win32Window::create(config, std::move(on_event));
  EXPECT_TRUE(window.ok()) << window.error();
  return window ? std::move(*window) : nullptr;
}

LONG_PTR style(HWND hwnd) { return GetWindowLongPtrW(hwnd, GWL_STYLE); }
LONG_PTR ex_style(HWND hwnd) { return GetWindowLongPtrW(hwnd, GWL_EXSTYLE); }

TEST(Window, TheStylesOfTheMainWindowAndOfAnOverlayReadBack) {
  struct Case {
    WindowConfig config;
    // Masks for the two style words. Each bit of a has_ mask must be set, hence the comparison
    // with the whole mask instead of with 0; no bit of a lacks_ mask may be. WS_CAPTION is two
    // bits, WS_BORDER and WS_DLGFRAME, so lacking it here means that both are clear.
    LONG_PTR has_style, lacks_style, has_ex, lacks_ex;
  };
  const Case cases[] = {
      {main_config(), WS_POPUP | WS_THICKFRAME, WS_CAPTION, WS_EX_APPWINDOW,
       WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT},
      {overlay_config(), WS_POPUP, WS_THICKFRAME | WS_CAPTION,
       WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, WS_EX_APPWINDOW | WS_EX_TRANSPARENT},
  };
  for (const auto& c : cases) {
    auto window = make(c.config);
    ASSERT_TRUE(window);
    const HWND hwnd = window->hwnd();
    EXPECT_EQ(style(hwnd) & c.has_style, c.has_style) << c.config.label;
    EXPECT_EQ(style(hwnd) & c.lacks_style, 0) << c.config.label;
    EXPECT_EQ(ex_style(hwnd) & c.has_ex, c.has_ex) << c.config.label;
    EXPECT_EQ(ex_style(hwnd) & c.lacks_ex, 0) << c.config.label;
    // Created hidden, with its title.
    EXPECT_FALSE(IsWindowVisible(hwnd)) << c.config.label;
    // GetWindowTextW writes at most 63 characters and the terminator here, so a longer configured
    // title would be cut and fail the comparison.
    wchar_t title[64] = {};
    GetWindowTextW(hwnd, title, 64);
    EXPECT_EQ(text::narrow(title), c.config.title);
  }
}

TEST(Window, TheSixConfiguredWindowsAreCreatedHiddenAndOnlyMainHasATaskbarButton) {
  const auto configs = config::windows();
  ASSERT_EQ(configs.size(), 6u);
  for (const auto& c : configs) {
    auto window = make(c);
    ASSERT_TRUE(window) << c.label;
    EXPECT_FALSE(*window->is_visible()) << c.label;
    // Turns each expectation round: for "main" the first and the last style below must be set and
    // the three between them clear, for the other labels the reverse.
    const bool main = c.label == "main";
    EXPECT_EQ((ex_style(window->hwnd()) & WS_EX_APPWINDOW) != 0, main) << c.label;
    EXPECT_EQ((ex_style(window->hwnd()) & WS_EX_TOOLWINDOW) != 0, !main) << c.label;
    EXPECT_EQ((ex_style(window->hwnd()) & WS_EX_NOACTIVATE) != 0, !main) << c.label;
    EXPECT_EQ((ex_style(window->hwnd()) & WS_EX_TOPMOST) != 0, !main) << c.label;
    EXPECT_EQ((style(window->hwnd()) & WS_THICKFRAME) != 0, main) << c.label;
    // The configured numbers are the outer size, so the WS_THICKFRAME of the main window must not
    // add to them.
    EXPECT_EQ(*window->outer_size(),
              (Size{static_cast<std::uint32_t>(c.width), static_cast<std::uint32_t>(c.height)}))
        << c.label;
  }
}

TEST(Window, PlacementReadsBackExactly) {
  auto window = make(overlay_config());
  ASSERT_TRUE(window);
  // Created at its configured size (scale 1 on the test desktop).
  EXPECT_EQ(*window->outer_size(), (Size{340, 560}));
  ASSERT_TRUE(window->show_no_activate().ok());
  // The last two places reach beyond the 1920 x 1080 desktop: 20 + 1080 ends at 1100, and -30
  // starts left of the edge while 900 + 594 ends at 1494. They must come back as given, not moved
  // or shrunk to fit.
  for (const auto& [position, size] :
       {std::pair{Point{100, 150}, Size{340, 560}}, std::pair{Point{1500, 20}, Size{220, 1080}},
        std::pair{Point{-30, 900}, Size{594, 594}}}) {
    // Both values are read only after both calls, so a set_size that moved the window would show
    // up as well.
    ASSERT_TRUE(window->set_position(position).ok());
    ASSERT_TRUE(window->set_size(size).ok());
    EXPECT_EQ(*window->outer_position(), position);
    EXPECT_EQ(*window->outer_size(), size);
    // Asks the system directly, so an error shared by the window's own setters and getters cannot
    // hide. Bottom is exclusive: at y 20 with height 1080 it is 1100, and the difference is the
    // height.
    RECT rect;
    GetWindowRect(window->hwnd(), &rect);
    EXPECT_EQ(rect.left, position.x);
    EXPECT_EQ(rect.bottom - rect.top, static_cast<LONG>(size.height));
  }
}

TEST(Window, TheMainWindowIsFramelessAndKeepsItsMinimumSize) {
  auto window = make(main_config());
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->show().ok());
  ASSERT_TRUE(eventually([&] { return *window->is_visible(); }));
  // No frame: the page gets the whole window.
  EXPECT_EQ(*window->inner_size(), *window->outer_size());
  EXPECT_EQ(*window->outer_size(), (Size{1080, 760}));
  // Starts zeroed, so the minimum found below was written while the message was handled.
  // SendMessageW returns only after that, which is why a pointer to a local variable will do.
  MINMAXINFO limits{};
  SendMessageW(window->hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 760);
  EXPECT_EQ(limits.ptMinTrackSize.y, 560);

  // Each step waits until the window manager has followed it as well (see x_window_facts).
  ASSERT_TRUE(testing::x_window_follows(window->hwnd()));
  ASSERT_TRUE(window->minimize().ok());
  EXPECT_TRUE(eventually([&] { return *window->is_minimized(); }));
  ASSERT_TRUE(testing::x_window_follows(window->hwnd()));
  ASSERT_TRUE(window->unminimize().ok());
  EXPECT_TRUE(eventually([&] { return !*window->is_minimized(); }));
  ASSERT_TRUE(testing::x_window_follows(window->hwnd()));
  // The same call is made twice: the first maximizes, the second has to restore.
  ASSERT_TRUE(window->toggle_maximize().ok());
  EXPECT_TRUE(eventually([&] { return *window->is_maximized(); }));
  ASSERT_TRUE(testing::x_window_follows(window->hwnd()));
  ASSERT_TRUE(window->toggle_maximize().ok());
  EXPECT_TRUE(eventually([&] { return !*window->is_maximized(); }));
  ASSERT_TRUE(testing::x_window_follows(window->hwnd()));
  // After minimizing and maximizing, the window must be back at the size it was created with, not
  // at one left over from either state.
  EXPECT_EQ(*window->outer_size(), (Size{1080, 760}));
}

TEST(Window, AnOverlayShownOverTheGameLeavesItTheForeground) {
  GameWindow game;
  // The game has to be in front before the overlay appears, or finding it there afterwards would
  // prove nothing.
  ASSERT_TRUE(eventually([&] { return game.in_front(); }));
  auto overlay = make(overlay_config());
  ASSERT_TRUE(overlay);
  ASSERT_TRUE(overlay->set_position({200, 200}).ok());
  ASSERT_TRUE(overlay->show_no_activate().ok());
  EXPECT_TRUE(eventually([&] { return *overlay->is_visible(); }));
  // Clicking it does not activate it either.
  SendMessageW(overlay->hwnd(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(game.hwnd()),
               MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  // Handles whatever the show and the mouse message left in the queue, so that a late activation
  // would be seen by the next check.
  testing::pump_messages();
  EXPECT_TRUE(game.in_front());
  // MA_NOACTIVATE refuses the activation but keeps the mouse message, so the overlay's page can
  // still be clicked; MA_NOACTIVATEANDEAT would drop the click.
  EXPECT_EQ(
      SendMessageW(overlay->hwnd(), WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
      MA_NOACTIVATE);
  EXPECT_TRUE(ex_style(overlay->hwnd()) & WS_EX_TOPMOST);
  // A shown main window takes the focus.
  auto main = make(main_config());
  ASSERT_TRUE(main->show().ok());
  ASSERT_TRUE(main->set_focus().ok());
  // The counterpart to the overlay: the foreground can change on this desktop, so the game keeping
  // it above was the overlay's doing.
  EXPECT_TRUE(eventually([&] { return GetForegroundWindow() == main->hwnd(); }));
}

TEST(Window, ClickThroughPassesThePointerToTheWindowBelow) {
  GameWindow game;
  ASSERT_TRUE(eventually([&] { return game.in_front(); }));
  auto overlay = make(overlay_config());
  ASSERT_TRUE(overlay);
  ASSERT_TRUE(overlay->set_position({300, 100}).ok());
  ASSERT_TRUE(overlay->show_no_activate().ok());
  ASSERT_TRUE(eventually([&] { return *overlay->is_visible(); }));
  // A real click of the X pointer inside the overlay, once the window manager shows both
  // windows as wine has them. Each click lands on a point of its own: xdotool starts late on a
  // loaded machine, and a late click of an earlier step must not count for a later one.
  int step = 0;
  auto click = [&] {
    EXPECT_TRUE(testing::x_window_follows(game.hwnd()));
    EXPECT_TRUE(testing::x_window_follows(overlay->hwnd()));
    testing::pump_messages();
    // The three clicks land at y 380, 400 and 420. The overlay, 340 x 560 at (300, 100), spans x
    // 300 to 640 and y 100 to 660, so each of them is inside it.
    const POINT point{470, 380 + 20 * step++};
    EXPECT_TRUE(testing::xdotool(
        {L"mousemove", std::to_wstring(point.x), std::to_wstring(point.y), L"click", L"1"}));
    // Either the game hears it within the limit, or it never does.
    return eventually([&] { return game.clicked_at(point); }, std::chrono::seconds(5));
  };
  // Without click-through the overlay takes the click itself. A click that is expected to miss the
  // game waits out the whole five seconds.
  EXPECT_FALSE(click());

  ASSERT_TRUE(overlay->set_ignore_cursor_events(true).ok());
  // The system passes the mouse to the windows below when both styles are set together, so both
  // are checked.
  EXPECT_EQ(ex_style(overlay->hwnd()) & (WS_EX_LAYERED | WS_EX_TRANSPARENT),
            WS_EX_LAYERED | WS_EX_TRANSPARENT);
  EXPECT_TRUE(click());
  // Rules out that the click reached the game only because the overlay had gone.
  EXPECT_TRUE(*overlay->is_visible());

  ASSERT_TRUE(overlay->set_ignore_cursor_events(false).ok());
  // Only WS_EX_TRANSPARENT has to go for the overlay to take clicks again; WS_EX_LAYERED may stay.
  EXPECT_EQ(ex_style(overlay->hwnd()) & WS_EX_TRANSPARENT, 0);
  EXPECT_FALSE(click());
}

TEST(Window, NoActivateCanBeSwitched) {
  // The main window starts without WS_EX_NOACTIVATE, so switching it on is a visible change; an
  // overlay already has it.
  auto window = make(main_config());
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->set_no_activate(true).ok());
  EXPECT_TRUE(ex_style(window->hwnd()) & WS_EX_NOACTIVATE);
  ASSERT_TRUE(window->set_no_activate(false).ok());
  EXPECT_FALSE(ex_style(window->hwnd()) & WS_EX_NOACTIVATE);
}

TEST(Window, ACloseRequestCanBePreventedElseTheWindowEnds) {
  // The handler captures `kinds` and `prevent` by reference. They are declared before the window,
  // so they outlive it and any event it sends while it goes away.
  std::vector<WindowEvent::Kind> kinds;
  bool prevent = true;
  auto window = make(main_config(), [&](WindowEvent& event) {
    kinds.push_back(event.kind);
    if (event.kind == WindowEvent::Kind::CloseRequested) event.prevent_close = prevent;
  });
  ASSERT_TRUE(window);
  // close() succeeds even when the handler prevents the closing; only exists() tells whether the
  // window ended.
  ASSERT_TRUE(window->close().ok());
  EXPECT_TRUE(window->exists());
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), WindowEvent::Kind::CloseRequested), 1);

  prevent = false;
  ASSERT_TRUE(window->close().ok());
  EXPECT_FALSE(window->exists());
  // Destroyed has to be the last event, with nothing reported after it.
  EXPECT_EQ(kinds.back(), WindowEvent::Kind::Destroyed);
  // Operations on a closed window fail with a text; none crashes.
  EXPECT_EQ(window->show().error(), "the window was closed");
  EXPECT_FALSE(window->outer_position().ok());
}

TEST(Monitors, TheDesktopsMonitorWithItsScale) {
  const auto monitors = available_monitors();
  ASSERT_FALSE(monitors.empty());
  const auto primary = primary_monitor();
  ASSERT_TRUE(primary.has_value());
  // Windows puts the origin of the desktop's coordinates at the primary monitor's top left corner;
  // other monitors may have negative positions.
  EXPECT_EQ(primary->position, (Point{0, 0}));
  // The X session of the tests is 1920 x 1080 at 96 DPI.
  EXPECT_EQ(primary->size, (Size{1920, 1080}));
  EXPECT_DOUBLE_EQ(primary->scale_factor, 1.0);
  EXPECT_FALSE(primary->name.empty());

  auto window = make(overlay_config());
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->set_position({50, 50}).ok());
  const auto current = window->current_monitor();
  // Two things can be absent: the call may fail, or it may succeed without finding a monitor. Both
  // are ruled out before the double dereference below.
  ASSERT_TRUE(current.ok() && current->has_value());
  EXPECT_EQ((*current)->name, primary->name);
  EXPECT_DOUBLE_EQ(*window->scale_factor(), 1.0);
}

}  // namespace
}  // namespace bw::shell::win32
