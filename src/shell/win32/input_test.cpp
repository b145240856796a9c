#include "shell/win32/input.h"

#include <gtest/gtest.h>

namespace bw::shell::win32 {
namespace {

// Without keys pressed nothing reads as down, and the pointer has a place.
TEST(Input, IdleKeysAreUpAndThePointerIsSomewhere) {
  Win32Input input;
  for (const Key key : {Key::Tab, Key::Control, Key::Shift, Key::S}) {
    EXPECT_FALSE(input.key_down(key)) << int(key);
  }
  EXPECT_TRUE(input.cursor().has_value());
}

}  // namespace
}  // namespace bw::shell::win32
