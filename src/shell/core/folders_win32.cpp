// The per-user folders on Windows, from the shell's known folders: the local application-data
// folder holds what stays on this machine (the log), the roaming one what follows the user.
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include "shell/shell.h"
#include "text/text_win32.h"

namespace bw::shell {

namespace {

Result<std::filesystem::path> known_folder(const KNOWNFOLDERID& id, std::string_view what) {
  PWSTR path = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
  if (FAILED(hr) || !path) {
    if (path) CoTaskMemFree(path);
    return Err{text::error_text(std::string("cannot find the ") + std::string(what),
                                static_cast<DWORD>(hr))};
  }
  std::filesystem::path out(path);
  CoTaskMemFree(path);
  return out;
}

}  // namespace

// The names follow the Linux rules the rest of the program codes against: the data home is where
// the log goes (local), the config home where the saved settings go (roaming).
Result<std::filesystem::path> xdg_data_home() {
  return known_folder(FOLDERID_LocalAppData, "local application-data folder");
}

Result<std::filesystem::path> xdg_config_home() {
  return known_folder(FOLDERID_RoamingAppData, "roaming application-data folder");
}

}  // namespace bw::shell
