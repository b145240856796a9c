/*
 * Splits addresses and decodes escapes with GLib, copying the results into standard strings before
 * GLib's objects are released.
 */
#include <glib.h>

#include "shell/core/uri.h"

namespace bw::shell {

std::optional<UriParts> parse_uri(std::string_view uri) {
  std::string text(uri);
  GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED_PATH, nullptr);
  if (!parsed) return std::nullopt;
  UriParts out;
  out.scheme = g_uri_get_scheme(parsed);
  // GLib returns null for an address without a host, such as "mailto:x", and a string cannot be
  // assigned from null.
  if (const char* host = g_uri_get_host(parsed)) out.host = host;
  out.port = g_uri_get_port(parsed);
  out.userinfo = g_uri_get_userinfo(parsed) != nullptr;
  out.path = g_uri_get_path(parsed);
  g_uri_unref(parsed);
  return out;
}

std::optional<std::string> unescape_uri(std::string_view text) {
  std::string encoded(text);
  // The bytes form keeps a decoded NUL, which the string form refuses as a malformed escape.
  GBytes* decoded = g_uri_unescape_bytes(encoded.c_str(), -1, nullptr, nullptr);
  if (!decoded) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(decoded, &size));
  // Empty bytes may come back as a null pointer, which must not reach the string's constructor.
  std::string out(data ? data : "", size);
  g_bytes_unref(decoded);
  return out;
}

}  // namespace bw::shell
