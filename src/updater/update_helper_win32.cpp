/*
 * Turns a path handed to the update helper into a held, checked package. `open` tests the path as
 * text, opens the folder and the file, and then judges both by what their handles report, so later
 * steps rest on the opened file and not on its name. `verify` reads through the same file handle,
 * and `remove` gives both handles up before it deletes. The handles belong to one `StagedPackage`
 * at a time and close with it, so the object must outlive every use of `path()` that relies on the
 * file staying unchanged.
 */
#include "updater/update_helper_win32.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "text/text_win32.h"
#include "updater/minisign.h"
#include "updater/updater.h"

namespace bw::updater::win32 {

namespace fs = std::filesystem;

namespace {

// The path the system resolves a handle to, without the "\\?\" that msiexec does not take.
Result<fs::path> final_path(HANDLE handle) {
  // A first guess at the length. A result below the buffer's size is the length without the
  // terminator; otherwise it is the room needed, and the loop asks again with a larger buffer.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size == 0) return Err{text::last_error_text("cannot resolve the package's path")};
    if (size < path.size()) {
      path.resize(size);
      break;
    }
    path.resize(size + 1);
  }
  // The UNC form is tested first because it also begins with the shorter prefix:
  // \\?\UNC\srv\share\a.msi becomes \\srv\share\a.msi, where cutting four characters would leave
  // UNC\srv\share\a.msi.
  if (path.starts_with(L"\\\\?\\UNC\\")) {
    path = L"\\\\" + path.substr(8);
  } else if (path.starts_with(L"\\\\?\\")) {
    path = path.substr(4);
  }
  return fs::path(path);
}

// Compares without regard to case, as Windows file names usually do, and independent of locale. A
// failed comparison returns 0, which counts as different.
bool same_text(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The package's own name: brindleway-update-<anything without a separator>.msi.
bool is_package_name(const std::wstring& name) {
  const std::wstring stem = L"brindleway-update-", extension = L".msi";
  // Stem and extension take 18 + 4 characters, so a name needs at least 23. This keeps the two
  // from overlapping below and refuses an empty middle part.
  if (name.size() <= stem.size() + extension.size()) return false;
  if (!same_text(name.substr(0, stem.size()), stem)) return false;
  if (!same_text(name.substr(name.size() - extension.size()), extension)) return false;
  // The colon is refused along with the separators because it names a stream inside a file:
  // brindleway-update-1.msi:x.msi would pass both tests above.
  return name.find_first_of(L"\\/:") == std::wstring::npos;
}

// On failure `ok` is false and the zeroed structure means nothing, so callers test `ok` before
// they use a field.
BY_HANDLE_FILE_INFORMATION information(HANDLE handle, bool& ok) {
  BY_HANDLE_FILE_INFORMATION info{};
  ok = GetFileInformationByHandle(handle, &info) != FALSE;
  return info;
}

}  // namespace

Result<fs::path> update_staging_folder() {
  std::error_code ec;
  fs::path folder = fs::temp_directory_path(ec);
  if (ec) return Err{"cannot find the temporary folder: " + ec.message()};
  folder /= "brindleway-update";
  // An existing folder is no error here: the call then returns false with `ec` clear, which is why
  // `ec` is tested and not the result.
  fs::create_directories(folder, ec);
  if (ec) return Err{"cannot create " + folder.string() + ": " + ec.message()};
  return folder;
}

StagedPackage::StagedPackage(HANDLE folder, HANDLE file, fs::path path)
    : folder_(folder), file_(file), path_(std::move(path)) {}

// The source is left with invalid handles, so its destructor closes nothing and each handle is
// closed once.
StagedPackage::StagedPackage(StagedPackage&& other) noexcept
    : folder_(std::exchange(other.folder_, INVALID_HANDLE_VALUE)),
      file_(std::exchange(other.file_, INVALID_HANDLE_VALUE)),
      path_(std::move(other.path_)) {}

StagedPackage::~StagedPackage() { close(); }

// Can be called repeatedly, as `remove` followed by the destructor does: each handle is swapped
// for the invalid value as it is closed. The file goes first, so the folder stays held for as long
// as the file is.
void StagedPackage::close() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE));
  if (folder_ != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(folder_, INVALID_HANDLE_VALUE));
}

Result<StagedPackage> StagedPackage::open(const fs::path& staging, const fs::path& package) {
  // The words name the file; the folder is the helper's own, and the file is looked up in it.
  const fs::path normal = package.lexically_normal();
  // Normalising resolves ".." in the text alone, so staging\..\other\x.msi has the parent "other"
  // and is refused. `staging` must come without a trailing separator, as update_staging_folder
  // returns it, because normalising keeps one and parent_path has none.
  if (!normal.is_absolute() ||
      !same_text(normal.parent_path().wstring(), staging.lexically_normal().wstring())) {
    return Err{"the package " + package.string() + " is not in the update folder"};
  }
  const std::wstring name = normal.filename().wstring();
  if (!is_package_name(name)) return Err{"the package " + package.string() + " is not an update"};

  // The folder is held open without delete sharing, so it cannot be renamed or replaced.
  HANDLE folder = CreateFileW(staging.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    return Err{text::last_error_text("cannot open the update folder")};
  }
  // The file is held open for reading only, shared with readers alone: nobody writes, renames or
  // deletes it until the helper lets go.
  HANDLE file =
      CreateFileW((staging / name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Saved before CloseHandle, which may overwrite the last error.
    const DWORD error = GetLastError();
    CloseHandle(folder);
    return Err{text::error_text("cannot open the package " + package.string(), error)};
  }
  // From here `held` owns both handles, and every return below closes them. Its path stays empty
  // until all the checks have passed.
  StagedPackage held(folder, file, {});

  bool folder_ok = false, file_ok = false;
  const auto folder_info = information(folder, folder_ok);
  const auto file_info = information(file, file_ok);
  if (!folder_ok || !file_ok) return Err{text::last_error_text("cannot read the package")};
  // Both handles were opened with FILE_FLAG_OPEN_REPARSE_POINT, so a link shows up here as itself
  // and not as its target.
  if (!(folder_info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (folder_info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return Err{"the update folder is not a plain folder"};
  }
  if (file_info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
    return Err{"the package " + package.string() + " is not a plain file"};
  }
  // A hard link would give the same file a second name, possibly in a folder that is not held.
  if (file_info.nNumberOfLinks != 1) {
    return Err{"the package " + package.string() + " has other names"};
  }
  // Both paths are resolved from handles so that like is compared with like: short names or links
  // higher up in `staging` come out the same way in each.
  auto folder_path = final_path(folder);
  auto file_path = final_path(file);
  if (!folder_path) return Err{folder_path.error()};
  if (!file_path) return Err{file_path.error()};
  if (!same_text(file_path->parent_path().wstring(), folder_path->wstring()) ||
      folder_info.dwVolumeSerialNumber != file_info.dwVolumeSerialNumber) {
    return Err{"the package " + package.string() + " is not in the update folder"};
  }
  held.path_ = std::move(*file_path);
  return held;
}

Result<void> StagedPackage::verify(std::string_view public_key, std::string_view signature) const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file_, &size)) return Err{text::last_error_text("cannot read the package")};
  // The sign is tested before the cast, which would turn a negative size into a huge one. Exactly
  // kMaxPackageBytes is still accepted.
  if (size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > kMaxPackageBytes)
    return Err{"the package is longer than " + std::to_string(kMaxPackageBytes) + " bytes"};
  // Reading moves the handle's position, so each call starts again from the first byte.
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file_, start, nullptr, FILE_BEGIN))
    return Err{text::last_error_text("cannot read the package")};
  // Read through the held handle piece by piece, up to the size it had when it was measured.
  std::uint64_t left = static_cast<std::uint64_t>(size.QuadPart);
  // The verifier pulls the data through this callback, and a count of 0 tells it the data has
  // ended. With 100000 bytes and room for 65536, the calls return 65536, 34464 and then 0.
  return verify_minisign_stream(
      public_key, signature, [&](char* buffer, std::size_t room) -> Result<std::size_t> {
        if (left == 0) return std::size_t{0};
        DWORD piece = 0;
        // The smaller value is taken in 64 bits, and `left` is at most 256 MiB, so the cast loses
        // nothing.
        const auto want = static_cast<DWORD>(std::min<std::uint64_t>(left, room));
        if (!ReadFile(file_, buffer, want, &piece, nullptr))
          return Err{text::last_error_text("cannot read the package")};
        // A successful read of nothing before `left` reaches 0 is an error, since returning 0
        // would pass a shortened file off as complete.
        if (piece == 0) return Err{"the package ended early"};
        left -= piece;
        return std::size_t{piece};
      });
}

void StagedPackage::remove() {
  if (file_ == INVALID_HANDLE_VALUE) return;
  bool ok = false;
  // The identity must be read while the handle is still open; it is what the reopened file is
  // compared with.
  const auto held = information(file_, ok);
  const fs::path path = path_;
  // The held handle does not share deletion, so opening the file for DELETE below would fail while
  // it is open.
  close();
  if (!ok || path.empty()) return;
  // Opened again to delete it, and deleted only when the name still holds the same file.
  HANDLE again = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (again == INVALID_HANDLE_VALUE) return;
  bool again_ok = false;
  const auto now = information(again, again_ok);
  // The volume serial number and the two halves of the file index together identify a file,
  // whatever its name.
  if (again_ok && now.dwVolumeSerialNumber == held.dwVolumeSerialNumber &&
      now.nFileIndexHigh == held.nFileIndexHigh && now.nFileIndexLow == held.nFileIndexLow) {
    // This only marks the file; it disappears when the handle is closed below.
    FILE_DISPOSITION_INFO dispose{TRUE};
    SetFileInformationByHandle(again, FileDispositionInfo, &dispose, sizeof dispose);
  }
  CloseHandle(again);
}

}  // namespace bw::updater::win32
