// What the shell is built from: identity, windows, pages, permissions and the JSON and byte
// types that travel with them.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace bw::shell {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

struct WindowConfig {
  std::string label;
  std::string page;  // a path inside the embedded pages, e.g. "index.html"
  std::string title;
  double width = 800;  // logical pixels
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  bool resizable = true;
  bool focus = true;  // takes the keyboard focus when created
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool shadow = true;
  std::string backdrop;  // "" for none; "micaDark" for the main window
  bool visible = false;
  bool decorations = false;
  bool transparent = true;
};

struct Version {
  int major = 0;
  int minor = 0;
  int patch = 0;
  std::string pre;    // pre-release, without the "-"
  std::string build;  // build metadata, without the "+"
  std::string to_string() const;
  // Semantic-versioning precedence (build metadata ignored). Negative, zero or positive.
  int compare(const Version& other) const;
};
// Parses "MAJOR.MINOR.PATCH[-pre][+build]" strictly; fails on anything else.
Result<Version> parse_version(std::string_view text);

struct PackageInfo {
  std::string name;
  Version version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct Icon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Bytes rgba;  // width * height * 4 bytes
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  std::string csp;      // the content security policy as configured
  std::string dev_url;  // development server address
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
  Json plugins = Json::object();  // plug-in name -> settings (the updater's)
};

struct CspHash {
  enum class Kind { Script, Style };
  Kind kind = Kind::Script;
  std::string source;  // "'sha256-...'"
};

// The embedded pages, as the shell reads them when serving its custom origin.
class Assets {
 public:
  virtual ~Assets() = default;
  // The uncompressed file for a path key ("/index.html"); nothing when missing or damaged.
  virtual std::optional<Bytes> get(std::string_view key) const = 0;
  // Every path key of the file table.
  virtual std::vector<std::string> keys() const = 0;
  // The page's own hashes followed by the global ones.
  virtual std::vector<CspHash> csp_hashes(std::string_view key) const = 0;
};

// Which of the shell's own commands a page may call.
class Permissions {
 public:
  virtual ~Permissions() = default;
  virtual bool allows(std::string_view family, std::string_view command,
                      std::string_view window_label, bool local_origin) const = 0;
};

struct AppContext {
  AppConfig config;
  std::shared_ptr<const Assets> assets;
  std::optional<Icon> default_icon;
  PackageInfo package_info;
  std::shared_ptr<const Permissions> permissions;
};

}  // namespace bw::shell
