// The grants of the shell's own commands to the six windows.
#include "config/config.h"

namespace bw::config {

namespace {
class NoGrants : public shell::Permissions {
 public:
  bool allows(std::string_view, std::string_view, std::string_view, bool) const override {
    return false;
  }
};
}  // namespace

std::shared_ptr<const shell::Permissions> permissions() { return std::make_shared<NoGrants>(); }

}  // namespace bw::config
