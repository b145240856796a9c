/*
 * Checks body decoding and percent-encoding on tables of cases, and the HTTP client against a
 * TestServer within the same process. The client tests go through the public interface and compare
 * what the server saw with what the caller got back. Failures are told apart by SendError's status
 * and request_sent, which callers need to decide whether a retry could act twice. The last tests
 * cover use by several threads and the number of connections kept after a burst.
 */
#include "net/net.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "net/test_server.h"

namespace bw::net {
namespace {

using testing::Reply;
using testing::TestServer;

TEST(DecodeBody, FollowsByteOrderMarkThenCharsetThenUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string content_type;
    std::string text;
  };
  // Texts with NUL bytes carry an explicit length, since a plain literal would end at the first
  // NUL. The literal after \xDC is split because "a" would be read as one more hex digit. The
  // surrogate pair D83D DE00 makes U+1F600, which is F0 9F 98 80 in UTF-8. In the maximal-subpart
  // case E2 82 counts as one error, while FF, ED, A0 and 80 count as four, because A0 cannot
  // follow ED.
  const Case cases[] = {
      {"no header means UTF-8", "caf\xC3\xA9", "", "caf\xC3\xA9"},
      {"no charset means UTF-8", "caf\xC3\xA9", "application/json", "caf\xC3\xA9"},
      {"iso-8859-1 label is windows-1252", "\x80 caf\xE9", "text/plain; charset=iso-8859-1",
       "\xE2\x82\xAC caf\xC3\xA9"},
      {"latin1, quoted and upper case", "\xE9", "text/plain;CHARSET=\"Latin1\"", "\xC3\xA9"},
      {"windows-1252 holes map to C1 controls", "\x81", "text/plain; charset=windows-1252",
       "\xC2\x81"},
      {"utf-16le by label", std::string("h\0i\0", 4), "application/json; charset=utf-16le", "hi"},
      {"utf-16be by label", std::string("\0h\0i", 4), "application/json; charset=UTF-16BE", "hi"},
      {"utf-16 surrogate pair", std::string("\x3D\xD8\x00\xDE", 4), "text/plain; charset=utf-16",
       "\xF0\x9F\x98\x80"},
      {"utf-16 lone surrogate and odd byte",
       std::string("\x00\xDC"
                   "a",
                   3),
       "text/plain; charset=utf-16le", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"UTF-16LE mark wins over the header", std::string("\xFF\xFEo\0k\0", 6),
       "text/plain; charset=utf-8", "ok"},
      {"UTF-16BE mark", std::string("\xFE\xFF\0o\0k", 6), "", "ok"},
      {"UTF-8 mark is removed", "\xEF\xBB\xBFok", "text/plain; charset=latin1", "ok"},
      {"unknown label means UTF-8", "\xC3\xA9", "text/plain; charset=klingon", "\xC3\xA9"},
      {"malformed media type means UTF-8", "\xC3\xA9", "charset=latin1", "\xC3\xA9"},
      {"non-ASCII header means UTF-8", "\xC3\xA9", "text/plain; charset=latin1; x=\xC3\xA9",
       "\xC3\xA9"},
      {"invalid UTF-8 becomes U+FFFD per maximal subpart", "a\xE2\x82z\xFF\xED\xA0\x80",
       "application/json", "a\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"truncated sequence at the end", "ok\xF0\x9F", "", "ok\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_body(c.bytes, c.content_type), c.text) << c.name;
  }
}

TEST(StatusText, UsesTheStandardPhrase) {
  EXPECT_EQ(status_text(404), "404 Not Found");
  EXPECT_EQ(status_text(401), "401 Unauthorized");
  // 499 has no standard phrase, so the placeholder is expected.
  EXPECT_EQ(status_text(499), "499 <unknown status code>");
}

TEST(PercentEncoding, KeepsEachPartOfAnAddressInItsPlace) {
  struct Case {
    const char* name;
    std::string text;
    std::string segment;  // encode_path_segment
    std::string path;     // encode_path
  };
  // The two encoders part ways on reserved characters: an escape already written, "%20", becomes
  // "%2520" as a segment but stays as it is in a path.
  const Case cases[] = {
      {"unreserved characters stay", "AZaz09-._~", "AZaz09-._~", "AZaz09-._~"},
      {"a version with a way out of its segment", "../1?x#y", "..%2F1%3Fx%23y", "../1?x#y"},
      {"blanks", "My Set", "My%20Set", "My%20Set"},
      {"UTF-8 bytes, upper-case hex", "Zo\xC3\xA9", "Zo%C3%A9", "Zo%C3%A9"},
      {"a query and an escape already written", "/a?q=%20&r=1", "%2Fa%3Fq%3D%2520%26r%3D1",
       "/a?q=%20&r=1"},
      {"the highest byte", "\xFF", "%FF", "%FF"},
      {"nothing", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode_path_segment(c.text), c.segment) << c.name;
    EXPECT_EQ(encode_path(c.text), c.path) << c.name;
  }
}

// Certificates go unchecked by default because the server's own is refused by a strict client, as
// ChecksCertificatesUnlessTold shows.
std::shared_ptr<HttpClient> client(std::chrono::milliseconds timeout = std::chrono::seconds(5),
                                   bool accept_invalid_certs = true) {
  auto made = HttpClient::create({timeout, accept_invalid_certs});
  EXPECT_TRUE(made.ok());
  return *made;
}

TEST(HttpClient, SendsBasicAuthJsonBodyAndMethod) {
  TestServer server;
  auto http = client();
  // The password holds a colon on purpose: in Basic authentication only the first colon parts user
  // from password. No content type is given, so the JSON default must appear.
  Request with_body{.method = "PATCH",
                    .url = server.url("/a?b=1"),
                    .body = R"({"x":1})",
                    .basic_auth = std::make_pair("riot", "pa:ss")};
  auto reply = http->send(with_body);
  ASSERT_TRUE(reply.ok()) << reply.error();
  // Sent through the same client. On Linux the PATCH borrows the handle that create left, which
  // then goes to the idle writes, and this DELETE picks it up again. The missing headers checked
  // below therefore show that no option carries over from one request to the next.
  Request bare{.method = "DELETE", .url = server.url("/b")};
  ASSERT_TRUE(http->send(bare).ok());

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "PATCH");
  EXPECT_EQ(seen[0].target, "/a?b=1");
  EXPECT_EQ(seen[0].body, R"({"x":1})");
  EXPECT_EQ(seen[0].header("content-type"), "application/json");
  EXPECT_EQ(seen[0].header("authorization"), "Basic cmlvdDpwYTpzcw==");  // riot:pa:ss
  EXPECT_EQ(seen[1].method, "DELETE");
  EXPECT_EQ(seen[1].body, "");
  EXPECT_EQ(seen[1].header("content-type"), std::nullopt);
  EXPECT_EQ(seen[1].header("authorization"), std::nullopt);
}

TEST(HttpClient, ReadsStatusReasonAndDecodesBody) {
  struct Case {
    Reply reply;
    long status;
    std::string reason;
    std::string body;
  };
  // A phrase sent by the server is kept, an empty one is replaced by the standard one, and a 302
  // comes back as it is, because redirects are not followed.
  const Case cases[] = {
      {{.status = 404, .body = "gone"}, 404, "Not Found", "gone"},
      {{.status = 200, .reason = "Fine Thanks"}, 200, "Fine Thanks", ""},
      {{.status = 204, .reason = ""}, 204, "No Content", ""},
      {{.status = 302, .headers = {{"Location", "https://example.invalid/"}}}, 302, "Found", ""},
      {{.headers = {{"Content-Type", "text/plain; charset=latin1"}}, .body = "\xE9"},
       200,
       "OK",
       "\xC3\xA9"},
  };
  TestServer server;
  auto http = client();
  for (const auto& c : cases) {
    // Capturing the case by reference works because send returns before the loop moves on.
    server.set_handler([&](const auto&) { return c.reply; });
    auto reply = http->send({.url = server.url("/x")});
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(reply->reason, c.reason);
    EXPECT_EQ(reply->body, c.body);
  }
}

TEST(HttpClient, IgnoresProxiesFromTheEnvironment) {
  TestServer server;
  // Nothing listens on this port, so a client that heeded the variables would fail to connect.
  const auto proxy = "http://127.0.0.1:" + std::to_string(testing::closed_port());
  // NOLINTBEGIN(concurrency-mt-unsafe): no other thread reads the environment meanwhile
  setenv("https_proxy", proxy.c_str(), 1);
  setenv("HTTPS_PROXY", proxy.c_str(), 1);
  setenv("all_proxy", proxy.c_str(), 1);
  auto reply = client()->send({.url = server.url("/")});
  unsetenv("https_proxy");
  unsetenv("HTTPS_PROXY");
  unsetenv("all_proxy");
  // NOLINTEND(concurrency-mt-unsafe)
  EXPECT_TRUE(reply.ok()) << reply.error();
}

TEST(HttpClient, ChecksCertificatesUnlessTold) {
  TestServer server;
  // The third field of SendError matters here: a refused certificate must leave the server without
  // any request.
  auto strict = client(std::chrono::seconds(5), false)->exchange({.url = server.url("/")});
  ASSERT_TRUE(std::holds_alternative<SendError>(strict));
  EXPECT_FALSE(std::get<SendError>(strict).head_received());
  EXPECT_FALSE(std::get<SendError>(strict).request_sent);  // the handshake failed first
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClient, TellsFailuresBeforeAndDuringTheReply) {
  const auto refused_url = "https://127.0.0.1:" + std::to_string(testing::closed_port()) + "/r";
  // Both stalled requests below run into this limit, so a short one keeps the test quick.
  auto http = client(std::chrono::milliseconds(300));

  // With no connection made, no byte went out and a retry is harmless; the text must still name
  // the address.
  auto refused = http->exchange({.url = refused_url});
  ASSERT_TRUE(std::holds_alternative<SendError>(refused));
  EXPECT_FALSE(std::get<SendError>(refused).head_received());
  EXPECT_FALSE(std::get<SendError>(refused).request_sent);
  EXPECT_NE(std::get<SendError>(refused).text.find(refused_url), std::string::npos);

  TestServer server([](const auto& request) {
    if (request.target == "/hang") return Reply{.hold = true};
    return Reply{.status = 503, .body = "0123456789", .action = Reply::Action::StallBody};
  });
  // The request arrives but no head comes back: the status is 0, yet request_sent is true since
  // the server may have acted on it.
  auto hung = http->exchange({.url = server.url("/hang")});
  ASSERT_TRUE(std::holds_alternative<SendError>(hung));
  EXPECT_FALSE(std::get<SendError>(hung).head_received());
  EXPECT_TRUE(std::get<SendError>(hung).request_sent);

  // The head arrives and the body never completes, so the same time-out now carries the status
  // 503.
  auto cut = http->exchange({.url = server.url("/cut")});
  ASSERT_TRUE(std::holds_alternative<SendError>(cut));
  EXPECT_EQ(std::get<SendError>(cut).status, 503);
  server.release();
}

TEST(HttpClient, ABodyPastTheLimitFailsWhileItIsRead) {
  TestServer server([](const auto& request) {
    return Reply{.body = std::string(request.target == "/big" ? 1001 : 1000, 'x')};
  });
  // The third value is max_body_bytes. A body of exactly 1000 bytes must pass and one of 1001 must
  // fail, which pins the limit as inclusive.
  auto made = HttpClient::create({std::chrono::seconds(5), true, 1000});
  ASSERT_TRUE(made.ok());
  auto fits = (*made)->exchange({.url = server.url("/fits")});
  ASSERT_TRUE(std::holds_alternative<Response>(fits));
  EXPECT_EQ(std::get<Response>(fits).body.size(), 1000u);
  auto big = (*made)->exchange({.url = server.url("/big")});
  ASSERT_TRUE(std::holds_alternative<SendError>(big));
  // The head had arrived before the limit was hit, so its status is reported with the failure.
  EXPECT_EQ(std::get<SendError>(big).status, 200);
  EXPECT_NE(std::get<SendError>(big).text.find("the reply is longer than 1000 bytes"),
            std::string::npos)
      << std::get<SendError>(big).text;
}

TEST(HttpClient, ServesSeveralThreadsAtOnce) {
  TestServer server([](const auto& request) { return Reply{.body = request.target}; });
  auto http = client();
  std::vector<std::thread> threads;
  // Sized before the threads start and never resized, so each thread can write to its own element
  // without a lock.
  std::vector<std::string> bodies(8);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 5; ++round) {
        auto reply = http->send({.url = server.url("/" + std::to_string(i))});
        // A failed request leaves "!" in the string, which breaks the comparison; thread 3 must
        // end with "/3/3/3/3/3".
        bodies[i] += reply.ok() ? reply->body : "!";
      }
    });
  }
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const auto one = "/" + std::to_string(i);
    EXPECT_EQ(bodies[i], one + one + one + one + one);
  }
}

// The descriptors this process holds now.
std::size_t open_descriptors() {
  // The iterator's own descriptor is counted too, but it is in both counts and cancels out.
  const auto fds = std::filesystem::directory_iterator("/proc/self/fd");
  return static_cast<std::size_t>(std::distance(begin(fds), end(fds)));
}

// Makes 32 connections at once by holding back every reply, then counts what is left open. The
// bound allows 4 idle handles with 3 descriptors each, 12 in all; keeping all 32 would take up to
// 96.
TEST(HttpClient, AfterABurstOnlyAFewIdleConnectionsStayOpen) {
  // Held by pointer so that the server can be destroyed before the final count.
  auto server = std::make_unique<TestServer>([](const auto&) { return Reply{.hold = true}; });
  auto http = client();
  // Taken once server and client exist, so their standing descriptors are not blamed on the burst.
  const std::size_t before = open_descriptors();
  constexpr std::size_t kBurst = 32;
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < kBurst; ++i) {
    threads.emplace_back([&] { EXPECT_TRUE(http->send({.url = server->url("/")}).ok()); });
  }
  // All in flight at once, each on a connection of its own.
  ASSERT_TRUE(server->wait_for_requests(kBurst, std::chrono::seconds(5)));
  server->release();
  // Each thread must have given its handle back before the count means anything.
  for (auto& t : threads) t.join();
  // The server's own sockets go with it; what stays is the client's.
  server.reset();
  // A few idle transfers are kept, each with its connection and its wake-up pair.
  EXPECT_LE(open_descriptors(), before + 4 * 3);
}

}  // namespace
}  // namespace bw::net
