// The updater on Linux: libcurl for the release JSON and the package, POSIX calls for the
// executable's replacement and the restart.
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <system_error>

#include "shell/core/processes.h"
#include "updater/updater_platform.h"

namespace bw::updater {

using shell::current_executable;

namespace {

// strerror's text for an errno value, without strerror's shared buffer.
std::string errno_message(int err) { return std::generic_category().message(err); }

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// Returns a null handle if either libcurl's global set-up or the handle itself fails, so callers
// test it before use. The transfer's address, limits and callbacks are left to them.
CurlHandle new_handle(const UpdaterSettings& settings) {
  // A function-local static, so the global set-up runs once even when two tasks get here together;
  // its result is kept for later calls.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return {nullptr, curl_easy_cleanup};
  CurlHandle curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return curl;
  // Only https, with the certificate and host name verified; no proxy from the environment and no
  // redirects to somewhere else.
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 asks for a certificate that matches the host name. Checking the peer alone would accept a
  // valid certificate issued for another host.
  curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
  // The asterisk matches every host, which overrides proxy variables such as https_proxy.
  curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
  // A 3xx reply therefore comes back as it is, and download_package refuses it as outside 200 to
  // 299.
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its time-outs, which would not do in a process with
  // several threads.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "Brindleway updater");
  // Replaces libcurl's default set of certificate authorities; the tests use it to accept their
  // own server.
  if (settings.ca_file) curl_easy_setopt(curl.get(), CURLOPT_CAINFO, settings.ca_file->c_str());
  return curl;
}

// The release JSON, refused once it grows past kMaxManifestBytes.
struct Manifest {
  std::string body;
  bool too_long = false;
};

// libcurl calls this for each piece of the body. Returning fewer bytes than were handed over fails
// the transfer with a write error, so too_long records the real reason for fetch_release.
size_t append_body(char* data, size_t size, size_t count, void* user) {
  auto* m = static_cast<Manifest*>(user);
  // Tested before appending, so the body never grows past the limit. A body of exactly
  // kMaxManifestBytes is accepted.
  if (m->body.size() + size * count > kMaxManifestBytes) {
    m->too_long = true;
    return 0;  // ends the transfer
  }
  m->body.append(data, size * count);
  return size * count;
}

// What download_package and receive_package share during one transfer. libcurl reports the same
// write error whenever the callback stops early, so too_long and write_error keep the causes
// apart.
struct Download {
  // Opened and closed by download_package; the callback only writes to it.
  int fd = -1;
  std::uint64_t max_bytes = 0;
  std::uint64_t received = 0;
  bool too_long = false;
  int write_error = 0;
  // Borrowed from the caller for the length of the transfer. The function it points to may be
  // empty, so it is tested before each call.
  const std::function<void(const DownloadProgress&)>* progress = nullptr;
  CURL* curl = nullptr;
  bool started = false;
};

std::string too_long_text(std::uint64_t max_bytes) {
  return "the update download failed: the package is longer than " + std::to_string(max_bytes) +
         " bytes";
}

// Reports the start, enforces the limit, writes the piece and then reports it, in that order.
// Returning 0 stops the transfer.
size_t receive_package(char* data, size_t size, size_t count, void* user) {
  auto* d = static_cast<Download*>(user);
  size_t n = size * count;
  // Started waits for the first piece because the length is known only once the reply's headers
  // are in.
  if (!d->started) {
    d->started = true;
    // libcurl gives -1 when the host announced no length, and content_length then stays empty.
    curl_off_t length = -1;
    curl_easy_getinfo(d->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    DownloadProgress started{DownloadProgress::Kind::Started, std::nullopt, 0};
    if (length >= 0) started.content_length = static_cast<std::uint64_t>(length);
    if (*d->progress) (*d->progress)(started);
  }
  // Counts the piece before writing it, for hosts that announce no length. With a limit of 200013
  // and 200000 bytes received, a piece of 14 is refused whole and one of 13 is accepted.
  if (d->received + n > d->max_bytes) {
    d->too_long = true;
    return 0;
  }
  // write may take only part of the data, so the loop goes on from the first byte not yet written.
  for (size_t done = 0; done < n;) {
    ssize_t written = ::write(d->fd, data + done, n - done);
    if (written <= 0) {
      d->write_error = errno;
      return 0;
    }
    done += static_cast<size_t>(written);
  }
  d->received += n;
  // Sent after the piece is written, so the chunk lengths add up to the bytes in the file.
  if (*d->progress) (*d->progress)({DownloadProgress::Kind::Progress, std::nullopt, n});
  return n;
}

}  // namespace

namespace platform {

// Judges only the transfer, not the status: a 204 or a 500 comes back as a Reply for the caller to
// interpret.
Result<Reply> fetch_release(const UpdaterSettings& settings, const std::string& url,
                            std::chrono::milliseconds timeout) {
  auto curl = new_handle(settings);
  if (!curl) return Err{"the HTTP client could not be built"};
  Manifest manifest;
  struct curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &manifest);
  CURLcode code = curl_easy_perform(curl.get());
  // libcurl does not copy the header list, so it has to live until the transfer is over.
  curl_slist_free_all(headers);
  // Comes before the general error, since stopping at the limit also makes `code` a failure and
  // the caller would lose ErrCode::TooLong.
  if (manifest.too_long) {
    return Err{ErrCode::TooLong, "error sending request for url (" + url +
                                     "): the release JSON is longer than " +
                                     std::to_string(kMaxManifestBytes) + " bytes"};
  }
  if (code != CURLE_OK)
    return Err{std::string("error sending request for url (") + url +
               "): " + curl_easy_strerror(code)};
  Reply reply;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &reply.status);
  reply.body = std::move(manifest.body);
  return reply;
}

Result<std::filesystem::path> new_package_file(const std::filesystem::path& executable) {
  auto tmp = executable;
  tmp += ".update-XXXXXX";
  std::string name = tmp.string();
  // mkstemp fills in the six X's inside `name` and creates the file under that unused name,
  // readable and writable by the owner only. The caller gets the path, not the descriptor.
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    return Err{"cannot write the update beside " + executable.string() + ": " +
               errno_message(errno)};
  }
  ::close(fd);
  return std::filesystem::path(name);
}

Result<void> download_package(const UpdaterSettings& settings, const std::string& url,
                              std::uint64_t max_bytes, const std::filesystem::path& file,
                              const std::function<void(const DownloadProgress&)>& progress) {
  auto curl = new_handle(settings);
  if (!curl) return Err{"the HTTP client could not be built"};
  Download d;
  // There is no O_CREAT: the file must already exist, as new_package_file leaves it. O_NOFOLLOW
  // makes the open fail if the name has become a symbolic link.
  d.fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (d.fd < 0) return Err{"cannot write the update: " + errno_message(errno)};
  d.max_bytes = max_bytes;
  d.progress = &progress;
  d.curl = curl.get();
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, receive_package);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &d);
  // An announced length over the limit fails before the first byte; receive_package stops the
  // rest.
  curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 30L);
  // A download that stalls (under a kilobyte a second for a minute) fails, and none takes more
  // than an hour, so a host that trickles cannot hold the download for ever.
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1024L);
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 3600L);
  CURLcode code = curl_easy_perform(curl.get());
  // Forces the data to disk before the file can be renamed over the executable. errno is saved
  // next because close may change it.
  const bool synced = ::fsync(d.fd) == 0;
  const int sync_error = errno;
  ::close(d.fd);
  // The specific causes are tested before `code`, because a stop by receive_package also shows
  // there as a mere write error.
  if (d.too_long || code == CURLE_FILESIZE_EXCEEDED)
    return Err{ErrCode::TooLong, too_long_text(max_bytes)};
  if (d.write_error)
    return Err{ErrCode::WriteFailed, "cannot write the update: " + errno_message(d.write_error)};
  if (code != CURLE_OK)
    return Err{std::string("the update download failed: ") + curl_easy_strerror(code)};
  if (!synced)
    return Err{ErrCode::WriteFailed, "cannot write the update: " + errno_message(sync_error)};
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  // libcurl counts a 404 as a completed transfer. By now its error page is in the file and has
  // been reported as progress, so only this test makes the call fail.
  if (status < 200 || status > 299) {
    return Err{ErrCode::Refused,
               "the update download failed with status " + std::to_string(status)};
  }
  // An empty body may never reach receive_package, so Started is sent from here to keep it ahead
  // of the caller's Finished.
  if (!d.started && progress) progress({DownloadProgress::Kind::Started, std::nullopt, 0});
  return {};
}

// The package, written whole beside the executable, is renamed over it, so the old file stays
// whole until the new one is complete.
Result<Installed> install_package(const UpdaterSettings&, const std::filesystem::path& package,
                                  const std::filesystem::path& executable, const std::string&) {
  // mkstemp made the file without execute permission. Setting it before the rename means the
  // executable's path never names a file that cannot be run.
  if (::chmod(package.c_str(), 0755) != 0)
    return Err{"cannot write the update: " + errno_message(errno)};
  // On one file system the rename swaps the name in a single step, and the running program keeps
  // its old file open.
  if (::rename(package.c_str(), executable.c_str()) != 0)
    return Err{"cannot replace " + executable.string() + ": " + errno_message(errno)};
  return Installed::Replaced;
}

}  // namespace platform

// Creating a file in a folder and renaming it there need both write and search permission, hence
// the two flags.
bool folder_writable(const std::filesystem::path& folder) {
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// Keeps the process id and replaces the program in place, so it returns only when that fails.
Result<void> restart_process(const std::vector<std::string>& args) {
  auto exe = current_executable();
  if (!exe) return Err{exe.error()};
  std::vector<char*> argv;
  // The pointers borrow from `args` and `exe`, which both outlive the execv call. execv does not
  // change the strings, which is why the const_cast holds.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // With no arguments given, the executable's path stands in as argv[0], which programs expect to
  // find.
  if (argv.empty()) argv.push_back(const_cast<char*>(exe->c_str()));
  argv.push_back(nullptr);
  // execv discards the process's memory, and with it any stdio output still buffered.
  std::fflush(nullptr);
  ::execv(exe->c_str(), argv.data());
  return Err{std::string("cannot restart: ") + errno_message(errno)};
}

}  // namespace bw::updater
