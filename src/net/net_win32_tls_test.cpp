// The WinHTTP client against a real TLS server on 127.0.0.1 with a self-signed certificate, as the
// League client and the game have (run beside one by tls_server_for_wine.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "net/net.h"

namespace bw::net {
namespace {

// The server's origin, "https://127.0.0.1:<port>".
std::string origin() {
  const char* origin = std::getenv("BW_TLS_ORIGIN");
  return origin ? origin : "";
}

std::variant<Response, SendError> fetch(const std::string& path, bool accept_invalid_certs) {
  auto client = HttpClient::create({std::chrono::seconds(20), accept_invalid_certs, 0});
  if (!client) return SendError{0, client.error()};
  Request request;
  request.url = origin() + path;
  return (*client)->exchange(request);
}

class WinHttpTls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(origin().empty()) << "BW_TLS_ORIGIN names the test's server";
  }
};

// The two loopback clients (League client, live game) accept the certificate they cannot check.
TEST_F(WinHttpTls, TheLoopbackClientsAcceptASelfSignedCertificate) {
  // A body of a given length and a chunked one, as the League client and the game send.
  for (const char* path : {"/hello.txt", "/chunked.txt"}) {
    auto outcome = fetch(path, true);
    ASSERT_TRUE(std::holds_alternative<Response>(outcome))
        << path << ": " << std::get<SendError>(outcome).text;
    const auto& response = std::get<Response>(outcome);
    EXPECT_EQ(response.status, 200) << path;
    EXPECT_EQ(response.body, "served over TLS\n") << path;
  }
}

// Every other client checks it, and a certificate no authority vouches for fails the request
// before any reply, with the same words as on Linux.
TEST_F(WinHttpTls, TheCheckingClientsRefuseASelfSignedCertificate) {
  auto outcome = fetch("/hello.txt", false);
  ASSERT_TRUE(std::holds_alternative<SendError>(outcome));
  const auto& failure = std::get<SendError>(outcome);
  EXPECT_FALSE(failure.head_received());
  EXPECT_TRUE(failure.text.starts_with("error sending request for " + origin() + "/hello.txt: "))
      << failure.text;
  // Windows says the certificate was refused; wine's schannel only that no secure channel came up.
  EXPECT_TRUE(failure.text.find("certificate") != std::string::npos ||
              failure.text.find("secure connection") != std::string::npos)
      << failure.text;
}

}  // namespace
}  // namespace bw::net
