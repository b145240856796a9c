/*
 * Creates and drives native top-level windows, and lists the desktop's monitors. create() makes
 * the system window under the default procedure, then attaches the object's address and switches
 * to window_proc, which passes messages to handle(); from there the event handler hears of them.
 * hwnd_ is the state shared by both sides: WM_DESTROY sets it to null, and the public operations
 * test it through checked() before they touch the window. A text with two buttons can stand in the
 * window, and while it does, framed_ hands the frame calculation and hit-testing back to the
 * system.
 */
#include "shell/win32/window.h"

#include "text/text_win32.h"

// After windows.h, which they need.
#include <dwmapi.h>
#include <shellscalingapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>

namespace bw::shell::win32 {

namespace {

constexpr const wchar_t* kWindowClass = L"BrindlewayWindow";
// The resizing border of the frameless main window, in pixels at 96 DPI.
constexpr int kResizeBorder = 6;

// Dark title-bar colours and the Mica backdrop, from dwmapi.h of Windows 11 (mingw-w64's is
// older).
constexpr DWORD kUseImmersiveDarkMode = 20;
constexpr DWORD kSystemBackdropType = 38;
constexpr int kBackdropMica = 2;

// 144 DPI gives 1.5. A failed query or a DPI of zero counts as 1.0, so callers can multiply by the
// result without a check.
double monitor_scale(HMONITOR monitor) {
  UINT dpi_x = 96, dpi_y = 96;
  if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) || dpi_x == 0) {
    return 1.0;
  }
  return dpi_x / 96.0;
}

// Empty for a null handle or when the system cannot describe the monitor, for example because it
// has just been unplugged.
std::optional<Monitor> describe(HMONITOR handle) {
  MONITORINFOEXW info{};
  // The size of the extended structure tells the system to fill in szDevice as well.
  info.cbSize = sizeof info;
  if (!handle || !GetMonitorInfoW(handle, &info)) return std::nullopt;
  Monitor out;
  out.name = text::narrow(info.szDevice);
  out.position = {info.rcMonitor.left, info.rcMonitor.top};
  // The right and bottom edges are exclusive, so the difference is the size: a monitor left of the
  // primary one, from -1920 to 0, is 1920 wide. Positions can therefore be negative, sizes not.
  out.size = {static_cast<std::uint32_t>(info.rcMonitor.right - info.rcMonitor.left),
              static_cast<std::uint32_t>(info.rcMonitor.bottom - info.rcMonitor.top)};
  out.scale_factor = monitor_scale(handle);
  out.work_position = {info.rcWork.left, info.rcWork.top};
  out.work_size = {static_cast<std::uint32_t>(info.rcWork.right - info.rcWork.left),
                   static_cast<std::uint32_t>(info.rcWork.bottom - info.rcWork.top)};
  return out;
}

// `data` is the address of the vector in available_monitors(), which outlives the enumeration. A
// monitor that cannot be described is left out, and TRUE keeps the enumeration going to the next
// one.
BOOL CALLBACK collect_monitor(HMONITOR handle, HDC, LPRECT, LPARAM data) {
  if (auto monitor = describe(handle)) {
    reinterpret_cast<std::vector<Monitor>*>(data)->push_back(std::move(*monitor));
  }
  return TRUE;
}

Result<void> register_class() {
  // The class is registered once per process, on the first call, since registering the same name
  // again would fail. Later calls see the stored atom, also when it is zero.
  static const ATOM atom = [] {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.style = CS_HREDRAW | CS_VREDRAW;
    cls.lpfnWndProc = DefWindowProcW;  // replaced per window once it knows its object
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(32512));
    cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    cls.lpszClassName = kWindowClass;
    return RegisterClassExW(&cls);
  }();
  if (!atom) return Err{text::last_error_text("cannot register the window class")};
  return {};
}

}  // namespace

WindowStyles window_styles(const WindowConfig& config) {
  WindowStyles out;
  // WS_VISIBLE is left out, so a new window stays hidden until one of the show operations is
  // called.
  out.style = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  if (config.resizable) out.style |= WS_THICKFRAME;
  if (config.decorations) out.style |= WS_CAPTION;
  out.ex_style = config.skip_taskbar ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
  if (config.always_on_top) out.ex_style |= WS_EX_TOPMOST;
  if (!config.focus) out.ex_style |= WS_EX_NOACTIVATE;
  return out;
}

std::vector<Monitor> available_monitors() {
  std::vector<Monitor> out;
  EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&out));
  return out;
}

std::optional<Monitor> primary_monitor() {
  // The primary monitor's top left corner is the origin of the desktop's coordinates, so the point
  // (0, 0) lies on it.
  return describe(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

Win32Window::Win32Window(const WindowConfig& config, EventHandler on_event)
    : resizable_(config.resizable),
      min_width_(config.min_width),
      min_height_(config.min_height),
      on_event_(std::move(on_event)) {}

Result<std::unique_ptr<Win32Window>> Win32Window::create(const WindowConfig& config,
                                                         EventHandler on_event) {
  if (auto registered = register_class(); !registered) return Err{registered.error()};
  std::unique_ptr<Win32Window> window(new Win32Window(config, std::move(on_event)));
  const WindowStyles styles = window_styles(config);
  const auto monitor = primary_monitor();
  const double scale = monitor ? monitor->scale_factor : 1.0;
  // The configured size is logical: a width of 800 at a scale of 1.5 becomes 1200 pixels. Messages
  // sent during this call go to DefWindowProcW, so the event handler hears nothing of them.
  HWND hwnd = CreateWindowExW(styles.ex_style, kWindowClass, text::widen(config.title).c_str(),
                              styles.style, CW_USEDEFAULT, CW_USEDEFAULT,
                              static_cast<int>(std::lround(config.width * scale)),
                              static_cast<int>(std::lround(config.height * scale)), nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  // hwnd_ is still null here, so the destructor run by this return has no window to destroy.
  if (!hwnd) return Err{text::last_error_text("cannot create the window " + config.label)};
  window->hwnd_ = hwnd;
  // The window keeps the object's plain address, which stays the same when the unique_ptr is
  // moved. It goes in before the procedure is switched, so window_proc finds the object from its
  // first message on; the destructor and WM_DESTROY take it out again.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window.get()));
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Window::window_proc));
  // The frame is recomputed with this window procedure, which has none.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  if (config.shadow) {
    // A one-pixel glass margin gives a frameless window the system's shadow.
    const MARGINS margins{1, 1, 1, 1};
    DwmExtendFrameIntoClientArea(hwnd, &margins);
  }
  if (config.backdrop == "micaDark") {
    // Windows 11 only; elsewhere the calls fail and the background stays as it is.
    const BOOL dark = TRUE;
    DwmSetWindowAttribute(hwnd, kUseImmersiveDarkMode, &dark, sizeof dark);
    const int backdrop = kBackdropMica;
    DwmSetWindowAttribute(hwnd, kSystemBackdropType, &backdrop, sizeof backdrop);
  }
  return window;
}

// The address is cleared first, so the messages DestroyWindow sends go to the default procedure
// and not into an object that is being destroyed. For that reason no Destroyed event is reported
// on this path. Windows lets only the thread that created a window destroy it.
Win32Window::~Win32Window() {
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

LRESULT CALLBACK Win32Window::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!window) return DefWindowProcW(hwnd, message, wparam, lparam);
  return window->handle(hwnd, message, wparam, lparam);
}

// For events whose answer does not matter: the event is local and dropped after the call. WM_CLOSE
// builds its own because it reads prevent_close afterwards, and so it is not silenced by quiet_
// either.
void Win32Window::emit(WindowEvent::Kind kind) {
  if (!on_event_ || quiet_) return;
  WindowEvent event;
  event.kind = kind;
  on_event_(event);
}

LRESULT Win32Window::handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCALCSIZE:
      // No frame: the client area is the whole window (the resizing border is hit-tested below).
      if (wparam && !framed_) return 0;
      break;
    case WM_NCHITTEST: {
      if (framed_) break;
      // A window that is maximized or of fixed size has no resizing border, so the pointer belongs
      // to the client area right up to the edge.
      if (!resizable_ || IsZoomed(hwnd_)) return HTCLIENT;
      RECT rect;
      GetWindowRect(hwnd_, &rect);
      // These macros keep the sign, which LOWORD and HIWORD would lose: on a monitor left of the
      // primary one x can be -10, not 65526.
      const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
      // Scaled to the window's DPI: 6 pixels at 96, 9 at 144.
      const int border = MulDiv(kResizeBorder, static_cast<int>(GetDpiForWindow(hwnd_)), 96);
      // The right edge is exclusive: for a window from 0 to 800 with a border of 6, x from 0 to 5
      // is left and from 794 to 799 is right.
      const bool left = x < rect.left + border, right = x >= rect.right - border;
      const bool top = y < rect.top + border, bottom = y >= rect.bottom - border;
      // Corners come before edges, because a point in a corner also passes the tests for both of
      // its edges.
      if (top && left) return HTTOPLEFT;
      if (top && right) return HTTOPRIGHT;
      if (bottom && left) return HTBOTTOMLEFT;
      if (bottom && right) return HTBOTTOMRIGHT;
      if (left) return HTLEFT;
      if (right) return HTRIGHT;
      if (top) return HTTOP;
      if (bottom) return HTBOTTOM;
      return HTCLIENT;
    }
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      // The minimum is configured in logical pixels, so it is scaled with the window's current
      // DPI: 800 at 144 DPI is 1200. Without a configured minimum the system's own value stays in
      // place.
      const double scale = GetDpiForWindow(hwnd_) / 96.0;
      if (min_width_)
        limits->ptMinTrackSize.x = static_cast<LONG>(std::lround(*min_width_ * scale));
      if (min_height_) {
        limits->ptMinTrackSize.y = static_cast<LONG>(std::lround(*min_height_ * scale));
      }
      return 0;
    }
    case WM_MOUSEACTIVATE:
      // The style is read at each click, so a change by set_no_activate() holds from the next one.
      // MA_NOACTIVATE still delivers the click itself.
      if (GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_NOACTIVATE) return MA_NOACTIVATE;
      break;
    // The handler gets the event by reference and keeps the window open by setting prevent_close;
    // without a handler the window closes. The handler must not delete this object, since hwnd_ is
    // read after it returns.
    case WM_CLOSE: {
      WindowEvent event;
      event.kind = WindowEvent::Kind::CloseRequested;
      if (on_event_) on_event_(event);
      if (!event.prevent_close) DestroyWindow(hwnd_);
      return 0;
    }
    case WM_DESTROY:
      // Detached and set to null before the event goes out, so a handler that asks sees exists()
      // as false and gets an error from the operations. Messages that follow go to the default
      // procedure.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      emit(WindowEvent::Kind::Destroyed);
      return 0;
    case WM_SETFOCUS:
      emit(WindowEvent::Kind::Focused);
      break;
    case WM_KILLFOCUS:
      emit(WindowEvent::Kind::Unfocused);
      break;
    case WM_MOVE:
      emit(WindowEvent::Kind::Moved);
      break;
    case WM_SIZE:
      // The text is laid out again even while quiet_ holds back the event, since a change of frame
      // alters the client area too.
      place_message();
      emit(WindowEvent::Kind::Resized);
      break;
    case WM_COMMAND:
      // A non-zero lparam is the handle of the control that sent the command; menus and
      // accelerators send zero.
      if (HIWORD(wparam) == BN_CLICKED && on_action_ && lparam) {
        const auto button = reinterpret_cast<HWND>(lparam);
        // A copy: the action may clear the message and its handler with it.
        auto on_action = on_action_;
        // If this action clears the message, quit_ becomes null and cannot match the next test, as
        // the button's handle is not null.
        if (button == try_again_) on_action(MessageAction::TryAgain);
        if (button == quit_) on_action(MessageAction::Quit);
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
      if (message_ && reinterpret_cast<HWND>(lparam) == message_) {
        auto dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, RGB(240, 240, 240));
        SetBkColor(dc, RGB(0, 0, 0));
        // The control paints its background with the returned brush. A stock brush belongs to the
        // system and needs no deleting.
        return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
      }
      break;
    default:
      break;
  }
  // Cases that break after reporting their event still get the system's default handling here.
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void Win32Window::show_message(const std::wstring& text,
                               std::function<void(MessageAction)> on_action) {
  if (!hwnd_) return;
  // Replaced on each call, also by an empty function, so an earlier text's action cannot answer
  // for the new one.
  on_action_ = std::move(on_action);
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  auto child = [&](const wchar_t* kind, const wchar_t* words, DWORD style) {
    HWND made = CreateWindowExW(0, kind, words, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, hwnd_,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(made, WM_SETFONT, font, TRUE);
    return made;
  };
  // The controls are made once, with no size, and place_message() gives them their places; a
  // further call only changes the words.
  if (!message_) {
    message_ = child(L"STATIC", text.c_str(), SS_LEFT);
    try_again_ = child(L"BUTTON", L"Try again", BS_PUSHBUTTON | WS_TABSTOP);
    quit_ = child(L"BUTTON", L"Quit", BS_PUSHBUTTON | WS_TABSTOP);
  } else {
    SetWindowTextW(message_, text.c_str());
  }
  // The frame comes first because it shrinks the client area that place_message() measures.
  set_framed(true);
  place_message();
}

// May be called when no text stands: null handles are skipped and set_framed() returns at once.
void Win32Window::clear_message() {
  on_action_ = {};
  for (HWND* child : {&message_, &try_again_, &quit_}) {
    if (*child) DestroyWindow(*child);
    *child = nullptr;
  }
  set_framed(false);
}

// The system's caption and frame, or none as configured; the window keeps its outer size.
void Win32Window::set_framed(bool framed) {
  if (!hwnd_ || framed_ == framed) return;
  // Set before the window is updated, because handle() reads it while answering the WM_NCCALCSIZE
  // that the update sends.
  framed_ = framed;
  const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
  const LONG_PTR frame = WS_CAPTION | WS_THICKFRAME;
  LONG_PTR next = framed ? (style | frame) : (style & ~frame);
  // The mask above also took the resizing border, which a resizable window needs without its
  // caption.
  if (!framed && resizable_) next |= WS_THICKFRAME;
  SetWindowLongPtrW(hwnd_, GWL_STYLE, next);
  // The window keeps its place and outer size: the frame's own resize is not the player's, and
  // is not reported (whoever shows a page in it fits it again).
  quiet_ = true;
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  quiet_ = false;
}

// At 96 DPI a client area of 800 by 600 gets a text 752 wide and 512 high at (24, 24), with the
// buttons at y 548 and x 24 and 132. In a very small window the sizes stop at 0 and the buttons at
// the top margin: a height of 60 puts them at y 24 and leaves the text no height.
void Win32Window::place_message() {
  if (!message_) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int dpi = static_cast<int>(GetDpiForWindow(hwnd_));
  const int border = MulDiv(24, dpi, 96), button_w = MulDiv(96, dpi, 96),
            button_h = MulDiv(28, dpi, 96), gap = MulDiv(12, dpi, 96);
  const int width = std::max(0, static_cast<int>(client.right) - 2 * border);
  const int buttons_y = std::max(border, static_cast<int>(client.bottom) - border - button_h);
  MoveWindow(message_, border, border, width, std::max(0, buttons_y - gap - border), TRUE);
  MoveWindow(try_again_, border, buttons_y, button_w, button_h, TRUE);
  MoveWindow(quit_, border + button_w + gap, buttons_y, button_w, button_h, TRUE);
}

// hwnd_ is null once WM_DESTROY has been handled; IsWindow also asks the system whether the handle
// still names a window.
Result<void> Win32Window::checked() const {
  if (!hwnd_ || !IsWindow(hwnd_)) return Err{"the window was closed"};
  return {};
}

Result<void> Win32Window::show() {
  if (auto ok = checked(); !ok) return ok;
  ShowWindow(hwnd_, (GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_NOACTIVATE) ? SW_SHOWNOACTIVATE
                                                                               : SW_SHOW);
  return {};
}

Result<void> Win32Window::show_no_activate() {
  if (auto ok = checked(); !ok) return ok;
  // A topmost window is raised among the topmost ones. Using HWND_TOPMOST for an ordinary window
  // would make it topmost from then on.
  const bool topmost = GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST;
  SetWindowPos(hwnd_, topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return {};
}

Result<void> Win32Window::hide() {
  if (auto ok = checked(); !ok) return ok;
  ShowWindow(hwnd_, SW_HIDE);
  return {};
}

Result<void> Win32Window::minimize() {
  if (auto ok = checked(); !ok) return ok;
  ShowWindow(hwnd_, SW_MINIMIZE);
  return {};
}

Result<void> Win32Window::unminimize() {
  if (auto ok = checked(); !ok) return ok;
  // Only for a minimized window, since SW_RESTORE would also take a maximized one back to its
  // normal size.
  if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
  return {};
}

Result<void> Win32Window::toggle_maximize() {
  if (auto ok = checked(); !ok) return ok;
  ShowWindow(hwnd_, IsZoomed(hwnd_) ? SW_RESTORE : SW_MAXIMIZE);
  return {};
}

Result<void> Win32Window::set_focus() {
  if (auto ok = checked(); !ok) return ok;
  // The system may refuse to bring a window to the foreground, and that is not reported as an
  // error.
  SetForegroundWindow(hwnd_);
  // The focus belongs to the window's own thread.
  if (GetWindowThreadProcessId(hwnd_, nullptr) == GetCurrentThreadId()) SetFocus(hwnd_);
  return {};
}

Result<void> Win32Window::close() {
  if (auto ok = checked(); !ok) return ok;
  // Sent, not posted, so the handler has decided by the time this returns. Success does not tell
  // whether the window closed; exists() does.
  SendMessageW(hwnd_, WM_CLOSE, 0, 0);
  return {};
}

Result<void> Win32Window::start_dragging() {
  if (auto ok = checked(); !ok) return ok;
  // The system's own move loop, as if the pointer had pressed a title bar; posted, because it
  // runs until the button is released.
  ReleaseCapture();
  PostMessageW(hwnd_, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
  return {};
}

Result<void> Win32Window::set_size(Size size) {
  if (auto ok = checked(); !ok) return ok;
  // This is the outer size in physical pixels, with no scaling, unlike the configured size in
  // create(). The null handle is ignored because of SWP_NOZORDER.
  if (!SetWindowPos(hwnd_, nullptr, 0, 0, static_cast<int>(size.width),
                    static_cast<int>(size.height),
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER)) {
    return Err{text::last_error_text("cannot resize the window")};
  }
  return {};
}

Result<void> Win32Window::set_position(Point position) {
  if (auto ok = checked(); !ok) return ok;
  if (!SetWindowPos(hwnd_, nullptr, position.x, position.y, 0, 0,
                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER)) {
    return Err{text::last_error_text("cannot move the window")};
  }
  return {};
}

void Win32Window::set_ex_style(DWORD add, DWORD remove) {
  LONG_PTR ex = GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
  // Bits are removed first and then added, so a bit in both arguments ends up set; the others keep
  // their value. Callers must have checked the window.
  ex = (ex & ~static_cast<LONG_PTR>(remove)) | static_cast<LONG_PTR>(add);
  SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, ex);
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Result<void> Win32Window::set_ignore_cursor_events(bool ignore) {
  if (auto ok = checked(); !ok) return ok;
  if (ignore) {
    set_ex_style(WS_EX_LAYERED | WS_EX_TRANSPARENT, 0);
    // A layered window shows nothing until its opacity is set.
    SetLayeredWindowAttributes(hwnd_, 0, 255, LWA_ALPHA);
  } else {
    set_ex_style(0, WS_EX_LAYERED | WS_EX_TRANSPARENT);
  }
  return {};
}

Result<void> Win32Window::set_no_activate(bool no_activate) {
  if (auto ok = checked(); !ok) return ok;
  // The style is the only record of this setting: show() and WM_MOUSEACTIVATE read it back from
  // the window.
  set_ex_style(no_activate ? WS_EX_NOACTIVATE : 0, no_activate ? 0 : WS_EX_NOACTIVATE);
  return {};
}

Result<Point> Win32Window::outer_position() const {
  if (auto ok = checked(); !ok) return Err{ok.error()};
  RECT rect;
  GetWindowRect(hwnd_, &rect);
  return Point{rect.left, rect.top};
}

Result<Size> Win32Window::outer_size() const {
  if (auto ok = checked(); !ok) return Err{ok.error()};
  RECT rect;
  GetWindowRect(hwnd_, &rect);
  return Size{static_cast<std::uint32_t>(rect.right - rect.left),
              static_cast<std::uint32_t>(rect.bottom - rect.top)};
}

Result<Size> Win32Window::inner_size() const {
  if (auto ok = checked(); !ok) return Err{ok.error()};
  RECT rect;
  GetClientRect(hwnd_, &rect);
  // The client rectangle starts at (0, 0), so its right and bottom are the size. It matches the
  // outer size while the window is frameless and is smaller while the message's frame is on.
  return Size{static_cast<std::uint32_t>(rect.right), static_cast<std::uint32_t>(rect.bottom)};
}

Result<bool> Win32Window::is_visible() const {
  if (auto ok = checked(); !ok) return Err{ok.error()};
  // Tells whether the window is shown at all, not whether it can be seen: one covered by others
  // still counts.
  return IsWindowVisible(hwnd_) != 0;
}

Result<bool> Win32Window::is_maximized() const {
  if (auto ok = checked(); !ok) return Err{ok.error()};
  return IsZoomed(hwnd_) != 0;
}

Result<bool> Win32Window::is_minimized() const {
  if (auto ok = checked(); !ok) return Err{ok.error()};
  return IsIconic(hwnd_) != 0;
}

Result<double> Win32Window::scale_factor() const {
  if (auto ok = checked(); !ok) return Err{ok.error()};
  const UINT dpi = GetDpiForWindow(hwnd_);
  // The DPI is the window's own, so the factor can differ from the primary monitor's, which
  // create() used.
  return dpi ? dpi / 96.0 : 1.0;
}

Result<std::optional<Monitor>> Win32Window::current_monitor() const {
  if (auto ok = checked(); !ok) return Err{ok.error()};
  // A window outside all monitors gets the nearest one. An empty result means the monitor could
  // not be described, while a closed window is an error.
  return describe(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST));
}

}  // namespace bw::shell::win32
