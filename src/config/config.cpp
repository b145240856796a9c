/*
 * Builds the application's context from the settings constants, the build's version and the
 * generated icon. build_app_context gathers the pieces: it fills the configuration, takes over the
 * pages it is handed and adds package data and permissions. A version that does not parse is its
 * one error return; a missing icon is passed on as an empty value.
 */
#include "config/config.h"

#include "config/embedded_pages.h"
#include "config/settings.h"

namespace bw::config {

// Sources within a directive are parted by spaces, so the spaces inside these literals matter:
// without one, two origins would run together into a single source.
std::string content_security_policy() {
  return std::string("default-src 'self'; img-src 'self' data: ") + settings::kCdnOrigin + " " +
         settings::kAssetMirrorOrigin + "; connect-src 'self' ipc: " + settings::kIpcOrigin + " " +
         settings::kCdnOrigin + " " + settings::kStatsOrigin +
         " http://127.0.0.1:8787; style-src 'self' 'unsafe-inline'";
}

shell::Json plugin_settings() {
  shell::Json endpoints = shell::Json::array();
  for (const char* e : settings::kUpdateEndpoints) endpoints.push_back(e);
  return {{"updater",
           {{"endpoints", endpoints},
            {"pubkey", settings::kUpdatePublicKey},
            {"windows", {{"installMode", "passive"}}}}}};
}

shell::PackageInfo package_info() {
  shell::PackageInfo info;
  info.name = kProductName;
  info.version = *shell::parse_version(kVersion);
  info.authors = "";
  info.description = "Brindleway - League of Legends companion";
  info.package_name = "brindleway";
  return info;
}

std::optional<shell::Icon> default_icon() {
  const EmbeddedImage& image = generated_default_icon();
  // The pixels must take exactly four bytes each, so 32 by 32 needs 4096. Starting from size_t
  // keeps the product out of 32-bit arithmetic.
  if (image.width == 0 || image.height == 0 ||
      image.rgba.size() != size_t{image.width} * image.height * 4) {
    return std::nullopt;
  }
  return shell::Icon{image.width, image.height, {image.rgba.begin(), image.rgba.end()}};
}

Result<shell::AppContext> build_app_context(std::shared_ptr<const shell::Assets> pages) {
  shell::AppContext ctx;
  ctx.config.product_name = kProductName;
  ctx.config.version = kVersion;
  ctx.config.identifier = settings::kAppIdentifier;
  ctx.config.windows = windows();
  ctx.config.csp = content_security_policy();
  ctx.config.dev_url = "http://localhost:1420/";
  ctx.config.frontend_dist = "../dist";
  ctx.config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                             "icons/icon.ico"};
  ctx.config.plugins = plugin_settings();
  ctx.assets = std::move(pages);
  ctx.default_icon = default_icon();
  // Must come before package_info(), which dereferences the same parse result without a check;
  // here a bad version becomes an Err instead.
  auto version = shell::parse_version(kVersion);
  if (!version) return Err{"the built-in version does not parse: " + version.error()};
  ctx.package_info = package_info();
  ctx.permissions = permissions();
  return ctx;
}

}  // namespace bw::config
