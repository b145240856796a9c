// Files the program does not own, on Windows: a handle is kept only for a disk file, so a
// directory, a pipe or a device in a file's place is refused without waiting on it.
#include <windows.h>

#include <algorithm>
#include <system_error>

#include "base/files.h"
#include "base/temporary_name.h"

namespace bw::base {

namespace {

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  bool close() {
    if (!valid()) return false;
    const bool ok = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A directory does not open without FILE_FLAG_BACKUP_SEMANTICS; a named pipe or a console does,
// and is refused by its type before anything is read or written.
// With `follow_links` false a reparse point at `path` (a symbolic link, a junction) is opened as
// itself and refused, so nothing is written through it.
HANDLE open_regular(const std::filesystem::path& path, DWORD access, DWORD disposition,
                    bool follow_links = true) {
  HANDLE file = CreateFileW(
      path.c_str(), access, kShareAll, nullptr, disposition,
      FILE_ATTRIBUTE_NORMAL | (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool refused =
      GetFileType(file) != FILE_TYPE_DISK ||
      (!follow_links && (!GetFileInformationByHandle(file, &info) ||
                         (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0));
  if (refused) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

// How much of `text` reached the file; all of it unless a write failed.
std::size_t write_all(HANDLE file, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 30));
    DWORD written = 0;
    if (!WriteFile(file, text.data() + done, chunk, &written, nullptr) || written == 0) break;
    done += written;
  }
  return done;
}

}  // namespace

std::optional<std::string> read_regular_file(const std::filesystem::path& path,
                                             std::size_t max_bytes) {
  Handle file(open_regular(path, GENERIC_READ, OPEN_EXISTING));
  if (!file.valid()) return std::nullopt;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
      static_cast<unsigned long long>(size.QuadPart) > max_bytes) {
    return std::nullopt;
  }
  // Read until the end, at most one byte past the cap, so that a file that grew since its size
  // was taken is still refused.
  std::string buffer(std::min<std::size_t>(max_bytes, static_cast<std::size_t>(size.QuadPart)) + 1,
                     '\0');
  std::size_t done = 0;
  while (done < buffer.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - done, 1 << 30));
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer.data() + done, chunk, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    done += got;
    if (done == buffer.size() && done <= max_bytes)
      buffer.resize(std::min(max_bytes + 1, done * 2));
  }
  if (done > max_bytes) return std::nullopt;
  buffer.resize(done);
  return buffer;
}

bool append_to_regular_file(const std::filesystem::path& path, std::string_view text) {
  // Append-only access: every write goes to the end, whoever else writes the file.
  Handle file(open_regular(path, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS, false));
  if (!file.valid()) return false;
  const std::size_t written = write_all(file.get(), text);
  const bool ok = written == text.size();
  // Append-only access cannot cut the file back: a piece that a full disk took is ended, so that
  // the next text starts afresh.
  if (!ok && written > 0 && text.back() == '\n') write_all(file.get(), "\n");
  return file.close() && ok;
}

bool write_file_atomically(const std::filesystem::path& path, std::string_view text) {
  // A name of our own, created here and now (CREATE_NEW): whatever stands at a name that was
  // there before (a pipe, a link) is never opened.
  std::filesystem::path temp;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; created == INVALID_HANDLE_VALUE && attempt < kTemporaryNameAttempts;
       ++attempt) {
    temp = temporary_name_beside(path);
    created = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
      return false;
    }
  }
  Handle file(created);
  if (!file.valid()) return false;
  bool ok = write_all(file.get(), text) == text.size();
  ok = FlushFileBuffers(file.get()) != 0 && ok;
  ok = file.close() && ok;
  ok = ok && MoveFileExW(temp.c_str(), path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

bool descriptors_exhausted() { return false; }

}  // namespace bw::base
