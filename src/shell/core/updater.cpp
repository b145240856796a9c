/*
 * Reads the updater's settings and release JSON, picks a release newer than the running version
 * and installs it. A check walks the endpoints in order until one gives a usable answer, and the
 * manifest it returns is what the caller hands to the installation. Transfers and file replacement
 * are left to the platform functions; the decisions on https, version order and signature are made
 * here.
 */
#include "shell/core/updater.h"

#include "shell/core/minisign.h"
#include "shell/core/updater_platform.h"

namespace bw::shell {

namespace {

constexpr const char* kNoValidRelease = "Could not fetch a valid release JSON from the remote";

bool is_https(const std::string& url) { return url.rfind("https://", 0) == 0; }

// A missing key and a value that is not a string both give an empty string, so callers need to
// test only for empty.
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
  // A missing list, one that is not an array and an empty one all end here.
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
  // One leading "v" is dropped, so "v1.4.0" is kept as "1.4.0".
  if (!m.version.empty() && m.version[0] == 'v') m.version.erase(0, 1);
  // `check` dereferences the parsed version without testing it, so text that does not parse must
  // fail here.
  if (!parse_version(m.version)) return Err{"the release JSON has no valid `version`"};
  m.notes = string_field(json, "notes");
  m.pub_date = string_field(json, "pub_date");
  // Once `platforms` is present, only this platform's entry counts: the top-level `url` and
  // `signature` are not a fallback.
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
  // `url` and `signature` may still be empty here; the installation refuses them later.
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
  std::optional<std::string> send_error;
  for (const auto& endpoint : settings_.endpoints) {
    if (!is_https(endpoint)) {
      // Recorded rather than returned, so that a later endpoint can still answer; a later send
      // error overwrites it.
      send_error = "the updater only fetches https addresses: " + endpoint;
      continue;
    }
    auto reply = updater_platform::fetch_release(settings_, endpoint, timeout);
    if (!reply) {
      send_error = reply.error();
      continue;
    }
    // "No content" is a full answer, no update, so the remaining endpoints are not asked.
    if (reply->status == 204) return std::optional<UpdateManifest>();
    // A bad status, unreadable JSON or an invalid manifest moves on without recording an error.
    // With one http endpoint and then one answering 500, the caller therefore sees the message
    // about the http address.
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

Result<void> Updater::download_and_install(
    const UpdateManifest& manifest,
    const std::function<void(const DownloadProgress&)>& progress) const {
  if (manifest.url.empty()) return Err{"the `url` field was not set on the updater response"};
  if (manifest.signature.empty())
    return Err{"the `signature` field was not set on the updater response"};
  if (!is_https(manifest.url))
    return Err{"the updater only downloads https addresses: " + manifest.url};
  // The parent folder is what matters, since the new file is created there and renamed.
  if (!writable_(executable_.parent_path())) return Err{kPackageManagedInstall};

  auto package = updater_platform::download_package(settings_, manifest.url, progress);
  if (!package) return Err{package.error()};
  // Sent before the signature is checked, so it means that the bytes have arrived, not that they
  // are installed.
  if (progress) progress({DownloadProgress::Kind::Finished, std::nullopt, 0});

  // The bytes checked are the same in-memory bytes written below, so this must stay ahead of the
  // replacement.
  if (auto verified = verify_minisign(settings_.pubkey, manifest.signature, *package); !verified) {
    return Err{"the update was not installed: " + verified.error()};
  }
  return updater_platform::replace_file(executable_, *package);
}

}  // namespace bw::shell
