// Serving the embedded pages from the app's custom origin, with the content security policy.
#pragma once

#include <string>
#include <string_view>

#include "shell/shell.h"

namespace bw::shell {

struct AssetResponse {
  Bytes body;
  std::string mime_type;
  // The policy with the page's hashes, for HTML pages; empty otherwise.
  std::string csp;
};

// Looks the request path up with its fallbacks (".html", "/index.html", then "index.html").
Result<AssetResponse> serve_asset(const AppContext& context, std::string_view request_path);

}  // namespace bw::shell
