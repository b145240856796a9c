// Process entry on Linux: runs the program on the backend this executable was linked with.
#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "config/config.h"

namespace bw::app {

int app_main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  auto backend = shell::make_default_backend(args);
  return run(std::move(args), std::move(backend), config::build_app_context, shell::steady_clock());
}

}  // namespace bw::app

int main(int argc, char** argv) {
  int code = bw::app::app_main(argc, argv);
  // Background threads run until the process ends; leave without waiting for them.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}
