// The running processes on Windows: a Toolhelp32 snapshot, each executable's full path from
// QueryFullProcessImageNameW (nothing where the process cannot be opened, e.g. another user's),
// and this process's own executable.
#include <windows.h>

#include <algorithm>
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

namespace {

// ASCII letters without case: the file system compares names so.
bool same_name(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// The snapshot's processes that `wanted` lets through by their file name, each with its image
// path asked for.
template <typename Wanted>
std::vector<ProcessInfo> list_wanted(Wanted wanted) {
  std::vector<ProcessInfo> out;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return out;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    const std::string file_name = text::narrow(entry.szExeFile);
    if (!wanted(file_name)) continue;
    ProcessInfo info;
    info.exe = image_path(entry.th32ProcessID);
    // The snapshot's name is the executable's file name; the full path's is the same when known.
    info.name = info.exe ? text::narrow(info.exe->filename().wstring()) : file_name;
    out.push_back(std::move(info));
  }
  CloseHandle(snapshot);
  return out;
}

}  // namespace

std::vector<ProcessInfo> list_processes() {
  return list_wanted([](const std::string&) { return true; });
}

std::vector<ProcessInfo> list_processes_of(const std::vector<std::string>& programs) {
  return list_wanted([&](const std::string& file_name) {
    return std::any_of(programs.begin(), programs.end(),
                       [&](const std::string& program) { return same_name(file_name, program); });
  });
}

}  // namespace bw::shell
