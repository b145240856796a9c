// The tray icon in wine's notification area, and what its mouse messages do.
#include "shell/win32/tray.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <atomic>
#include <thread>

#include "shell/win32/test_support.h"

namespace bw::shell::win32 {
namespace {

using testing::eventually;

// What the handlers made by spec() have received. They hold a reference to it, so a test declares
// it before the tray: locals are destroyed in reverse order, and the tray goes first.
struct Seen {
  std::vector<std::string> items;
  std::vector<TrayIconEvent> events;
};

TraySpec spec(Seen& seen, bool menu_on_left_click = false) {
  TraySpec s;
  s.id = "main";
  s.tooltip = "Brindleway";
  // Two by two pixels of four bytes make the 16 bytes, all 0xFF: opaque white.
  s.image = Icon{2, 2, Bytes(16, 0xFF)};
  s.menu = {{"open", "Open Brindleway", true, std::nullopt}, {"quit", "Quit", true, std::nullopt}};
  s.menu_on_left_click = menu_on_left_click;
  s.on_menu = [&seen](const std::string& id) { seen.items.push_back(id); };
  s.on_icon = [&seen](const TrayIconEvent& event) { seen.events.push_back(event); };
  return s;
}

// Watches for the pop-up menu (window class "#32768") from another thread and, when it opens,
// picks the item at `index` with the keyboard; or, for index -1, closes it with Escape.
class MenuPicker {
 public:
  // SendMessageW does not return until the message is handled, so the test's own thread cannot
  // press keys while the menu is up. The thread gives up after 20 seconds if no menu appears.
  explicit MenuPicker(int index) {
    thread_ = std::thread([this, index] {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!stop_ && std::chrono::steady_clock::now() < end) {
        HWND menu = FindWindowW(L"#32768", nullptr);
        if (menu && IsWindowVisible(menu)) {
          // Set before the keys are posted: once they close the menu, the test's thread goes on
          // and reads it.
          opened_ = true;
          if (index < 0) {
            PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
          } else {
            // A pop-up opened with no item selected takes the first Down as a move to item 0, so
            // index 0 needs one press and index 1 two.
            for (int i = 0; i <= index; ++i) PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
            PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
          }
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  // The flag ends the wait early when no menu came. The join must follow, as destroying a running
  // std::thread ends the program.
  ~MenuPicker() {
    stop_ = true;
    thread_.join();
  }
  bool opened() const { return opened_; }

 private:
  std::atomic<bool> stop_{false}, opened_{false};
  std::thread thread_;
};

// Packs a message as version 4 does: the event in the low word of lparam, the icon's id in the
// high word, and the screen position (x 1800, y 1050) in wparam. The window belongs to this
// thread, so its handlers have run when SendMessageW returns.
void send_icon_message(const TrayIcon& tray, UINT event) {
  SendMessageW(tray.message_window(), TrayIcon::kCallbackMessage, MAKEWPARAM(1800, 1050),
               MAKELPARAM(event, TrayIcon::kIconId));
}

TEST(Tray, TheIconIsAddedWithVersion4AndRemovedAtTheEnd) {
  Seen seen;
  auto tray = TrayIcon::create(spec(seen));
  ASSERT_TRUE(tray.ok()) << tray.error();
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = (*tray)->message_window();
  data.uID = TrayIcon::kIconId;
  data.uFlags = NIF_TIP;
  wcscpy(data.szTip, L"Brindleway");
  // Only an icon that is there can be modified.
  EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
  // Copied while the tray still exists, since reset() destroys the object that knows it.
  const HWND window = (*tray)->message_window();
  tray->reset();
  data.hWnd = window;
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data));
}

TEST(Tray, ALeftReleaseIsReportedAndOpensNoMenu) {
  Seen seen;
  auto tray = TrayIcon::create(spec(seen));
  ASSERT_TRUE(tray.ok()) << tray.error();
  // No menu is expected; should one open, Escape closes it, so the test fails instead of hanging.
  MenuPicker picker(-1);
  send_icon_message(**tray, WM_LBUTTONDOWN);
  send_icon_message(**tray, WM_LBUTTONUP);
  ASSERT_EQ(seen.events.size(), 2u);
  EXPECT_EQ(seen.events[0].button, MouseButton::Left);
  EXPECT_EQ(seen.events[0].state, ButtonState::Down);
  EXPECT_EQ(seen.events[1].kind, TrayIconEvent::Kind::Click);
  EXPECT_EQ(seen.events[1].button, MouseButton::Left);
  EXPECT_EQ(seen.events[1].state, ButtonState::Up);
  EXPECT_FALSE(picker.opened());
  EXPECT_TRUE(seen.items.empty());
}

TEST(Tray, TheContextMenuRequestOpensTheMenuAndAChoiceReachesTheHandler) {
  struct Case {
    int index;
    std::vector<std::string> items;
  };
  for (const Case& c : {Case{0, {"open"}}, Case{1, {"quit"}}, Case{-1, {}}}) {
    Seen seen;
    auto tray = TrayIcon::create(spec(seen));
    ASSERT_TRUE(tray.ok()) << tray.error();
    // A new picker for each case, as its thread ends after one menu.
    MenuPicker picker(c.index);
    // The right button's release comes as the system's context-menu request.
    send_icon_message(**tray, WM_RBUTTONUP);
    EXPECT_FALSE(picker.opened());
    send_icon_message(**tray, WM_CONTEXTMENU);
    EXPECT_TRUE(picker.opened());
    EXPECT_EQ(seen.items, c.items) << c.index;
  }
}

TEST(Tray, WithTheMenuOnALeftClickTheLeftReleaseOpensIt) {
  Seen seen;
  auto tray = TrayIcon::create(spec(seen, true));
  ASSERT_TRUE(tray.ok()) << tray.error();
  MenuPicker picker(0);
  send_icon_message(**tray, WM_LBUTTONUP);
  EXPECT_TRUE(picker.opened());
  EXPECT_EQ(seen.items, std::vector<std::string>{"open"});
}

TEST(Tray, IconsFromRgba) {
  // 16 by 16 pixels of four bytes: 1024 bytes, the length that fits the size.
  EXPECT_NE(icon_from_rgba(Icon{16, 16, Bytes(16 * 16 * 4, 0x80)}), nullptr);
  // A pixel buffer of the wrong length makes no icon (and no read past its end).
  EXPECT_EQ(icon_from_rgba(Icon{16, 16, Bytes(10, 0)}), nullptr);
  EXPECT_EQ(icon_from_rgba(Icon{0, 0, {}}), nullptr);
}

}  // namespace
}  // namespace bw::shell::win32
