/*
 * Finds a newer release and installs it. `check` walks the endpoints in order until one gives a
 * usable answer, passing each reply through `parse_manifest`; the caller then hands the manifest
 * to `download_and_install`, which downloads, verifies and installs in that order. Network and
 * system work is left to the `platform` functions, while the decisions are made here. Both methods
 * are const and keep nothing between calls, so the caller has to hold on to the manifest.
 */
#include "updater/updater.h"

#include <algorithm>
#include <cmath>

#include "updater/minisign.h"
#include "updater/updater_platform.h"

namespace bw::updater {

using shell::Json;
using shell::parse_version;
using shell::Version;

namespace {

constexpr const char* kNoValidRelease = "Could not fetch a valid release JSON from the remote";

bool is_https(const std::string& url) { return url.rfind("https://", 0) == 0; }

// A missing field and one of another type both give an empty text, which callers treat as not set.
std::string string_field(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A stated package size: a whole, non-negative number of bytes.
std::optional<std::uint64_t> size_field(const Json& object) {
  auto it = object.find("size");
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  // The unsigned case is tested first because a value of 2^63 or more would look negative when
  // read as signed. A size of -1 or 12.5 counts as not stated.
  if (!it->is_number_unsigned() && it->get<std::int64_t>() < 0) return std::nullopt;
  return it->get<std::uint64_t>();
}

// Removes the package file on every way out but a successful install.
class PackageFile {
 public:
  explicit PackageFile(std::filesystem::path path) : path_(std::move(path)) {}
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;
  ~PackageFile() {
    // The error is swallowed: a destructor must not throw, and the file may already be gone.
    std::error_code ignored;
    if (!kept_) std::filesystem::remove(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  void keep() { kept_ = true; }

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

}  // namespace

// Gives a whole number of milliseconds within the range for any input: 1500.6 becomes 1501, 20
// becomes 1000 and 1e300 becomes 300000. NaN fails every comparison, so the negated first test
// turns it into the minimum.
std::chrono::milliseconds clamp_check_timeout(double milliseconds) {
  // Compared as doubles first: a huge value never reaches an integer conversion.
  if (!(milliseconds >= static_cast<double>(kMinCheckTimeout.count()))) return kMinCheckTimeout;
  if (milliseconds >= static_cast<double>(kMaxCheckTimeout.count())) return kMaxCheckTimeout;
  return std::chrono::milliseconds(std::llround(milliseconds));
}

Result<UpdaterSettings> read_updater_settings(const Json& plugins) {
  UpdaterSettings settings;
  // `contains` has to come first, since indexing a const object with a missing key is undefined.
  // The pointer refers into `plugins`, so nothing is copied.
  const Json* updater =
      plugins.is_object() && plugins.contains("updater") ? &plugins["updater"] : nullptr;
  if (!updater || !updater->is_object()) return Err{"Updater does not have any endpoints set."};
  // An absent or non-array `endpoints` leaves the list empty and ends in the same error as an
  // empty one, while a single entry that is not a text fails the whole read. The order is kept, as
  // `check` asks in it.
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
  // Drops one leading "v", so "v1.2.3" is stored as "1.2.3". The stored text is the one validated
  // next, which lets `check` parse it again without testing the result.
  if (!m.version.empty() && m.version[0] == 'v') m.version.erase(0, 1);
  if (!parse_version(m.version)) return Err{"the release JSON has no valid `version`"};
  m.notes = string_field(json, "notes");
  m.pub_date = string_field(json, "pub_date");
  // Once `platforms` is present it alone decides: a map without this platform is an error, with no
  // fallback to the top-level fields. An empty url or signature passes here and is refused by
  // `download_and_install`.
  if (auto platforms = json.find("platforms"); platforms != json.end()) {
    if (!platforms->is_object()) return Err{"the release JSON's `platforms` is not a map"};
    auto entry = platforms->find(kUpdatePlatform);
    if (entry == platforms->end() || !entry->is_object()) {
      return Err{std::string("the platform `") + kUpdatePlatform +
                 "` was not found on the response `platforms` object"};
    }
    m.url = string_field(*entry, "url");
    m.signature = string_field(*entry, "signature");
    m.size = size_field(*entry);
  } else {
    m.url = string_field(json, "url");
    m.signature = string_field(json, "signature");
    m.size = size_field(json);
  }
  return m;
}

Updater::Updater(UpdaterSettings settings, Version current, std::filesystem::path executable,
                 WritableCheck writable)
    : settings_(std::move(settings)),
      current_(std::move(current)),
      executable_(std::move(executable)),
      writable_(std::move(writable)) {}

Result<std::optional<UpdateManifest>> Updater::check(std::chrono::milliseconds timeout) const {
  if (settings_.endpoints.empty()) return Err{"Updater does not have any endpoints set."};
  timeout = std::clamp(timeout, kMinCheckTimeout, kMaxCheckTimeout);
  // Keeps the latest address or transport failure, which is more telling than the general message.
  // If the first endpoint cannot be reached and the second answers 500, the first one's error is
  // returned; if all answer 404, kNoValidRelease is.
  std::optional<Err> send_error;
  for (const auto& endpoint : settings_.endpoints) {
    if (!is_https(endpoint)) {
      send_error = Err{"the updater only fetches https addresses: " + endpoint};
      continue;
    }
    auto reply = platform::fetch_release(settings_, endpoint, timeout);
    if (!reply) {
      send_error = reply.err();
      continue;
    }
    // 204 means there is no update and ends the search, whereas any status outside 200 to 299
    // moves on to the next endpoint.
    if (reply->status == 204) return std::optional<UpdateManifest>();
    if (reply->status < 200 || reply->status > 299) continue;
    // Parsing with exceptions turned off marks a malformed body as discarded instead of throwing.
    auto json = Json::parse(reply->body, nullptr, false);
    if (json.is_discarded()) continue;
    auto manifest = parse_manifest(json);
    // The first valid manifest settles the answer, even when it offers nothing newer; later
    // endpoints are not asked.
    if (!manifest) continue;
    // Downgrades and the same version are never offered.
    if (parse_version(manifest->version)->compare(current_) <= 0)
      return std::optional<UpdateManifest>();
    return std::optional<UpdateManifest>(std::move(*manifest));
  }
  return send_error.value_or(Err{kNoValidRelease});
}

Result<Installed> Updater::download_and_install(
    const UpdateManifest& manifest,
    const std::function<void(const DownloadProgress&)>& progress) const {
  if (manifest.url.empty()) return Err{"the `url` field was not set on the updater response"};
  if (manifest.signature.empty())
    return Err{"the `signature` field was not set on the updater response"};
  if (!is_https(manifest.url))
    return Err{"the updater only downloads https addresses: " + manifest.url};
  // Asked before any file is created or byte fetched, so an install that cannot be replaced costs
  // no download.
  if (!writable_(executable_.parent_path())) return Err{kPackageManagedInstall};

  auto created = platform::new_package_file(executable_);
  if (!created) return Err{created.error()};
  // From here every early return deletes the file, including a partial download.
  PackageFile package(std::move(*created));
  // The manifest is not signed: the size it states only ever lowers the ceiling.
  const std::uint64_t max_bytes =
      std::min(manifest.size.value_or(settings_.max_package_bytes), settings_.max_package_bytes);
  // With the default ceiling of 256 MiB, a stated 10 MiB limits the download to 10 MiB, while a
  // stated 1 GiB or no size leaves it at 256 MiB.
  auto downloaded =
      platform::download_package(settings_, manifest.url, max_bytes, package.path(), progress);
  if (!downloaded) return downloaded.err();
  // Finished means only that the download is complete: verification and install come after it and
  // can still fail. `progress` may be empty.
  if (progress) progress({DownloadProgress::Kind::Finished, std::nullopt, 0});

  // Must stay ahead of install_package, which replaces the executable or starts the installer with
  // this file.
  if (auto verified = verify_minisign_file(settings_.pubkey, manifest.signature, package.path());
      !verified) {
    return Err{"the update was not installed: " + verified.error()};
  }
  auto installed =
      platform::install_package(settings_, package.path(), executable_, manifest.signature);
  // On Windows the installer has only been started at this point and waits for this program to
  // end, so the package has to outlive this call.
  if (installed) package.keep();
  return installed;
}

}  // namespace bw::updater
