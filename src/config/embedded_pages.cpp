// The embedded pages (filled in by the page build).
#include "config/config.h"

namespace bw::config {

namespace {
class NoPages : public shell::Assets {
 public:
  std::optional<shell::Bytes> get(std::string_view) const override { return std::nullopt; }
  std::vector<std::string> keys() const override { return {}; }
  std::vector<shell::CspHash> csp_hashes(std::string_view) const override { return {}; }
};
}  // namespace

std::shared_ptr<const shell::Assets> embedded_pages() { return std::make_shared<NoPages>(); }

}  // namespace bw::config
