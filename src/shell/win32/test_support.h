// Helpers of the Windows tests: a temporary folder, a child process with a pipe on its standard
// input, polling with generous limits, and what the X server under wine says of a window.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shell/core/command_line_win32.h"

namespace bw::shell::win32::testing {

// The folder of the running test executable, where the probes are built beside it.
inline std::filesystem::path own_folder() {
  return std::filesystem::path(executable_path()).parent_path();
}

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("bw-test-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(GetTickCount64()) + "-" + std::to_string(counter()++));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path path_;
};

// A started program whose standard input is a pipe that this side holds; closing it ends the
// idle probe. The destructor closes it, waits a while and ends the process if it still runs.
class Child {
 public:
  Child(const std::filesystem::path& program, const std::vector<std::wstring>& args) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr;
    CreatePipe(&read_end, &write_end_, &inherit, 0);
    SetHandleInformation(write_end_, HANDLE_FLAG_INHERIT, 0);
    std::vector<std::wstring> words{program.wstring()};
    words.insert(words.end(), args.begin(), args.end());
    std::wstring line = command_line(words);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = read_end;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    started_ = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                              nullptr, &startup, &info);
    CloseHandle(read_end);
    if (started_) {
      CloseHandle(info.hThread);
      process_ = info.hProcess;
      pid_ = info.dwProcessId;
    }
  }
  ~Child() {
    if (write_end_) CloseHandle(write_end_);
    if (process_) {
      if (WaitForSingleObject(process_, 20000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
      CloseHandle(process_);
    }
  }
  bool started() const { return started_; }
  DWORD pid() const { return pid_; }
  // The exit code once it ended within the limit; nothing while it still runs.
  std::optional<DWORD> wait(std::chrono::milliseconds limit) const {
    if (WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
  }

 private:
  bool started_ = false;
  HANDLE write_end_ = nullptr;
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

// Handles the messages waiting for this thread's windows.
inline void pump_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Polls until `done` holds or the limit passes, handling this thread's window messages
// meanwhile; true when it held.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pump_messages();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Starts a Linux program (wine starts one natively) with these words as its command line; true
// when it started. Wine gives no handle to wait on for a Linux program, so the tests wait for
// what it does.
inline bool start_linux_program(const std::vector<std::wstring>& words) {
  std::wstring line = command_line(words);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    return false;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

// Starts xdotool against the X display the wine desktop runs on; true when it started. The tests
// wait for what it does, one step at a time.
inline bool xdotool(const std::vector<std::wstring>& args) {
  std::vector<std::wstring> words{L"Z:\\usr\\bin\\xdotool"};
  words.insert(words.end(), args.begin(), args.end());
  return start_linux_program(words);
}

// Runs a shell command line on the Linux side (wine starts Linux programs natively) and returns
// what it printed, or nothing when it did not end within 10 s.
inline std::string linux_shell(const std::string& script) {
  static int round = 0;
  const std::string name = "/tmp/bw-linux-shell-" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(round++);
  // Written aside and renamed, so a file in place is whole.
  const std::string line_text =
      "(" + script + ") >" + name + ".part 2>&1; mv " + name + ".part " + name;
  if (!start_linux_program(
          {L"Z:\\bin\\sh", L"-c", std::wstring(line_text.begin(), line_text.end())})) {
    return {};
  }
  const std::wstring path = L"Z:" + std::wstring(name.begin(), name.end());
  std::string output;
  eventually(
      [&] {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
          output.append(buffer, got);
        }
        CloseHandle(file);
        DeleteFileW(path.c_str());
        return true;
      },
      std::chrono::seconds(10));
  return output;
}

// The X window that wine shows a window in (0 when it has none).
inline std::uintptr_t x_window_of(HWND hwnd) {
  return reinterpret_cast<std::uintptr_t>(GetPropW(hwnd, L"__wine_x11_whole_window"));
}

// What the X server and its window manager say of a window right now: the output of xwininfo
// (its map state, "IsViewable" or "IsUnMapped", and its size). Wine takes a window's state at
// once and asks the window manager to follow; a request made before the manager followed the
// last one can be undone by it, so the tests wait for this side between steps. Empty when the
// window has no X window or the tool did not answer.
inline std::string x_window_facts(HWND hwnd) {
  const std::uintptr_t xid = x_window_of(hwnd);
  if (xid == 0) return {};
  return linux_shell("xwininfo -id " + std::to_string(xid));
}

// Waits until the X side of the window agrees with what Windows says of it: unmapped while it is
// hidden or minimized, else viewable at the window's size. On failure, says what X said last.
inline ::testing::AssertionResult x_window_follows(HWND hwnd) {
  std::string facts;
  const bool agreed = eventually([&] {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    const bool shown = IsWindowVisible(hwnd) && !IsIconic(hwnd);
    facts = x_window_facts(hwnd);
    const auto has = [&](const std::string& part) { return facts.find(part) != std::string::npos; };
    if (!shown) return has("Map State: IsUnMapped");
    return has("Map State: IsViewable") &&
           has("Width: " + std::to_string(rect.right - rect.left) + "\n") &&
           has("Height: " + std::to_string(rect.bottom - rect.top) + "\n");
  });
  if (agreed) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "visible " << IsWindowVisible(hwnd) << ", minimized " << IsIconic(hwnd)
         << ", maximized " << IsZoomed(hwnd) << "; X said: " << facts;
}

// A plain top-level window with that title, shown and brought to the foreground: the game, for
// the tests of the overlays and the input reads. It keeps where each click it receives landed.
class GameWindow {
 public:
  explicit GameWindow(const wchar_t* title = L"League of Legends (TM) Client") {
    static const ATOM atom = [] {
      WNDCLASSEXW cls{};
      cls.cbSize = sizeof cls;
      cls.lpfnWndProc = &GameWindow::proc;
      cls.hInstance = GetModuleHandleW(nullptr);
      cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      cls.lpszClassName = L"BrindlewayTestGame";
      return RegisterClassExW(&cls);
    }();
    (void)atom;
    hwnd_ = CreateWindowExW(0, L"BrindlewayTestGame", title, WS_POPUP | WS_VISIBLE, 0, 0, 1280, 720,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
  }
  ~GameWindow() { DestroyWindow(hwnd_); }
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;
  HWND hwnd() const { return hwnd_; }
  bool in_front() const { return GetForegroundWindow() == hwnd_; }
  // Whether a click landed at that point of the screen (the window sits at its origin).
  bool clicked_at(POINT point) const {
    for (const POINT& click : clicks_) {
      if (click.x == point.x && click.y == point.y) return true;
    }
    return false;
  }

 private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_LBUTTONDOWN) {
      if (auto* self = reinterpret_cast<GameWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
        self->clicks_.push_back(
            POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))});
      }
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  HWND hwnd_ = nullptr;
  std::vector<POINT> clicks_;
};

}  // namespace bw::shell::win32::testing
