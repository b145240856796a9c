// The updater on Linux: libcurl for the release JSON and the package, POSIX calls for the
// executable's replacement and the restart.
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "shell/core/updater_platform.h"

namespace bw::shell {

namespace {

// strerror's text for an errno value, without strerror's shared buffer.
std::string errno_message(int err) { return std::generic_category().message(err); }

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// Builds a handle with the settings both transfers share. The global set-up runs once, on first
// use, and its result is kept: after a failure each call returns a null handle, which callers must
// test for.
CurlHandle new_handle(const UpdaterSettings& settings) {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return {nullptr, curl_easy_cleanup};
  CurlHandle curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return curl;
  // Only https, with the certificate and host name verified; no proxy from the environment and no
  // redirects to somewhere else.
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 makes the host name have to match the certificate.
  curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
  // "*" matches every host, which turns off proxies set through environment variables.
  curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
  // A 3xx reply comes back as its own status, which the callers treat as not successful.
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for time-outs, which would be unsuitable in a process with
  // several threads.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "Brindleway updater");
  if (settings.ca_file) curl_easy_setopt(curl.get(), CURLOPT_CAINFO, settings.ca_file->c_str());
  return curl;
}

// libcurl takes any return value other than the number of bytes offered as a failed write and
// aborts the transfer.
size_t append_body(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// State of one package transfer, passed to the write callback. Both pointers are borrowed and must
// outlive the transfer.
struct Download {
  std::string body;
  const std::function<void(const DownloadProgress&)>* progress = nullptr;
  CURL* curl = nullptr;
  bool started = false;
};

size_t receive_package(char* data, size_t size, size_t count, void* user) {
  auto* d = static_cast<Download*>(user);
  size_t n = size * count;
  // The first body chunk comes after the headers, so the length can be asked for here. It stays -1
  // when the server sent none, and Started then carries no length.
  if (!d->started) {
    d->started = true;
    curl_off_t length = -1;
    curl_easy_getinfo(d->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    DownloadProgress started{DownloadProgress::Kind::Started, std::nullopt, 0};
    if (length >= 0) started.content_length = static_cast<std::uint64_t>(length);
    if (*d->progress) (*d->progress)(started);
  }
  d->body.append(data, n);
  if (*d->progress) (*d->progress)({DownloadProgress::Kind::Progress, std::nullopt, n});
  return n;
}

}  // namespace

namespace updater_platform {

Result<Reply> fetch_release(const UpdaterSettings& settings, const std::string& url,
                            std::chrono::milliseconds timeout) {
  auto curl = new_handle(settings);
  if (!curl) return Err{"the HTTP client could not be built"};
  Reply reply;
  // libcurl does not copy the header list, so it is freed only after the transfer, ahead of the
  // error return so that both paths release it.
  struct curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
  // Limits the whole transfer, not only the connection; libcurl reads 0 as no limit.
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply.body);
  CURLcode code = curl_easy_perform(curl.get());
  curl_slist_free_all(headers);
  if (code != CURLE_OK)
    return Err{std::string("error sending request for url (") + url +
               "): " + curl_easy_strerror(code)};
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &reply.status);
  return reply;
}

Result<std::string> download_package(const UpdaterSettings& settings, const std::string& url,
                                     const std::function<void(const DownloadProgress&)>& progress) {
  auto curl = new_handle(settings);
  if (!curl) return Err{"the HTTP client could not be built"};
  Download d;
  d.progress = &progress;
  d.curl = curl.get();
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, receive_package);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &d);
  // Only connecting and stalling are limited, since a large package on a slow line may rightly
  // take long.
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 30L);
  // A download that stalls for a minute fails instead of hanging for ever.
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, 60L);
  CURLcode code = curl_easy_perform(curl.get());
  if (code != CURLE_OK)
    return Err{std::string("the update download failed: ") + curl_easy_strerror(code)};
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  // An HTTP error such as 404 still completes with CURLE_OK, so the status needs its own test.
  if (status < 200 || status > 299) {
    return Err{"the update download failed with status " + std::to_string(status)};
  }
  // With an empty body the write callback never ran; Started is sent here so that the caller's
  // Finished still follows one.
  if (!d.started && progress) progress({DownloadProgress::Kind::Started, std::nullopt, 0});
  return std::move(d.body);
}

// Writes the new executable beside the old one and renames it over, so the old file stays whole
// until the new one is complete.
Result<void> replace_file(const std::filesystem::path& target, const std::string& bytes) {
  // The temporary file shares the target's folder because a rename is atomic only within one file
  // system. `mkstemp` needs the six X's at the end and overwrites them in `name`.
  auto tmp = target;
  tmp += ".update-XXXXXX";
  std::string name = tmp.string();
  int fd = ::mkstemp(name.data());
  if (fd < 0)
    return Err{"cannot write the update beside " + target.string() + ": " + errno_message(errno)};
  const char* p = bytes.data();
  size_t left = bytes.size();
  // One write may take only part: with 10 bytes left and 4 written, the next round writes the
  // remaining 6.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n <= 0) {
      // Saved first, as closing and unlinking may change errno.
      int err = errno;
      ::close(fd);
      ::unlink(name.c_str());
      return Err{std::string("cannot write the update: ") + errno_message(err)};
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // `mkstemp` creates the file readable and writable by its owner alone, so it must be made
  // executable. Syncing before the rename puts the contents on disk before the target's name
  // refers to them.
  if (::fchmod(fd, 0755) != 0 || ::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    ::unlink(name.c_str());
    return Err{std::string("cannot write the update: ") + errno_message(err)};
  }
  ::close(fd);
  if (::rename(name.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(name.c_str());
    return Err{"cannot replace " + target.string() + ": " + errno_message(err)};
  }
  return {};
}

}  // namespace updater_platform

// Creating or renaming an entry in a folder needs both write and search permission on it.
bool folder_writable(const std::filesystem::path& folder) {
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

Result<std::filesystem::path> current_executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return Err{"cannot find the running executable: " + ec.message()};
  auto text = path.string();
  // Once an update has been renamed over the running file, Linux adds this suffix to the link:
  // "/opt/app (deleted)" becomes "/opt/app" again, where the new file now is.
  constexpr std::string_view deleted = " (deleted)";
  if (text.size() > deleted.size() && text.ends_with(deleted))
    text.resize(text.size() - deleted.size());
  return std::filesystem::path(text);
}

// Keeps the process id but replaces the program, so no destructors or exit handlers run on
// success.
Result<void> restart_process(const std::vector<std::string>& args) {
  auto exe = current_executable();
  if (!exe) return Err{exe.error()};
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // Programs expect their own name as the first argument, so an empty list gets the executable's
  // path.
  if (argv.empty()) argv.push_back(const_cast<char*>(exe->c_str()));
  argv.push_back(nullptr);
  // Buffered stdio output would be lost when the process image is replaced.
  std::fflush(nullptr);
  ::execv(exe->c_str(), argv.data());
  return Err{std::string("cannot restart: ") + errno_message(errno)};
}

}  // namespace bw::shell
