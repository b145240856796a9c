/*
 * Starts libcurl at most once per process, on the first attempt to make a client, and hands the
 * remembered outcome to later attempts.
 */
#include "net/net.h"

#include <curl/curl.h>

#include <mutex>

namespace bw::net {

namespace {
bool global_init() {
  static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ok;
}
}  // namespace

Result<std::shared_ptr<HttpClient>> HttpClient::create(ClientOptions options) {
  if (!global_init()) return Err{"libcurl could not be initialised"};
  return std::shared_ptr<HttpClient>(new HttpClient(options));
}

Result<Response> HttpClient::send(const Request&) const {
  return Err{"the HTTP client cannot send requests yet"};
}

}  // namespace bw::net
