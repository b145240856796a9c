// The parts of an address that the bridge's rules read, by the platform's own URI parser (GLib's
// on Linux, the system's IUri on Windows).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bw::shell {

struct UriParts {
  std::string scheme;
  std::string host;
  int port = -1;          // -1 when the address names none
  bool userinfo = false;  // whether it has a user part ("user@host")
  std::string path;       // still percent-encoded: "%2F" stays inside its segment
};

// Nothing when the text is not an absolute address.
std::optional<UriParts> parse_uri(std::string_view uri);

// "%XX" decoded, a NUL included; nothing when an escape is malformed.
std::optional<std::string> unescape_uri(std::string_view text);

}  // namespace bw::shell
