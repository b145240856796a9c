// The WinHTTP client against a real TLS server on 127.0.0.1 with a self-signed certificate, as the
// League client and the game have (run beside one by tls_server_for_wine.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "net/net.h"

namespace bw::net {
namespace {

std::string served_url() {
  const char* port = std::getenv("BW_TLS_PORT");
  const char* file = std::getenv("BW_TLS_FILE");
  if (!port || !file) return {};
  return std::string("https://127.0.0.1:") + port + file;
}

std::variant<Response, SendError> fetch(bool accept_invalid_certs) {
  auto client = HttpClient::create({std::chrono::seconds(20), accept_invalid_certs, 0});
  if (!client) return SendError{0, client.error()};
  Request request;
  request.url = served_url();
  return (*client)->exchange(request);
}

class WinHttpTls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(served_url().empty()) << "BW_TLS_PORT and BW_TLS_FILE name the test's server";
  }
};

// The two loopback clients (League client, live game) accept the certificate they cannot check.
TEST_F(WinHttpTls, TheLoopbackClientsAcceptASelfSignedCertificate) {
  auto outcome = fetch(true);
  ASSERT_TRUE(std::holds_alternative<Response>(outcome)) << std::get<SendError>(outcome).text;
  const auto& response = std::get<Response>(outcome);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "served over TLS\n");
}

// Every other client checks it, and a certificate no authority vouches for fails the request
// before any reply, with the same words as on Linux.
TEST_F(WinHttpTls, TheCheckingClientsRefuseASelfSignedCertificate) {
  auto outcome = fetch(false);
  ASSERT_TRUE(std::holds_alternative<SendError>(outcome));
  const auto& failure = std::get<SendError>(outcome);
  EXPECT_FALSE(failure.head_received());
  EXPECT_TRUE(failure.text.starts_with("error sending request for " + served_url() + ": "))
      << failure.text;
  EXPECT_NE(failure.text.find("certificate"), std::string::npos) << failure.text;
}

}  // namespace
}  // namespace bw::net
