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

#include "shell/win32/text.h"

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

// Polls until `done` holds or the limit passes; true when it held.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace bw::shell::win32::testing
