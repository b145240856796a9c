#include "lcu/lcu.h"

#include "shell/shell.h"

namespace bw::lcu {

std::shared_ptr<Lcu> Lcu::create() {
  auto client = net::HttpClient::create({std::chrono::seconds(5), true});
  if (!client) shell::fatal("failed to build HTTP client");
  return std::shared_ptr<Lcu>(new Lcu(std::move(*client)));
}

void lcu_request_command(shell::Invocation call, const shell::AppHandle&) {
  call.responder.reject("League client not running");
}

}  // namespace bw::lcu
