// Serving the embedded pages from the app's custom origin, with the content security policy.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace bw::shell {

struct AssetResponse {
  Bytes body;
  std::string mime_type;
  // The policy with the page's hashes, for HTML pages; empty otherwise.
  std::string csp;
};

// Looks the request path up with its fallbacks (".html", "/index.html", then "index.html").
// `request_path` is the URI's path, without query or fragment, still percent-encoded.
Result<AssetResponse> serve_asset(const AppContext& context, std::string_view request_path);

// The content type of a served file, from its key's extension, else from its first bytes.
std::string content_type(std::string_view key, std::span<const std::uint8_t> bytes);

// The policy with `script-src` and then `style-src` extended by the hashes of their kind: the
// directive is created when missing, gets "'self'" when it lacks it, then the hashes.
std::string extend_policy(std::string_view policy, const std::vector<CspHash>& hashes);

}  // namespace bw::shell
