#include "shell/core/assets.h"

namespace bw::shell {

Result<AssetResponse> serve_asset(const AppContext&, std::string_view request_path) {
  return Err{"asset not found: " + std::string(request_path)};
}

}  // namespace bw::shell
