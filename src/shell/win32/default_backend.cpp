// The backend of the Windows executable.
#include "shell/win32/backend.h"

namespace bw::shell {

std::unique_ptr<Backend> make_default_backend(const std::vector<std::string>&) {
  return std::make_unique<win32::Win32Backend>();
}

}  // namespace bw::shell
