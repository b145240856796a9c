// The backend of the real executable.
#include "shell/gtk/backend.h"

namespace bw::shell {

std::unique_ptr<Backend> make_default_backend(const std::vector<std::string>&) {
  return std::make_unique<gtk::GtkBackend>();
}

}  // namespace bw::shell
