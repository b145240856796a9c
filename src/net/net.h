// HTTP client over libcurl: TLS, a total time-out per request, Basic authentication, JSON bodies
// and charset decoding of text replies.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/result.h"

namespace bw::net {

struct ClientOptions {
  std::chrono::milliseconds total_timeout{5000};
  // Accept self-signed certificates; only for the two loopback clients.
  bool accept_invalid_certs = false;
};

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
  std::optional<std::pair<std::string, std::string>> basic_auth;  // user, password
};

struct Response {
  long status = 0;
  std::string reason;        // the status line's reason phrase, or the standard one
  std::string content_type;  // as sent
  std::string body;          // decoded to UTF-8 by the declared charset
};

class HttpClient {
 public:
  static Result<std::shared_ptr<HttpClient>> create(ClientOptions options);
  // Sends one request. An error means the request could not be sent or no full reply came.
  Result<Response> send(const Request& request) const;
  const ClientOptions& options() const { return options_; }

 private:
  explicit HttpClient(ClientOptions options) : options_(options) {}
  ClientOptions options_;
};

}  // namespace bw::net
