// HTTP client: TLS, a total time-out per request, Basic authentication, JSON bodies
// and charset decoding of text replies. Over libcurl on Linux (net_posix.cpp), over WinHTTP in
// asynchronous mode on Windows (net_win32.cpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"

namespace bw::net {

// The most the League client or the game may send in one reply: far more than either ever does,
// and little enough that an absurd reply cannot exhaust memory.
inline constexpr std::size_t kMaxReplyBytes = 16 * 1024 * 1024;

struct ClientOptions {
  std::chrono::milliseconds total_timeout{5000};
  // Accept self-signed certificates; only for the two loopback clients.
  bool accept_invalid_certs = false;
  // A reply body longer than this fails while it is read; 0 means no limit.
  std::size_t max_body_bytes = 0;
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

// Why a request failed. `status` is 0 while no reply head had arrived (nothing came back at all);
// otherwise the head arrived and the body could not be read in full.
struct SendError {
  long status = 0;
  std::string text;
  // False only when no byte of the request went out (the address was unusable, the connection
  // or its TLS handshake failed), so that sending it again cannot make the server act twice.
  bool request_sent = true;
  bool head_received() const { return status != 0; }
};

class HttpClient {
 public:
  static Result<std::shared_ptr<HttpClient>> create(ClientOptions options);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends one request. An error means the request could not be sent or no full reply came.
  Result<Response> send(const Request& request) const;
  // The same, telling a failure before the reply from one while reading its body.
  std::variant<Response, SendError> exchange(const Request& request) const;
  const ClientOptions& options() const { return options_; }

 private:
  struct Pool;
  HttpClient(ClientOptions options, std::unique_ptr<Pool> pool);
  ClientOptions options_;
  std::unique_ptr<Pool> pool_;
};

// The standard reason phrase of a status code, or "" when the code has none.
std::string_view standard_reason(long status);

// "404 Not Found": the code, a blank and its standard phrase ("<unknown status code>" if none).
std::string status_text(long status);

// Decodes a reply body to UTF-8: a byte-order mark decides first, else the charset parameter of
// `content_type`, else UTF-8. Invalid sequences become U+FFFD.
std::string decode_body(std::string bytes, std::string_view content_type);

// True when `text` is a non-empty HTTP token (letters, digits and !#$%&'*+-.^_`|~).
bool is_http_token(std::string_view text);

// ASCII letters compared without case, everything else exactly: header names.
bool equals_ignoring_case(std::string_view a, std::string_view b);

// One path segment of an address: all but the unreserved characters (letters, digits, "-", ".",
// "_" and "~") percent-encoded, so that a value from a peer cannot reach beyond its segment.
std::string encode_path_segment(std::string_view value);

// A path with its query as the caller wrote it: blanks and bytes beyond ASCII percent-encoded, as
// a URL parser would before sending; everything else ("/", "?", "&", "%", "#"...) kept.
std::string encode_path(std::string_view path);

}  // namespace bw::net
