// Keyboard, pointer and foreground-window reads on Windows, for the overlay loops.
#pragma once

#include "shell/shell.h"

namespace bw::shell::win32 {

class Win32Input : public InputState {
 public:
  // The physical state of the key (GetAsyncKeyState), whichever window has the focus; for
  // LeftButton the primary button, also when the user swapped the buttons.
  bool key_down(Key key) const override;
  // The title of the foreground window (GetForegroundWindow, GetWindowTextW); nothing when no
  // window is in front.
  std::optional<std::string> foreground_title() const override;
  // The pointer's position on the virtual screen.
  std::optional<Point> cursor() const override;
};

}  // namespace bw::shell::win32
