// The WinHTTP client against a small plain-HTTP server in the test (Winsock on a loopback
// port): the same behaviour the Linux client's tests ask of libcurl.
#include <winsock2.h>
// After winsock2.h, which must come first.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "net/net.h"

namespace bw::net {
namespace {

// head keeps the request line and the header lines, each still ending in "\r\n". A test can
// therefore include that ending in has() to pin down the end of a value. The search is a
// case-sensitive substring match over the whole head.
struct Seen {
  std::string method, target, head, body;
  bool has(std::string_view line) const { return head.find(line) != std::string::npos; }
};

// Answers each connection with what the handler gives: the raw bytes of a reply, then closes;
// a reply of "hold" keeps the connection open, sending nothing more, until the server ends.
class Server {
 public:
  using Handler = std::function<std::string(const Seen&)>;
  explicit Server(Handler handler) : handler_(std::move(handler)) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in address is still zero here, so the system picks a free one, and getsockname()
    // then reads back which. Servers can run side by side without agreeing on numbers.
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    listen(listener_, 16);
    // The thread starts last because it uses listener_. Connections made before its first accept()
    // wait in the listen queue, so url() can be used as soon as the constructor returns.
    thread_ = std::thread([this] { serve(); });
  }
  ~Server() {
    // The flag goes up first, then closing the listener makes a blocked accept() fail, and serve()
    // returns. The held sockets are closed only after the join, since held_ has no lock and
    // belongs to the serving thread until then.
    stopping_ = true;
    closesocket(listener_);
    thread_.join();
    for (SOCKET s : held_) closesocket(s);
  }
  std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  // Returns a copy made under the lock, because the serving thread may be appending while the test
  // looks.
  std::vector<Seen> seen() {
    std::lock_guard lock(mu_);
    return seen_;
  }

 private:
  // One thread serves the connections in turn, one request on each. A held connection is set aside
  // in held_ rather than waited on, so the next client is still accepted.
  void serve() {
    while (!stopping_) {
      SOCKET client = accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      // A connection that ends before its head is complete gives an empty Seen, which is still
      // recorded and passed to the handler.
      Seen request = read_request(client);
      {
        // The request is recorded before the reply is made, so a client that has its answer will
        // find its request in seen(). The handler runs outside the lock.
        std::lock_guard lock(mu_);
        seen_.push_back(request);
      }
      const std::string reply = handler_(request);
      if (reply.starts_with("hold")) {
        // The four letters of "hold" are cut off and whatever follows them is sent. A bare "hold"
        // sends nothing, while "hold" plus part of a reply leaves the client waiting for the rest.
        send(client, reply.data() + 4, static_cast<int>(reply.size() - 4), 0);
        held_.push_back(client);
        continue;
      }
      send(client, reply.data(), static_cast<int>(reply.size()), 0);
      // Ends the sending side only, then reads until the client closes too. Closing a socket with
      // unread input can reset the connection, and the client might lose the reply.
      shutdown(client, SD_SEND);
      char drain[256];
      while (recv(client, drain, sizeof drain, 0) > 0) {
      }
      closesocket(client);
    }
  }
  static Seen read_request(SOCKET client) {
    std::string data;
    char buffer[4096];
    std::size_t head_end = std::string::npos;
    // Searches all the data again after each read, so a blank line split between two reads is
    // still found.
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
      const int n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return {};
      data.append(buffer, static_cast<std::size_t>(n));
    }
    Seen out;
    // The two extra characters keep the "\r\n" of the last header line, so has() can match that
    // line like the others.
    out.head = data.substr(0, head_end + 2);
    out.method = out.head.substr(0, out.head.find(' '));
    const auto target_start = out.method.size() + 1;
    // The target lies between the first and second space. In "PATCH /a?b=1 HTTP/1.1" the method
    // has 5 characters, the target starts at 6 and the next space is at 12, which leaves 6
    // characters.
    out.target = out.head.substr(target_start, out.head.find(' ', target_start) - target_start);
    std::size_t length = 0;
    if (auto at = out.head.find("Content-Length: "); at != std::string::npos) {
      // 16 is the length of "Content-Length: ", and stoul() stops at the "\r" after the digits.
      // The header is looked for in exactly this spelling; without it length stays 0 and no more
      // is read for the body.
      length = std::stoul(out.head.substr(at + 16));
    }
    // Part of the body may have arrived along with the head. The loop reads only what is lacking,
    // and a connection that ends early leaves the body short.
    out.body = data.substr(head_end + 4);
    while (out.body.size() < length) {
      const int n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      out.body.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

  Handler handler_;
  SOCKET listener_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mu_;
  std::vector<Seen> seen_;
  // Only the serving thread adds to this; the destructor reads it after joining that thread.
  std::vector<SOCKET> held_;
  std::thread thread_;
};

// Each line in headers must bring its own "\r\n", or headers must be empty. The length is counted
// from body, so a test that wants a cut reply has to shorten the finished text.
std::string reply(std::string_view status_line, std::string_view headers, std::string_view body) {
  return "HTTP/1.1 " + std::string(status_line) + "\r\n" + std::string(headers) +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
         std::string(body);
}

std::shared_ptr<HttpClient> client(std::chrono::milliseconds timeout = std::chrono::seconds(5),
                                   std::size_t max_body = 0) {
  auto made = HttpClient::create({timeout, true, max_body});
  EXPECT_TRUE(made.ok()) << made.error();
  return *made;
}

TEST(WinHttpClient, SendsBasicAuthJsonBodyAndMethod) {
  Server server([](const Seen&) { return reply("200 OK", "", "{}"); });
  auto http = client();
  auto sent = http->send({.method = "PATCH",
                          .url = server.url("/a?b=1"),
                          .body = R"({"x":1})",
                          .basic_auth = std::make_pair("riot", "pa:ss")});
  ASSERT_TRUE(sent.ok()) << sent.error();
  // The second request goes through the same client without a body or a login, so the checks below
  // also show that neither header is carried over from the first.
  ASSERT_TRUE(http->send({.method = "DELETE", .url = server.url("/b")}).ok());
  const auto seen = server.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "PATCH");
  EXPECT_EQ(seen[0].target, "/a?b=1");
  EXPECT_EQ(seen[0].body, R"({"x":1})");
  EXPECT_TRUE(seen[0].has("Content-Type: application/json\r\n")) << seen[0].head;
  // The encoded text is the user name, a colon and the password. The password has a colon of its
  // own, which must go through unchanged.
  EXPECT_TRUE(seen[0].has("Authorization: Basic cmlvdDpwYTpzcw==\r\n")) << seen[0].head;
  EXPECT_EQ(seen[1].method, "DELETE");
  EXPECT_FALSE(seen[1].has("Content-Type")) << seen[1].head;
  EXPECT_FALSE(seen[1].has("Authorization")) << seen[1].head;
}

TEST(WinHttpClient, ReadsStatusReasonAndDecodesBody) {
  struct Case {
    std::string raw;
    long status;
    std::string reason, body;
  };
  // In the 204 case the server sends no reason and the client is expected to supply the standard
  // one. In the last case the single latin1 byte E9 must come back as the two UTF-8 bytes C3 A9.
  const Case cases[] = {
      {reply("404 Not Found", "", "gone"), 404, "Not Found", "gone"},
      {reply("200 Fine Thanks", "", ""), 200, "Fine Thanks", ""},
      {reply("204 ", "", ""), 204, "No Content", ""},
      // A redirect is an answer of its own: it is not followed.
      {reply("302 Found", "Location: http://127.0.0.1:1/elsewhere\r\n", ""), 302, "Found", ""},
      {reply("200 OK", "Content-Type: text/plain; charset=latin1\r\n", "\xE9"), 200, "OK",
       "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    Server server([&](const Seen&) { return c.raw; });
    auto answer = client()->send({.url = server.url("/x")});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer->status, c.status);
    EXPECT_EQ(answer->reason, c.reason);
    EXPECT_EQ(answer->body, c.body);
    // Exactly one request for each case, so an error status does not lead to a second try.
    EXPECT_EQ(server.seen().size(), 1u);
  }
}

TEST(WinHttpClient, TellsFailuresBeforeAndDuringTheReplyWithinTheTotalTime) {
  auto http = client(std::chrono::milliseconds(500));
  // Nothing listens on a port just given back.
  std::string refused_url;
  {
    // The temporary server lives until the end of this statement. By then url() has made its
    // string, and the destructor has closed the listener.
    refused_url = Server([](const Seen&) { return std::string(); }).url("/r");
  }
  auto refused = http->exchange({.url = refused_url});
  ASSERT_TRUE(std::holds_alternative<SendError>(refused));
  EXPECT_FALSE(std::get<SendError>(refused).head_received());
  EXPECT_FALSE(std::get<SendError>(refused).request_sent);
  EXPECT_TRUE(std::get<SendError>(refused).text.starts_with("error sending request for " +
                                                            refused_url + ": "))
      << std::get<SendError>(refused).text;

  Server server([](const Seen& request) {
    if (request.target == "/hang") return std::string("hold");
    // The head and half of the body, then nothing.
    const std::string whole = reply("503 Service Unavailable", "", "0123456789");
    // Five of the ten body bytes are left out while Content-Length still says 10, so the client
    // has the head and goes on waiting for the rest.
    return "hold" + whole.substr(0, whole.size() - 5);
  });
  for (const char* path : {"/hang", "/cut"}) {
    const auto start = std::chrono::steady_clock::now();
    auto outcome = http->exchange({.url = server.url(path)});
    // With a limit of 500 ms, anything from 450 ms up to 5 s passes, which leaves room for coarse
    // timers and a slow machine.
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(std::holds_alternative<SendError>(outcome)) << path;
    const auto& failure = std::get<SendError>(outcome);
    // One limit for the whole request, however the server stalls.
    EXPECT_GE(took, std::chrono::milliseconds(450)) << path;
    EXPECT_LT(took, std::chrono::seconds(5)) << path;
    EXPECT_NE(failure.text.find("timed out"), std::string::npos) << failure.text;
    EXPECT_TRUE(failure.request_sent) << path;  // the server read it
    if (std::string_view(path) == "/hang") {
      EXPECT_FALSE(failure.head_received());
      EXPECT_TRUE(failure.text.starts_with("error sending request for ")) << failure.text;
    } else {
      // The head had arrived before the stall, so the failure keeps its status, and its text
      // speaks of reading the body instead of sending the request.
      EXPECT_EQ(failure.status, 503);
      EXPECT_TRUE(failure.text.starts_with("error reading response body from ")) << failure.text;
    }
  }
}

// The League client's requests each run on a thread of their own over one client: a request the
// server answers at once is not held up by others it never answers.
TEST(WinHttpClient, ARequestIsAnsweredWhileManyOthersHang) {
  Server server([](const Seen& request) {
    return request.target == "/hang" ? std::string("hold") : reply("204 No Content", "", "");
  });
  auto http = client();
  constexpr std::size_t kHung = 16;
  std::atomic<std::size_t> ended{0};
  std::vector<std::thread> hung;
  for (std::size_t i = 0; i < kHung; ++i) {
    hung.emplace_back([&] {
      (void)http->exchange({.url = server.url("/hang")});
      ++ended;
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  // Waits until the server has read all sixteen requests, or for four seconds at most, so that the
  // fast request really starts while the others hang.
  while (server.seen().size() < kHung && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(server.seen().size(), kHung) << "every hung request reaches the server";
  auto answered =
      std::async(std::launch::async, [&] { return http->exchange({.url = server.url("/fast")}); });
  // Well within the hung requests' 5 s time-out, which ends none of them before.
  ASSERT_EQ(answered.wait_for(std::chrono::seconds(4)), std::future_status::ready);
  const auto outcome = answered.get();
  ASSERT_TRUE(std::holds_alternative<Response>(outcome));
  EXPECT_EQ(std::get<Response>(outcome).status, 204);
  // No hung request had ended when the answer came, so it was not a time-out that made room for
  // it.
  EXPECT_EQ(ended, 0u);
  // These threads use http, server and ended by reference, so they must finish before those go out
  // of scope. Each ends when its own request times out.
  for (auto& thread : hung) thread.join();
}

TEST(WinHttpClient, ABodyPastTheLimitFailsWhileItIsRead) {
  Server server([](const Seen& request) {
    // The limit is inclusive: 1000 bytes pass whole and 1001 fail.
    return reply("200 OK", "", std::string(request.target == "/big" ? 1001 : 1000, 'x'));
  });
  auto http = client(std::chrono::seconds(5), 1000);
  auto fits = http->exchange({.url = server.url("/fits")});
  ASSERT_TRUE(std::holds_alternative<Response>(fits));
  EXPECT_EQ(std::get<Response>(fits).body.size(), 1000u);
  auto big = http->exchange({.url = server.url("/big")});
  ASSERT_TRUE(std::holds_alternative<SendError>(big));
  // The status is known although the request failed, because the head came before the body that
  // was too long.
  EXPECT_EQ(std::get<SendError>(big).status, 200);
  EXPECT_NE(std::get<SendError>(big).text.find("the reply is longer than 1000 bytes"),
            std::string::npos)
      << std::get<SendError>(big).text;
}

TEST(WinHttpClient, AnAddressThatIsNoHttpUrlFailsWithAText) {
  for (const char* url : {"", "ftp://127.0.0.1/x", "not a url"}) {
    auto exchanged = client()->exchange({.url = url});
    ASSERT_TRUE(std::holds_alternative<SendError>(exchanged)) << url;
    EXPECT_FALSE(std::get<SendError>(exchanged).request_sent) << url;
    // send() must report the same failure as exchange(), but as the error text of its result. For
    // the empty address that text starts with the bare prefix.
    auto outcome = client()->send({.url = url});
    ASSERT_FALSE(outcome.ok()) << url;
    EXPECT_TRUE(outcome.error().starts_with(std::string("error sending request for ") + url))
        << outcome.error();
  }
}

}  // namespace
}  // namespace bw::net
