// Keyboard, pointer and foreground-window reads from X11, on a display connection of its own.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "shell/shell.h"

// Xlib's Display, kept out of this header (its macros clash with C++ names).
// A forward declaration of the C library's own struct tag:
// NOLINTNEXTLINE(bugprone-reserved-identifier)
struct _XDisplay;

namespace bw::shell::gtk {

class X11Input : public InputState {
 public:
  // Opens its own connection to $DISPLAY; without one every key is up and nothing is in front.
  // `resync`: how long a read of the keyboard answers for while no key event comes, and a read
  // of the foreground window's title while the server reports no change to it.
  explicit X11Input(std::chrono::milliseconds resync = std::chrono::seconds(1));
  ~X11Input() override;
  X11Input(const X11Input&) = delete;
  X11Input& operator=(const X11Input&) = delete;

  bool key_down(Key key) const override;
  std::optional<std::string> foreground_title() const override;
  std::optional<Point> cursor() const override;

 private:
  // X11 ids (windows, atoms) are unsigned longs; key codes are bytes.
  using XId = unsigned long;
  bool keycode_down(const char keys[32], unsigned char code) const;
  // Takes every event waiting on the connection, without waiting, and marks what they change:
  // the keyboard (key events, mapping notices) or the foreground title (property notices).
  // `read`: whether to read the connection for them too, or only take those already read (a
  // round trip reads the events that came before its reply). Under `mu_`.
  void take_events(bool read) const;
  // The thread that waits for events: it sleeps until the server sends something or a resync is
  // due, and then reads again what changed (the keyboard on key events, the title on property
  // notices) into what the loop's ticks take. So a tick never makes a round trip to the server
  // nor waits for one, and the replies wake only this thread.
  void wait_for_events() const;
  // The waiter's reads: whatever the events marked or `resync` made due at `now`. Under `mu_`.
  // Returns whether a read took events that mark something again.
  bool read_what_changed(std::chrono::steady_clock::time_point now) const;
  // Whether the waiter thread keeps the keyboard (with raw key events) and the title read.
  bool waiter_reads_keys() const { return raw_keys_ && waiter_.joinable(); }
  bool waiter_reads_title() const { return waiter_.joinable(); }
  // The keyboard's state. Where the server reports key presses and releases (XInput 2.1 raw
  // events), the waiter reads it again on each key event and at least every `resync`, and this
  // copies what it read. Elsewhere one read serves every key asked within a few milliseconds (a
  // loop tick asks for several keys in a row).
  std::array<char, 32> keys() const;
  // The title of the window in front, read from the server.
  std::optional<std::string> read_title() const;
  std::optional<XId> active_window() const;
  std::optional<std::string> text_property(XId window, XId property, XId type) const;

  // Xlib connections are not thread-safe: every read holds this lock for its round trip.
  mutable std::mutex mu_;
  // Guards the keyboard and title as last read, which the waiter writes and the ticks copy,
  // apart from `mu_`, so that a tick never waits for a round trip.
  mutable std::mutex read_mu_;
  _XDisplay* display_ = nullptr;
  unsigned char tab_ = 0, s_ = 0, control_l_ = 0, control_r_ = 0, shift_l_ = 0, shift_r_ = 0;
  XId net_active_window_ = 0, net_wm_name_ = 0, utf8_string_ = 0;
  bool raw_keys_ = false;  // key presses and releases arrive as events
  std::chrono::milliseconds resync_;
  mutable std::array<char, 32> keymap_{};
  mutable std::chrono::steady_clock::time_point keymap_read_{};
  mutable std::atomic<bool> keys_changed_ = false;
  // The foreground title as last read. The server reports a change of the root window's active
  // window and of that window's name as property notices, so one read serves until one of them
  // comes, and at most `resync`: a loop tick in which nothing changed in front costs no round
  // trip to the server.
  mutable std::optional<std::string> title_;
  mutable std::optional<XId> title_window_;  // the window whose property notices are asked for
  mutable std::chrono::steady_clock::time_point title_read_{};
  mutable std::atomic<bool> title_changed_ = false;
  int wake_fd_ = -1;  // written once to end the waiting thread
  std::thread waiter_;
};

}  // namespace bw::shell::gtk
