// Start at login on Windows: a value named after the entry under the user's Run key, holding the
// quoted path of this executable and its arguments.
#include <windows.h>

#include "shell/core/command_line_win32.h"
#include "shell/shell.h"
#include "text/text_win32.h"

namespace bw::shell {

namespace {

constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// Where Windows keeps the user's own switch for each Run entry (Task Manager's Startup tab, the
// Settings app): a binary value whose first byte is odd when the user turned the entry off.
constexpr const wchar_t* kApprovedKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

bool turned_off_by_user(const std::wstring& name) {
  BYTE data[64] = {};
  DWORD size = sizeof data;
  const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kApprovedKey, name.c_str(),
                                      RRF_RT_REG_BINARY, nullptr, data, &size);
  return status == ERROR_SUCCESS && size > 0 && (data[0] & 1) != 0;
}

}  // namespace

Autostart::Autostart(std::string name, std::vector<std::string> args)
    : name_(std::move(name)), args_(std::move(args)) {}

Result<bool> Autostart::is_enabled() const {
  const std::wstring name = text::widen(name_);
  DWORD size = 0;
  const LSTATUS status =
      RegGetValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(),
                   RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, nullptr, &size);
  // No value, or one of another type (which Windows would not run): no entry.
  if (status == ERROR_FILE_NOT_FOUND || status == ERROR_UNSUPPORTED_TYPE) return false;
  if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) {
    return Err{text::error_text("cannot read the startup entry", static_cast<DWORD>(status))};
  }
  // An entry that the user turned off in Windows' settings stays off.
  return !turned_off_by_user(name);
}

Result<void> Autostart::enable() const {
  std::vector<std::wstring> words{win32::executable_path()};
  for (const auto& arg : args_) words.push_back(text::widen(arg));
  // The program's path is always quoted: Windows would try "C:\Program" for a bare one.
  std::wstring line = L"\"" + words.front() + L"\"";
  words.erase(words.begin());
  if (!words.empty()) line += L" " + win32::command_line(words);

  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE,
                                   nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) {
    return Err{text::error_text("cannot open the startup entries", static_cast<DWORD>(status))};
  }
  const std::wstring name = text::widen(name_);
  status = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(line.c_str()),
                          static_cast<DWORD>((line.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) {
    return Err{text::error_text("cannot write the startup entry", static_cast<DWORD>(status))};
  }
  // Turning the entry on is the player's latest word: a mark from Task Manager or Settings that
  // turned it off goes, or Windows would still skip it. (The setup hook's refresh only comes here
  // for an entry that is on.)
  if (turned_off_by_user(name)) {
    status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kApprovedKey, name.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
      return Err{text::error_text("cannot turn the startup entry on in Windows' settings",
                                  static_cast<DWORD>(status))};
    }
  }
  return {};
}

Result<void> Autostart::disable() const {
  const std::wstring name = text::widen(name_);
  const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, name.c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    return Err{text::error_text("cannot remove the startup entry", static_cast<DWORD>(status))};
  }
  return {};
}

}  // namespace bw::shell
