#include "shell/gtk/x11_input.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "base/thread_name.h"

namespace bw::shell::gtk {

namespace {

// Errors on this connection (a window gone between two reads) are expected and ignored; errors
// on any other connection go to the handler that was there before (GDK's).
Display* g_own_display = nullptr;
XErrorHandler g_previous_handler = nullptr;

// How long one read of the keyboard answers for: well under the visibility loop's tick.
constexpr auto kKeymapReuse = std::chrono::milliseconds(5);

int on_x_error(Display* display, XErrorEvent* error) {
  if (display == g_own_display) return 0;
  return g_previous_handler ? g_previous_handler(display, error) : 0;
}

// Asks for every key press and release of the master keyboards, whichever window has the focus
// and through grabs (raw events, XInput 2.1).
bool select_raw_keys(Display* display) {
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return false;
  int major = 2, minor = 1;
  if (XIQueryVersion(display, &major, &minor) != Success) return false;
  if (major < 2 || (major == 2 && minor < 1)) return false;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  return XISelectEvents(display, DefaultRootWindow(display), &mask, 1) == Success;
}

}  // namespace

X11Input::X11Input(std::chrono::milliseconds resync)
    : display_(XOpenDisplay(nullptr)), resync_(resync) {
  if (!display_) return;
  if (!g_own_display) {
    g_own_display = display_;
    g_previous_handler = XSetErrorHandler(on_x_error);
  }
  tab_ = XKeysymToKeycode(display_, XK_Tab);
  s_ = XKeysymToKeycode(display_, XK_s);
  control_l_ = XKeysymToKeycode(display_, XK_Control_L);
  control_r_ = XKeysymToKeycode(display_, XK_Control_R);
  shift_l_ = XKeysymToKeycode(display_, XK_Shift_L);
  shift_r_ = XKeysymToKeycode(display_, XK_Shift_R);
  net_active_window_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
  net_wm_name_ = XInternAtom(display_, "_NET_WM_NAME", False);
  utf8_string_ = XInternAtom(display_, "UTF8_STRING", False);
  raw_keys_ = select_raw_keys(display_);
  // A change of the active window is a property notice on the root window.
  XSelectInput(display_, DefaultRootWindow(display_), PropertyChangeMask);
  XFlush(display_);
  // The first reads, before any tick asks and before the waiter takes over the reading.
  (void)read_what_changed(std::chrono::steady_clock::now());
  wake_fd_ = eventfd(0, EFD_CLOEXEC);
  if (wake_fd_ >= 0)
    waiter_ = std::thread([this] {
      base::name_this_thread("bw-x11-events");
      wait_for_events();
    });
}

X11Input::~X11Input() {
  if (!display_) return;
  if (waiter_.joinable()) {
    const std::uint64_t one = 1;
    (void)!write(wake_fd_, &one, sizeof one);
    waiter_.join();
  }
  if (wake_fd_ >= 0) close(wake_fd_);
  if (g_own_display == display_) {
    XSetErrorHandler(g_previous_handler);
    g_own_display = nullptr;
  }
  XCloseDisplay(display_);
}

bool X11Input::keycode_down(const char keys[32], unsigned char code) const {
  return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

void X11Input::take_events(bool read) const {
  // Key events and property notices are asked for on this connection; the mapping notices every
  // client gets count as a change of the keyboard too.
  while (XEventsQueued(display_, read ? QueuedAfterFlush : QueuedAlready) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type != PropertyNotify) {
      keys_changed_ = true;
    } else if (event.xproperty.atom == net_active_window_ || event.xproperty.atom == net_wm_name_ ||
               event.xproperty.atom == XA_WM_NAME) {
      title_changed_ = true;
    }
  }
}

bool X11Input::read_what_changed(std::chrono::steady_clock::time_point now) const {
  auto due = [&](std::chrono::steady_clock::time_point read) {
    return read == std::chrono::steady_clock::time_point{} || now - read >= resync_;
  };
  bool keys = raw_keys_ && (keys_changed_.exchange(false) || due(keymap_read_));
  bool title = title_changed_.exchange(false) || due(title_read_);
  if (keys) {
    std::array<char, 32> map{};
    XQueryKeymap(display_, map.data());
    keymap_read_ = now;
    std::lock_guard lock(read_mu_);
    keymap_ = map;
  }
  if (title) {
    title_read_ = now;
    auto read = read_title();
    std::lock_guard lock(read_mu_);
    title_ = std::move(read);
  }
  if (!keys && !title) return false;
  // What the round trips read before their replies, a notice of a change right after the read
  // among them.
  take_events(false);
  return (raw_keys_ && keys_changed_) || title_changed_;
}

void X11Input::wait_for_events() const {
  pollfd waits[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  for (;;) {
    int timeout_ms = 0;
    {
      std::lock_guard lock(mu_);
      take_events(true);
      auto now = std::chrono::steady_clock::now();
      if (read_what_changed(now)) continue;
      // Until the next resync of either read.
      auto next = title_read_ + resync_;
      if (raw_keys_) next = std::min(next, keymap_read_ + resync_);
      auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
      timeout_ms = static_cast<int>(std::clamp<long long>(wait, 0, INT_MAX));
    }
    if (poll(waits, 2, timeout_ms) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Asked to end, or the connection is gone (nothing more will come on it).
    if (waits[1].revents != 0 || (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
  }
}

std::array<char, 32> X11Input::keys() const {
  if (waiter_reads_keys()) {
    std::lock_guard lock(read_mu_);
    return keymap_;
  }
  std::lock_guard lock(mu_);
  auto now = std::chrono::steady_clock::now();
  bool stale = keymap_read_ == std::chrono::steady_clock::time_point{};
  if (raw_keys_) {
    take_events(true);
    stale = keys_changed_.exchange(false) || stale || now - keymap_read_ >= resync_;
  } else {
    stale = stale || now - keymap_read_ >= kKeymapReuse;
  }
  if (stale) {
    XQueryKeymap(display_, keymap_.data());
    keymap_read_ = now;
    take_events(false);  // what the round trip read before its reply
  }
  return keymap_;
}

bool X11Input::key_down(Key key) const {
  if (!display_) return false;
  if (key == Key::LeftButton) {
    std::lock_guard lock(mu_);
    ::Window root, child;
    int rx, ry, wx, wy;
    unsigned mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rx, &ry, &wx, &wy, &mask);
    take_events(false);
    return (mask & Button1Mask) != 0;
  }
  const std::array<char, 32> map = keys();
  const char* down = map.data();
  switch (key) {
    case Key::Tab:
      return keycode_down(down, tab_);
    case Key::S:
      return keycode_down(down, s_);
    case Key::Control:
      return keycode_down(down, control_l_) || keycode_down(down, control_r_);
    case Key::Shift:
      return keycode_down(down, shift_l_) || keycode_down(down, shift_r_);
    case Key::LeftButton:
      break;
  }
  return false;
}

std::optional<Point> X11Input::cursor() const {
  std::lock_guard lock(mu_);
  if (!display_) return std::nullopt;
  ::Window root, child;
  int rx = 0, ry = 0, wx, wy;
  unsigned mask;
  const bool read = XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rx, &ry,
                                  &wx, &wy, &mask);
  take_events(false);
  if (!read) return std::nullopt;
  return Point{rx, ry};
}

std::optional<std::string> X11Input::foreground_title() const {
  if (!display_) return std::nullopt;
  if (waiter_reads_title()) {
    std::lock_guard lock(read_mu_);
    return title_;
  }
  std::lock_guard lock(mu_);
  auto now = std::chrono::steady_clock::now();
  take_events(true);
  if (title_changed_.exchange(false) || title_read_ == std::chrono::steady_clock::time_point{} ||
      now - title_read_ >= resync_) {
    title_read_ = now;
    title_ = read_title();
    // What the round trips read before their replies, a notice of a change right after the
    // read among them.
    take_events(false);
  }
  return title_;
}

std::optional<std::string> X11Input::read_title() const {
  auto window = active_window();
  if (window != title_window_) {
    // Notices of the window in front only; asked for before its name is read, so that a change
    // right after the read still comes. A window already gone answers with an error, ignored.
    if (title_window_) XSelectInput(display_, *title_window_, NoEventMask);
    if (window) XSelectInput(display_, *window, PropertyChangeMask);
    title_window_ = window;
  }
  if (!window) return std::nullopt;
  if (auto title = text_property(*window, net_wm_name_, utf8_string_)) return title;
  return text_property(*window, XA_WM_NAME, AnyPropertyType);
}

std::optional<X11Input::XId> X11Input::active_window() const {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  int rc = XGetWindowProperty(display_, DefaultRootWindow(display_), net_active_window_, 0, 1,
                              False, XA_WINDOW, &type, &format, &count, &after, &data);
  std::optional<XId> window;
  if (rc == Success && data && type == XA_WINDOW && format == 32 && count == 1) {
    ::Window value = *reinterpret_cast<::Window*>(data);
    if (value != None) window = value;
  }
  if (data) XFree(data);
  return window;
}

std::optional<std::string> X11Input::text_property(XId window, XId property, XId type) const {
  Atom actual;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  int rc = XGetWindowProperty(display_, window, property, 0, 4096, False, type, &actual, &format,
                              &count, &after, &data);
  std::optional<std::string> text;
  if (rc == Success && data && format == 8 && count > 0) {
    text.emplace(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  return text;
}

}  // namespace bw::shell::gtk
