#include "lcu/lcu.h"

#include "shell/shell.h"

namespace bw::lcu {

std::shared_ptr<Lcu> Lcu::create() {
  auto client = net::HttpClient::create({std::chrono::seconds(5), true});
  if (!client) shell::fatal("failed to build HTTP client");
  return std::shared_ptr<Lcu>(new Lcu(std::move(*client)));
}

}  // namespace bw::lcu
