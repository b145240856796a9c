// The update helper's hold on a package (Windows): only a file of the update staging folder is
// taken, opened so that nobody can write, rename or delete it, nor rename the folder, while the
// helper holds it, and verified through that handle with the program's own key. The installer is
// then given the path of that same file.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace bw::updater::win32 {

// The folder where downloaded packages and the helper wait for their install: "brindleway-update"
// in the user's temporary folder, created when missing.
Result<std::filesystem::path> update_staging_folder();

class StagedPackage {
 public:
  // Takes `package` when it names a regular file (no link, no reparse point, one name) directly
  // inside `staging` called brindleway-update-*.msi, and holds it and the folder.
  static Result<StagedPackage> open(const std::filesystem::path& staging,
                                    const std::filesystem::path& package);

  StagedPackage(StagedPackage&& other) noexcept;
  StagedPackage& operator=(StagedPackage&&) = delete;
  StagedPackage(const StagedPackage&) = delete;
  StagedPackage& operator=(const StagedPackage&) = delete;
  ~StagedPackage();

  // Checks the held file's minisign signature against `public_key`, reading it in pieces through
  // the held handle: a pre-hashed signature keeps none of it in memory. A file longer than the
  // updater's ceiling is refused unread.
  Result<void> verify(std::string_view public_key, std::string_view signature) const;
  // The held file's path, as the system resolves the handle.
  const std::filesystem::path& path() const { return path_; }
  // Lets go of the file and removes it, when the name still holds the same file.
  void remove();

 private:
  StagedPackage(HANDLE folder, HANDLE file, std::filesystem::path path);
  void close();

  HANDLE folder_ = INVALID_HANDLE_VALUE;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::filesystem::path path_;
};

}  // namespace bw::updater::win32
