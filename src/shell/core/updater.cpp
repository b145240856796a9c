#include "shell/core/updater.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "shell/core/minisign.h"

namespace bw::shell {

namespace {

constexpr const char* kNoValidRelease = "Could not fetch a valid release JSON from the remote";

// strerror's text for an errno value, without strerror's shared buffer.
std::string errno_message(int err) { return std::generic_category().message(err); }

bool is_https(const std::string& url) { return url.rfind("https://", 0) == 0; }

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

CurlHandle new_handle(const UpdaterSettings& settings) {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return {nullptr, curl_easy_cleanup};
  CurlHandle curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return curl;
  // Only https, with the certificate and host name verified; no proxy from the environment and no
  // redirects to somewhere else.
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "Brindleway updater");
  if (settings.ca_file) curl_easy_setopt(curl.get(), CURLOPT_CAINFO, settings.ca_file->c_str());
  return curl;
}

size_t append_body(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

struct Reply {
  long status = 0;
  std::string body;
};

Result<Reply> get(const UpdaterSettings& settings, const std::string& url,
                  std::chrono::milliseconds timeout) {
  if (!is_https(url)) return Err{"the updater only fetches https addresses: " + url};
  auto curl = new_handle(settings);
  if (!curl) return Err{"the HTTP client could not be built"};
  Reply reply;
  struct curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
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

std::string string_field(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Result<UpdaterSettings> read_updater_settings(const Json& plugins) {
  UpdaterSettings settings;
  const Json* updater =
      plugins.is_object() && plugins.contains("updater") ? &plugins["updater"] : nullptr;
  if (!updater || !updater->is_object()) return Err{"Updater does not have any endpoints set."};
  if (auto it = updater->find("endpoints"); it != updater->end() && it->is_array()) {
    for (const auto& e : *it) {
      if (!e.is_string()) return Err{"the updater's endpoints must be texts"};
      settings.endpoints.push_back(e.get<std::string>());
    }
  }
  if (settings.endpoints.empty()) return Err{"Updater does not have any endpoints set."};
  auto pubkey = updater->find("pubkey");
  if (pubkey == updater->end() || !pubkey->is_string()) return Err{"missing field `pubkey`"};
  settings.pubkey = pubkey->get<std::string>();
  return settings;
}

Result<UpdateManifest> parse_manifest(const Json& json) {
  if (!json.is_object()) return Err{"the release JSON is not an object"};
  UpdateManifest m;
  m.version = string_field(json, "version");
  if (!m.version.empty() && m.version[0] == 'v') m.version.erase(0, 1);
  if (!parse_version(m.version)) return Err{"the release JSON has no valid `version`"};
  m.notes = string_field(json, "notes");
  m.pub_date = string_field(json, "pub_date");
  if (auto platforms = json.find("platforms"); platforms != json.end()) {
    if (!platforms->is_object()) return Err{"the release JSON's `platforms` is not a map"};
    auto entry = platforms->find(kUpdatePlatform);
    if (entry == platforms->end() || !entry->is_object()) {
      return Err{std::string("the platform `") + kUpdatePlatform +
                 "` was not found on the response `platforms` object"};
    }
    m.url = string_field(*entry, "url");
    m.signature = string_field(*entry, "signature");
  } else {
    m.url = string_field(json, "url");
    m.signature = string_field(json, "signature");
  }
  return m;
}

bool folder_writable(const std::filesystem::path& folder) {
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

Updater::Updater(UpdaterSettings settings, Version current, std::filesystem::path executable,
                 WritableCheck writable)
    : settings_(std::move(settings)),
      current_(std::move(current)),
      executable_(std::move(executable)),
      writable_(std::move(writable)) {}

Result<std::optional<UpdateManifest>> Updater::check(std::chrono::milliseconds timeout) const {
  if (settings_.endpoints.empty()) return Err{"Updater does not have any endpoints set."};
  std::optional<std::string> send_error;
  for (const auto& endpoint : settings_.endpoints) {
    auto reply = get(settings_, endpoint, timeout);
    if (!reply) {
      send_error = reply.error();
      continue;
    }
    if (reply->status == 204) return std::optional<UpdateManifest>();
    if (reply->status < 200 || reply->status > 299) continue;
    auto json = Json::parse(reply->body, nullptr, false);
    if (json.is_discarded()) continue;
    auto manifest = parse_manifest(json);
    if (!manifest) continue;
    // Downgrades and the same version are never offered.
    if (parse_version(manifest->version)->compare(current_) <= 0)
      return std::optional<UpdateManifest>();
    return std::optional<UpdateManifest>(std::move(*manifest));
  }
  return Err{send_error.value_or(kNoValidRelease)};
}

namespace {

struct Download {
  std::string body;
  const std::function<void(const DownloadProgress&)>* progress = nullptr;
  CURL* curl = nullptr;
  bool started = false;
};

size_t receive_package(char* data, size_t size, size_t count, void* user) {
  auto* d = static_cast<Download*>(user);
  size_t n = size * count;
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

// Writes the new executable beside the old one and renames it over, so the old file stays whole
// until the new one is complete.
Result<void> replace_file(const std::filesystem::path& target, const std::string& bytes) {
  auto tmp = target;
  tmp += ".update-XXXXXX";
  std::string name = tmp.string();
  int fd = ::mkstemp(name.data());
  if (fd < 0)
    return Err{"cannot write the update beside " + target.string() + ": " + errno_message(errno)};
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n <= 0) {
      int err = errno;
      ::close(fd);
      ::unlink(name.c_str());
      return Err{std::string("cannot write the update: ") + errno_message(err)};
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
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

}  // namespace

Result<void> Updater::download_and_install(
    const UpdateManifest& manifest,
    const std::function<void(const DownloadProgress&)>& progress) const {
  if (manifest.url.empty()) return Err{"the `url` field was not set on the updater response"};
  if (manifest.signature.empty())
    return Err{"the `signature` field was not set on the updater response"};
  if (!is_https(manifest.url))
    return Err{"the updater only downloads https addresses: " + manifest.url};
  if (!writable_(executable_.parent_path())) return Err{kPackageManagedInstall};

  auto curl = new_handle(settings_);
  if (!curl) return Err{"the HTTP client could not be built"};
  Download d;
  d.progress = &progress;
  d.curl = curl.get();
  curl_easy_setopt(curl.get(), CURLOPT_URL, manifest.url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, receive_package);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &d);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 30L);
  // A download that stalls for a minute fails instead of hanging for ever.
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, 60L);
  CURLcode code = curl_easy_perform(curl.get());
  if (code != CURLE_OK)
    return Err{std::string("the update download failed: ") + curl_easy_strerror(code)};
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    return Err{"the update download failed with status " + std::to_string(status)};
  }
  if (!d.started && progress) progress({DownloadProgress::Kind::Started, std::nullopt, 0});
  if (progress) progress({DownloadProgress::Kind::Finished, std::nullopt, 0});

  if (auto verified = verify_minisign(settings_.pubkey, manifest.signature, d.body); !verified) {
    return Err{"the update was not installed: " + verified.error()};
  }
  return replace_file(executable_, d.body);
}

Result<std::filesystem::path> current_executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return Err{"cannot find the running executable: " + ec.message()};
  auto text = path.string();
  constexpr std::string_view deleted = " (deleted)";
  if (text.size() > deleted.size() && text.ends_with(deleted))
    text.resize(text.size() - deleted.size());
  return std::filesystem::path(text);
}

Result<void> restart_process(const std::vector<std::string>& args) {
  auto exe = current_executable();
  if (!exe) return Err{exe.error()};
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>(exe->c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  ::execv(exe->c_str(), argv.data());
  return Err{std::string("cannot restart: ") + errno_message(errno)};
}

}  // namespace bw::shell
