// The running processes on Windows: a Toolhelp32 snapshot, each executable's full path from
// QueryFullProcessImageNameW (nothing where the process cannot be opened, e.g. another user's),
// and this process's own executable.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include "shell/core/command_line_win32.h"
#include "shell/core/processes.h"
#include "text/text_win32.h"

namespace bw::shell {

namespace {

std::optional<std::filesystem::path> image_path(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return std::nullopt;
  std::wstring path(MAX_PATH, L'\0');
  std::optional<std::filesystem::path> out;
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD size = static_cast<DWORD>(path.size());
    if (QueryFullProcessImageNameW(process, 0, path.data(), &size)) {
      path.resize(size);
      out = std::filesystem::path(path);
      break;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    path.resize(path.size() * 4);
  }
  CloseHandle(process);
  return out;
}

}  // namespace

Result<std::filesystem::path> current_executable() {
  auto path = win32::executable_path();
  if (path.empty()) return Err{text::last_error_text("cannot find the running executable")};
  return std::filesystem::path(path);
}

std::vector<ProcessInfo> list_processes() {
  std::vector<ProcessInfo> out;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return out;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    ProcessInfo info;
    info.exe = image_path(entry.th32ProcessID);
    // The snapshot's name is the executable's file name; the full path's is the same when known.
    info.name =
        info.exe ? text::narrow(info.exe->filename().wstring()) : text::narrow(entry.szExeFile);
    out.push_back(std::move(info));
  }
  CloseHandle(snapshot);
  return out;
}

}  // namespace bw::shell
