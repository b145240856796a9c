// Helpers of the installer's tests under wine: the user's folders where the package installs,
// msiexec, the installed products of the program's upgrade code, and its windows.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <msi.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/win32/test_support.h"
#include "text/text_win32.h"

namespace bw::shell::win32::testing {

namespace fs = std::filesystem;

inline constexpr const wchar_t* kUpgradeCode = L"{F9ECA607-5C9C-4FD3-9568-E619A4CD5685}";
inline constexpr const char* kIdentifier = "app.thornmere.brindleway";

// A file of the build machine, as wine names it.
inline fs::path build_file(const char* unix_path) {
  return fs::path(L"Z:" + text::widen(unix_path));
}

inline fs::path known_folder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  fs::path out;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) out = path;
  CoTaskMemFree(path);
  return out;
}

inline fs::path install_dir() {
  return known_folder(FOLDERID_LocalAppData) / "Programs" / "Brindleway";
}
inline fs::path shortcut() { return known_folder(FOLDERID_Programs) / "Brindleway.lnk"; }
inline fs::path panel_position_file() {
  return known_folder(FOLDERID_RoamingAppData) / kIdentifier / "panel-position.json";
}
inline fs::path log_file() {
  return known_folder(FOLDERID_LocalAppData) / kIdentifier / "logs" / "brindleway.log";
}

inline std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// msiexec with these arguments, its exit code once it ended.
inline std::optional<DWORD> msiexec(const std::vector<std::wstring>& args) {
  fs::path system(known_folder(FOLDERID_System));
  Child installer(system / "msiexec.exe", args);
  if (!installer.started()) return std::nullopt;
  return installer.wait(std::chrono::minutes(3));
}

// The installed products of the upgrade code, by product code.
inline std::vector<std::wstring> installed_products() {
  std::vector<std::wstring> found;
  wchar_t code[39] = {};
  for (DWORD i = 0; MsiEnumRelatedProductsW(kUpgradeCode, 0, i, code) == ERROR_SUCCESS; ++i) {
    found.emplace_back(code);
  }
  return found;
}

inline std::string product_info(const std::wstring& product, const wchar_t* property) {
  wchar_t value[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  if (MsiGetProductInfoW(product.c_str(), property, value, &size) != ERROR_SUCCESS) return {};
  return text::narrow(value);
}

// The product's entry in Apps & features: the user's uninstall key, or the machine's, where wine
// keeps the entries of per-user packages too.
inline std::optional<std::string> uninstall_entry(const std::wstring& product,
                                                  const wchar_t* value) {
  const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product;
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    wchar_t data[MAX_PATH] = {};
    DWORD size = sizeof data;
    if (RegGetValueW(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, data, &size) ==
        ERROR_SUCCESS) {
      return text::narrow(data);
    }
  }
  return std::nullopt;
}

// The top-level window of a process with this title.
inline HWND window_of(DWORD pid, const std::wstring& title) {
  struct Search {
    DWORD pid;
    const std::wstring* title;
    HWND found = nullptr;
  } search{pid, &title};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t text[256] = {};
        GetWindowTextW(window, text, 256);
        if (owner == s->pid && *s->title == text) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace bw::shell::win32::testing
