#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "base/files.h"
#include "base/temporary_name.h"

namespace bw::base {

namespace {

// Opens without blocking (a FIFO would wait for its other end) and keeps the descriptor only
// for a regular file, which then reads and writes blocking as usual. With O_NOFOLLOW in `flags`
// a link at `path` is refused too.
int open_regular(const std::filesystem::path& path, int flags, struct stat* info) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd < 0) return -1;
  if (::fstat(fd, info) != 0 || !S_ISREG(info->st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<std::string> read_regular_file(const std::filesystem::path& path,
                                             std::size_t max_bytes) {
  struct stat info {};
  const int fd = open_regular(path, O_RDONLY, &info);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  if (static_cast<std::size_t>(info.st_size) <= max_bytes) {
    // Read until the end, at most one byte past the cap, so that a file that grew since fstat is
    // still refused; files under /proc report a size of 0, so the buffer grows as it fills.
    std::string buffer;
    std::size_t size = 0;
    bool failed = false;
    while (true) {
      if (size == buffer.size()) {
        if (buffer.size() > max_bytes) break;
        buffer.resize(std::min(
            max_bytes + 1, std::max<std::size_t>({4096, buffer.size() * 2,
                                                  static_cast<std::size_t>(info.st_size) + 1})));
      }
      const ssize_t n = ::read(fd, buffer.data() + size, buffer.size() - size);
      if (n == 0) break;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        failed = true;
        break;
      }
      size += static_cast<std::size_t>(n);
    }
    if (!failed && size <= max_bytes) {
      buffer.resize(size);
      text = std::move(buffer);
    }
  }
  ::close(fd);
  return text;
}

namespace {

// How much of `text` reached the file; all of it unless a write failed.
std::size_t write_all(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

bool append_to_regular_file(const std::filesystem::path& path, std::string_view text) {
  struct stat info {};
  const int fd = open_regular(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, &info);
  if (fd < 0) return false;
  const std::size_t written = write_all(fd, text);
  const bool ok = written == text.size();
  if (!ok && written > 0) {
    // A full disk took only the start of the text: it is cut off again, unless someone appended
    // after it meanwhile; then the piece is at least ended, so that the next text starts afresh.
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    struct stat now {};
    const bool cut = end >= static_cast<off_t>(written) && ::fstat(fd, &now) == 0 &&
                     now.st_size == end && ::ftruncate(fd, end - static_cast<off_t>(written)) == 0;
    if (!cut && text.back() == '\n') write_all(fd, "\n");
  }
  return ::close(fd) == 0 && ok;
}

bool write_file_atomically(const std::filesystem::path& path, std::string_view text) {
  // A name of our own, created here and now: whatever stands at a name that was there before (a
  // FIFO would wait for a reader, a link would lead elsewhere) is never opened.
  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < kTemporaryNameAttempts; ++attempt) {
    temp = temporary_name_beside(path);
    fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = write_all(fd, text) == text.size();
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  // The rename's own error decides: a folder at `path` refuses it, and the temporary file's
  // removal afterwards, which succeeds, must not turn that into a success.
  std::error_code renamed;
  if (ok) std::filesystem::rename(temp, path, renamed);
  ok = ok && !renamed;
  if (!ok) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
  }
  return ok;
}

bool descriptors_exhausted() {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  return errno == EMFILE || errno == ENFILE;
}

}  // namespace bw::base
