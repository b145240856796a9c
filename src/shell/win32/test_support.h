// Helpers of the Windows tests: a temporary folder, a child process with a pipe on its standard
// input, and polling with generous limits.
#pragma once

#include <windows.h>

#include <chrono>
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

// Starts xdotool (a Linux program, which wine starts natively) against the X display the wine
// desktop runs on; true when it started. Wine gives no handle to wait on for a Linux program, so
// the tests wait for what it does, one step at a time.
inline bool xdotool(const std::vector<std::wstring>& args) {
  std::vector<std::wstring> words{L"Z:\\usr\\bin\\xdotool"};
  words.insert(words.end(), args.begin(), args.end());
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

// A plain top-level window with that title, shown and brought to the foreground: the game, for
// the tests of the overlays and the input reads. It counts the clicks it receives.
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
  int clicks() const { return clicks_; }

 private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_LBUTTONDOWN) {
      if (auto* self = reinterpret_cast<GameWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
        ++self->clicks_;
      }
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  HWND hwnd_ = nullptr;
  int clicks_ = 0;
};

}  // namespace bw::shell::win32::testing
