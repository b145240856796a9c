/*
 * Runs StaticData against a test server and compares its answers and error texts. serve() makes a
 * handler from the files of good_files(), with single replies replaced, and data_for() builds the
 * object under test for that server. ask() turns the responder's callback into a future, so a test
 * can have several calls open while the server holds back a reply. Such a test must call release()
 * before it waits for an answer. The server's list of requests then shows how many loads ran.
 */
#include "static_data/static_data.h"

#include <gtest/gtest.h>

#include <future>
#include <map>

#include "net/test_server.h"

namespace bw::static_data {
namespace {

using namespace std::chrono_literals;
using net::testing::Reply;
using net::testing::TestServer;
using shell::Json;

// The version in this path must be the first entry of the versions list in good_files(), or the
// data files are answered with 404.
constexpr const char* kFolder = "/cdn/15.22.1/data/en_US/";

// A CDN of tiny files: one item, one champion, one rune style, one spell.
std::map<std::string, std::string> good_files() {
  // 99.1.1 is the higher version but stands second, so choosing it would end in a 404. The item
  // file's "type" is there to show that only its `data` reaches the answer.
  return {
      {"/api/versions.json", R"(["15.22.1","99.1.1"])"},
      {std::string(kFolder) + "item.json", R"({"type":"item","data":{"3031":{"name":"IE"}}})"},
      {std::string(kFolder) + "champion.json", R"({"data":{"Ahri":{"id":"Ahri","key":"103"}}})"},
      {std::string(kFolder) + "summoner.json", R"({"data":{"SummonerFlash":{"key":"4"}}})"},
      {std::string(kFolder) + "runesReforged.json", R"([{"id":8100,"slots":[]}])"},
  };
}

// Compared character by character: no spaces, and the keys in alphabetical order although load()
// sets "version" first.
const char* const kGoodAnswer =
    R"({"champions":{"Ahri":{"id":"Ahri","key":"103"}},"items":{"3031":{"name":"IE"}},)"
    R"("runeStyles":[{"id":8100,"slots":[]}],"spells":{"SummonerFlash":{"key":"4"}},)"
    R"("version":"15.22.1"})";

// Serves `files` by path, 404 for anything else; `change` replaces single replies.
TestServer::Handler serve(std::map<std::string, std::string> files,
                          std::map<std::string, Reply> change = {}) {
  // The maps are moved into the handler, so it does not depend on the caller's variables. `change`
  // is looked up first and so wins over a file with the same path.
  return [files = std::move(files), change = std::move(change)](const auto& request) {
    if (auto it = change.find(request.target); it != change.end()) return it->second;
    if (auto it = files.find(request.target); it != files.end()) return Reply{.body = it->second};
    return Reply{.status = 404, .body = "{}"};
  };
}

std::shared_ptr<StaticData> data_for(const std::string& origin, std::size_t max_bytes = 0) {
  Options options{origin};
  options.client.accept_invalid_certs = true;  // the test server's own certificate
  // 0 keeps the default bound, kMaxFileBytes.
  if (max_bytes) options.client.max_body_bytes = max_bytes;
  return StaticData::create(std::move(options));
}

// One call's answer: its text, or "error: " and the error text.
std::future<std::string> ask(StaticData& data) {
  // StaticData copies the responder into its waiting list, but a promise can only be moved, so the
  // callback shares it by pointer. A second answer to the same call would make set_value throw.
  auto answer = std::make_shared<std::promise<std::string>>();
  auto future = answer->get_future();
  data.answer(shell::Responder([answer](bool ok, const std::string& text) {
    // An error goes to the page as a JSON string.
    answer->set_value(ok ? text : "error: " + Json::parse(text).get<std::string>());
  }));
  return future;
}

std::string answer_of(StaticData& data) {
  auto future = ask(data);
  // A call that is never answered gives this text after ten seconds, so the test fails instead of
  // hanging.
  if (future.wait_for(10s) != std::future_status::ready) return "no answer";
  return future.get();
}

TEST(StaticData, OneLoadServesEveryCallerAndIsHeld) {
  // The versions list waits until every caller has asked: they all join the one load.
  TestServer server(
      serve(good_files(), {{"/api/versions.json", Reply{.body = R"(["15.22.1"])", .hold = true}}}));
  auto data = data_for(server.url());
  std::vector<std::future<std::string>> callers;
  for (int i = 0; i < 6; ++i) callers.push_back(ask(*data));
  // Once the versions request has arrived the load is surely in flight, so the seventh caller
  // below joins a running load and not one about to start.
  ASSERT_TRUE(server.wait_for_requests(1));
  callers.push_back(ask(*data));
  server.release();
  for (auto& caller : callers) {
    ASSERT_EQ(caller.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(caller.get(), kGoodAnswer);
  }
  // Served again from memory, whatever the CDN does now.
  server.set_handler([](const auto&) { return Reply{.status = 503}; });
  EXPECT_EQ(answer_of(*data), kGoodAnswer);

  std::vector<std::string> asked;
  for (const auto& request : server.requests())
    asked.push_back(request.method + " " + request.target);
  const std::string folder = std::string("GET ") + kFolder;
  // Eight calls made five requests, in the order in which load() asks for the files.
  EXPECT_EQ(asked, (std::vector<std::string>{"GET /api/versions.json", folder + "item.json",
                                             folder + "champion.json", folder + "summoner.json",
                                             folder + "runesReforged.json"}));
}

TEST(StaticData, AFailedLoadIsAnErrorForItsCallersAndTheNextCallTriesAgain) {
  TestServer server(
      serve(good_files(), {{"/api/versions.json", Reply{.status = 503, .hold = true}}}));
  auto data = data_for(server.url());
  auto first = ask(*data);
  ASSERT_TRUE(server.wait_for_requests(1));
  auto second = ask(*data);
  server.release();
  const std::string failed = "error: 503 fetching " + server.url("/api/versions.json");
  EXPECT_EQ(first.get(), failed);
  EXPECT_EQ(second.get(), failed);
  // The second caller shared the first one's failure, and the load stopped at the versions list,
  // so there was a single request.
  EXPECT_EQ(server.requests().size(), 1u);

  server.set_handler(serve(good_files()));
  EXPECT_EQ(answer_of(*data), kGoodAnswer);
  // The failed request plus the five of a full load: 1 + 5 = 6. A held failure would have left it
  // at 1.
  EXPECT_EQ(server.requests().size(), 6u);
}

TEST(StaticData, SaysWhyALoadFailed) {
  const std::string champions = std::string(kFolder) + "champion.json";
  const std::string runes = std::string(kFolder) + "runesReforged.json";
  struct Case {
    const char* name;
    std::string path;
    Reply reply;
    // Only the start of the answer is compared, so a case may end at "{url}: " where the reason
    // that follows is not fixed by this test.
    std::string expected;  // after "error: ", with {url} for the file's address
  };
  const Case cases[] = {
      {"an error status", champions, {.status = 404}, "404 fetching {url}"},
      {"no reply", champions, {.action = Reply::Action::Close}, "no reply fetching {url}: "},
      {"a body cut short",
       champions,
       {.body = R"({"data":{"Ahri":{}}})", .action = Reply::Action::StallBody},
       "unreadable reply fetching {url}: "},
      {"not JSON", champions, {.body = "<html>"}, "unreadable reply fetching {url}: "},
      {"a file without its data",
       champions,
       {.body = R"({"type":"champion"})"},
       "unreadable reply fetching {url}: no data in it"},
      {"data that is a list",
       champions,
       {.body = R"({"data":[]})"},
       "unreadable reply fetching {url}: no data in it"},
      {"a rune file that is no list",
       runes,
       {.body = R"({"styles":[]})"},
       "unreadable reply fetching {url}: no rune styles in it"},
      {"an empty versions list",
       "/api/versions.json",
       {.body = "[]"},
       "unreadable reply fetching {url}: no game version in it"},
      {"a version that is no text",
       "/api/versions.json",
       {.body = "[15]"},
       "unreadable reply fetching {url}: no game version in it"},
      {"a versions list that is no list",
       "/api/versions.json",
       {.body = R"({"latest":"1"})"},
       "unreadable reply fetching {url}: no game version in it"},
  };
  TestServer server;
  server.release();  // a cut body ends at once instead of stalling
  // One object serves all the cases, which works because a failure is not held. A case that loaded
  // by mistake would be held and make the cases after it fail as well.
  auto data = data_for(server.url());
  for (const auto& c : cases) {
    server.set_handler(serve(good_files(), {{c.path, c.reply}}));
    std::string expected = "error: " + c.expected;
    // 5 is the length of "{url}". "404 fetching {url}" becomes "error: 404 fetching " and the
    // address of champion.json.
    expected.replace(expected.find("{url}"), 5, server.url(c.path));
    EXPECT_EQ(answer_of(*data).substr(0, expected.size()), expected) << c.name;
  }
}

TEST(StaticData, RefusesAFileOverItsBound) {
  auto files = good_files();
  const std::string items = std::string(kFolder) + "item.json";
  // The body is 14 + 2000 + 3 = 2017 bytes, over the 1024 set below. The versions list before it
  // is far smaller, so the item file is the first to be refused.
  files[items] = R"({"data":{"1":")" + std::string(2000, 'x') + R"("}})";
  TestServer server(serve(files));
  auto data = data_for(server.url(), 1024);
  // The address appears twice: fetch_json() names it in front of the client's own error text,
  // which names it again.
  EXPECT_EQ(answer_of(*data), "error: unreadable reply fetching " + server.url(items) +
                                  ": error reading response body from " + server.url(items) +
                                  ": the reply is longer than 1024 bytes");
}

TEST(StaticData, KeepsTheVersionInsideItsOwnSegment) {
  auto files = good_files();
  // Holds the characters that would change the address: "/" would add a segment, "?" start a query
  // and "#" a fragment. They must arrive as %2F, %3F and %23, while the dots stay as they are.
  files["/api/versions.json"] = R"(["../1?x#y"])";
  TestServer server(serve(files));
  auto data = data_for(server.url());
  // No file is served under that path, so the load ends with a 404 at the item file, and the error
  // text shows the address that was built.
  EXPECT_EQ(answer_of(*data),
            "error: 404 fetching " + server.url("/cdn/..%2F1%3Fx%23y/data/en_US/item.json"));
}

}  // namespace
}  // namespace bw::static_data
