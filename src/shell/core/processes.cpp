/*
 * Derives program names and folders from Windows paths and environment blocks, by text alone and
 * without touching the file system. For a program under Wine, wine_prefix finds the prefix that
 * wine_path needs to map a drive path to a Unix one.
 */
#include "shell/core/processes.h"

#include <system_error>

namespace bw::shell {

bool has_drive_letter(std::string_view path) {
  // The length test comes first, as it guards the three indexes. "C:x.exe" fails for want of a
  // separator: it is relative to the drive's current folder.
  return path.size() >= 3 &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
         path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

std::optional<std::filesystem::path> ProcessInfo::folder_of(std::string_view program) const {
  if (name == program && exe && !exe->parent_path().empty()) return exe->parent_path();
  if (windows_name == program && windows_folder) return windows_folder;
  return std::nullopt;
}

std::string_view windows_basename(std::string_view path) {
  const auto slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<std::filesystem::path> wine_path(std::string_view windows_path,
                                               const std::filesystem::path& prefix) {
  if (!has_drive_letter(windows_path)) return std::nullopt;
  // Setting bit 0x20 turns "C" (0x43) into "c" (0x63), as Wine names its drive links in lower
  // case.
  const char drive = static_cast<char>(windows_path[0] | 0x20);  // lower case
  std::filesystem::path out = prefix / "dosdevices" / (std::string(1, drive) + ":");
  std::string_view rest = windows_path.substr(3);
  // With the prefix /p, "C:\Games\\x.exe" becomes /p/dosdevices/c:/Games/x.exe; the empty part
  // between doubled separators is skipped.
  while (!rest.empty()) {
    const auto sep = rest.find_first_of("\\/");
    const auto part = rest.substr(0, sep);
    // "." and ".." would leave the drive; neither names a program's folder.
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") out /= std::string(part);
    // Without this break, npos + 1 would wrap to 0, remove nothing and loop for ever.
    if (sep == std::string_view::npos) break;
    rest.remove_prefix(sep + 1);
  }
  return out;
}

std::optional<std::filesystem::path> wine_prefix(std::string_view environ) {
  std::optional<std::string_view> prefix, home;
  while (!environ.empty()) {
    const auto end = environ.find('\0');
    const auto entry = environ.substr(0, end);
    // A later entry of the same name replaces an earlier one.
    if (entry.starts_with("WINEPREFIX=")) prefix = entry.substr(11);
    if (entry.starts_with("HOME=")) home = entry.substr(5);
    if (end == std::string_view::npos) break;
    environ.remove_prefix(end + 1);
  }
  // A relative WINEPREFIX is passed over and HOME is tried instead.
  if (prefix && prefix->starts_with('/')) return std::filesystem::path(*prefix);
  if (home && home->starts_with('/')) return std::filesystem::path(*home) / ".wine";
  return std::nullopt;
}

}  // namespace bw::shell
