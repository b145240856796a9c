// What the visibility loop reads, driven from the X side with xdotool while a window titled as
// the game is in front of the wine desktop.
#include "shell/win32/input.h"

#include <gtest/gtest.h>

#include "shell/win32/test_support.h"

namespace bw::shell::win32 {
namespace {

using testing::eventually;
using testing::GameWindow;
using testing::xdotool;

// Checks Win32Input against real input: xdotool presses keys and moves the pointer, and the tests
// poll through eventually until the change shows. Each test gets its own game window, which must
// be in front before the body runs.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(eventually([&] { return game.in_front(); }));
  }
  // Releases each key the tests press, so that one that stops at a failed assertion leaves none
  // held for the next.
  void TearDown() override { xdotool({L"keyup", L"Tab", L"ctrl", L"shift", L"s"}); }
  GameWindow game;
  Win32Input input;
};

TEST_F(InputTest, TheForegroundTitleIsTheGamesWindow) {
  EXPECT_EQ(input.foreground_title(), "League of Legends (TM) Client");
  GameWindow other(L"Zoë — 日本");
  ASSERT_TRUE(eventually([&] { return other.in_front(); }));
  EXPECT_EQ(input.foreground_title(), "Zoë — 日本");
}

TEST_F(InputTest, TabIsDownWhileHeld) {
  EXPECT_FALSE(input.key_down(Key::Tab));
  ASSERT_TRUE(xdotool({L"keydown", L"Tab"}));
  EXPECT_TRUE(eventually([&] { return input.key_down(Key::Tab); }));
  // Checked once Tab has been seen down, so it shows that one key does not read as another.
  EXPECT_FALSE(input.key_down(Key::S));
  ASSERT_TRUE(xdotool({L"keyup", L"Tab"}));
  EXPECT_TRUE(eventually([&] { return !input.key_down(Key::Tab); }));
}

TEST_F(InputTest, TheCtrlShiftSChordReadsAsItsThreeKeys) {
  ASSERT_TRUE(xdotool({L"keydown", L"ctrl+shift+s"}));
  EXPECT_TRUE(eventually([&] {
    return input.key_down(Key::Control) && input.key_down(Key::Shift) && input.key_down(Key::S);
  }));
  EXPECT_FALSE(input.key_down(Key::Tab));
  ASSERT_TRUE(xdotool({L"keyup", L"ctrl+shift+s"}));
  // All three must read as up in the same poll.
  EXPECT_TRUE(eventually([&] {
    return !input.key_down(Key::Control) && !input.key_down(Key::Shift) && !input.key_down(Key::S);
  }));
}

TEST_F(InputTest, TheCursorFollowsThePointer) {
  // Two different targets, so a pointer that never moves cannot match both.
  for (const Point target : {Point{123, 234}, Point{700, 400}}) {
    ASSERT_TRUE(xdotool({L"mousemove", std::to_wstring(target.x), std::to_wstring(target.y)}));
    EXPECT_TRUE(eventually([&] { return input.cursor() == target; }))
        << target.x << "," << target.y;
  }
}

}  // namespace
}  // namespace bw::shell::win32
