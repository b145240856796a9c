/*
 * Shows an icon in the notification area and turns what the user does with it into callbacks.
 * Explorer sends the icon's events to a hidden window, whose procedure finds the TrayIcon through
 * the window's user data and passes them to handle(). From there they go to the icon callback or
 * open the menu, whose choice goes to the menu callback. Both callbacks run on the thread that
 * created the window, which must therefore dispatch messages. The object owns the window and the
 * icon handle, and its destructor releases both.
 */
#include "shell/win32/tray.h"

#include "text/text_win32.h"

// After windows.h, which it needs.
#include <shellapi.h>
#include <windowsx.h>

#include <cstring>

namespace bw::shell::win32 {

namespace {

constexpr const wchar_t* kTrayClass = L"BrindlewayTray";
// Menu commands are the item's index plus this.
constexpr UINT kFirstCommand = 1;

// The window and the id together identify the icon, so adding and deleting must both start from
// this.
NOTIFYICONDATAW icon_data(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = TrayIcon::kIconId;
  return data;
}

}  // namespace

// Builds an icon from RGBA bytes by copying them into a 32-bit bitmap and pairing it with a mask.
// The caller owns the result and frees it with DestroyIcon; null means a bad size or a failed
// Windows call.
HICON icon_from_rgba(const Icon& image) {
  // The copy below trusts this length: a 16x16 image must have exactly 1024 bytes. Widening the
  // first factor keeps the product from being computed in a narrower type.
  if (image.width == 0 || image.height == 0 ||
      image.rgba.size() != std::size_t{image.width} * image.height * 4) {
    return nullptr;
  }
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(image.width);
  // A negative height makes the rows run from the top down, as the copy loop assumes; a positive
  // one would turn the image upside down.
  header.bV5Height = -static_cast<LONG>(image.height);
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                    &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!colour) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    // The masks above put blue in the lowest byte, so red and blue change places: 10 20 30 FF
    // becomes 30 20 10 FF.
    out[i] = image.rgba[i + 2];
    out[i + 1] = image.rgba[i + 1];
    out[i + 2] = image.rgba[i];
    out[i + 3] = image.rgba[i + 3];
  }
  // CreateIconIndirect requires a mask even though the colour bitmap carries alpha.
  HBITMAP mask =
      CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = colour;
  HICON icon = CreateIconIndirect(&info);
  // The icon has its own copies of both bitmaps, so they are deleted whether or not it was made.
  DeleteObject(mask);
  DeleteObject(colour);
  return icon;
}

TrayIcon::TrayIcon(TraySpec spec) : spec_(std::move(spec)) {}

// Each early return after the object exists destroys it, and the destructor undoes the steps
// already done. That includes an icon that was added but then refused version 4.
Result<std::unique_ptr<TrayIcon>> TrayIcon::create(TraySpec spec) {
  static const ATOM atom = [] {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = &TrayIcon::window_proc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = kTrayClass;
    return RegisterClassExW(&cls);
  }();
  if (!atom) return Err{text::last_error_text("cannot register the tray's window class")};

  std::unique_ptr<TrayIcon> tray(new TrayIcon(std::move(spec)));
  // A top-level window that is never shown (a message-only window would not hear Explorer's
  // TaskbarCreated broadcast).
  tray->window_ = CreateWindowExW(0, kTrayClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), tray.get());
  if (!tray->window_) return Err{text::last_error_text("cannot create the tray's window")};
  tray->taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  // With no image, or one that cannot be converted, icon_ stays null and add() leaves the picture
  // out.
  if (tray->spec_.image) tray->icon_ = icon_from_rgba(*tray->spec_.image);
  if (auto added = tray->add(); !added) return Err{added.error()};
  return tray;
}

TrayIcon::~TrayIcon() {
  if (window_) {
    auto data = icon_data(window_);
    // Done while the window still exists, because the icon is identified by its handle.
    Shell_NotifyIconW(NIM_DELETE, &data);
    // DestroyWindow sends messages to window_proc; with the pointer cleared they get default
    // handling instead of reaching an object being destroyed.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (icon_) DestroyIcon(icon_);
}

// Runs at creation and again whenever Explorer restarts, so it builds everything from spec_ and
// icon_.
Result<void> TrayIcon::add() {
  auto data = icon_data(window_);
  // Version 4 icons do not show the standard tooltip unless NIF_SHOWTIP is set.
  data.uFlags = NIF_MESSAGE | NIF_TIP | NIF_SHOWTIP;
  data.uCallbackMessage = kCallbackMessage;
  if (icon_) {
    data.uFlags |= NIF_ICON;
    data.hIcon = icon_;
  }
  // Cut to leave room for the terminator: in a field of 128 units, a text of 200 keeps 127.
  const std::wstring tip = text::widen(spec_.tooltip).substr(0, std::size(data.szTip) - 1);
  std::wmemcpy(data.szTip, tip.c_str(), tip.size() + 1);
  if (!Shell_NotifyIconW(NIM_ADD, &data)) return Err{"cannot add the tray icon"};
  data.uVersion = NOTIFYICON_VERSION_4;
  // The version belongs to the added icon, so it is set after every add. handle() depends on it
  // for the layout of wparam and lparam.
  if (!Shell_NotifyIconW(NIM_SETVERSION, &data)) {
    return Err{"the notification area does not support version 4 icons"};
  }
  return {};
}

LRESULT CALLBACK TrayIcon::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The object's pointer arrives with this message, as the last argument of CreateWindowExW.
  // Messages before it find no pointer and get default handling.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* tray = reinterpret_cast<TrayIcon*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!tray) return DefWindowProcW(hwnd, message, wparam, lparam);
  return tray->handle(hwnd, message, wparam, lparam);
}

void TrayIcon::report(TrayIconEvent::Kind kind, MouseButton button, ButtonState state) {
  if (!spec_.on_icon) return;
  TrayIconEvent event;
  event.kind = kind;
  event.button = button;
  event.state = state;
  spec_.on_icon(event);
}

// Takes hwnd as a parameter because messages already arrive during CreateWindowExW, before window_
// is set.
LRESULT TrayIcon::handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // A failed registration gives 0, which is also WM_NULL, the message show_menu() posts; the
  // second test keeps that from adding the icon again.
  if (message == taskbar_created_ && taskbar_created_ != 0) {
    (void)add();  // Explorer restarted: the notification area is empty again
    return 0;
  }
  if (message != kCallbackMessage) return DefWindowProcW(hwnd, message, wparam, lparam);
  // Version 4: the event in the low word of lparam, the icon's anchor point in wparam.
  const POINT anchor{GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)};
  using Kind = TrayIconEvent::Kind;
  switch (LOWORD(lparam)) {
    case WM_LBUTTONDOWN:
      report(Kind::Click, MouseButton::Left, ButtonState::Down);
      break;
    case WM_LBUTTONUP:
      report(Kind::Click, MouseButton::Left, ButtonState::Up);
      // The click is reported before the menu opens, since show_menu() returns after the menu has
      // closed.
      if (spec_.menu_on_left_click) show_menu(anchor);
      break;
    case WM_RBUTTONDOWN:
      report(Kind::Click, MouseButton::Right, ButtonState::Down);
      break;
    // Opens no menu itself: under version 4 a right click is followed by WM_CONTEXTMENU, which
    // does.
    case WM_RBUTTONUP:
      report(Kind::Click, MouseButton::Right, ButtonState::Up);
      break;
    case WM_MBUTTONDOWN:
      report(Kind::Click, MouseButton::Middle, ButtonState::Down);
      break;
    case WM_MBUTTONUP:
      report(Kind::Click, MouseButton::Middle, ButtonState::Up);
      break;
    case WM_LBUTTONDBLCLK:
      report(Kind::DoubleClick, MouseButton::Left, ButtonState::Up);
      break;
    case WM_MOUSEMOVE:
      // A move has no button of its own; Left and Up merely fill the event's fields.
      report(Kind::Move, MouseButton::Left, ButtonState::Up);
      break;
    case WM_CONTEXTMENU:
      show_menu(anchor);
      break;
    default:
      break;
  }
  return 0;
}

// Blocks until the menu closes. TrackPopupMenuEx dispatches messages meanwhile, so handle() can be
// entered again from inside it.
void TrayIcon::show_menu(POINT anchor) {
  if (spec_.menu.empty()) return;
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (std::size_t i = 0; i < spec_.menu.size(); ++i) {
    const auto& item = spec_.menu[i];
    const std::wstring text = text::widen(item.text);
    // Item 0 gets command 1, because TrackPopupMenuEx returns 0 when nothing was chosen.
    AppendMenuW(menu, MF_STRING | (item.enabled ? 0 : MF_GRAYED),
                kFirstCommand + static_cast<UINT>(i), text.c_str());
  }
  // The menu closes when the user clicks elsewhere only if its window is in front.
  SetForegroundWindow(window_);
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN,
                       anchor.x, anchor.y, window_, nullptr));
  // An empty message after the menu makes it close properly, so that the next one does not vanish
  // as soon as it opens.
  PostMessageW(window_, WM_NULL, 0, 0);
  DestroyMenu(menu);
  // The first test rejects 0 before the subtraction could wrap around; command 3 leads to item 2.
  if (chosen >= kFirstCommand && chosen - kFirstCommand < spec_.menu.size() && spec_.on_menu) {
    const auto& item = spec_.menu[chosen - kFirstCommand];
    if (item.enabled) spec_.on_menu(item.id);
  }
}

}  // namespace bw::shell::win32
