// League client: discovery of the lockfile, its credentials, and authenticated requests.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "net/net.h"
#include "shell/shell.h"

namespace bw::lcu {

struct LcuCredentials {
  std::string password;
  std::uint16_t port = 0;
};

class Lcu {
 public:
  // A new connection: an HTTPS client with a 5 s total time-out that accepts the client's
  // self-signed certificate. Stops the program with "failed to build HTTP client" if it cannot.
  static std::shared_ptr<Lcu> create();

  const net::HttpClient& client() const { return *client_; }

 private:
  explicit Lcu(std::shared_ptr<net::HttpClient> client) : client_(std::move(client)) {}
  std::shared_ptr<net::HttpClient> client_;
  std::mutex credentials_lock_;
  std::optional<LcuCredentials> credentials_;
};

// The `lcu_request` command, run as a task: gathers its arguments (`lcu`, `log`, `method`, `path`,
// `body`), sends the request and answers the call exactly once.
void lcu_request_command(shell::Invocation call, const shell::AppHandle& app);

}  // namespace bw::lcu
