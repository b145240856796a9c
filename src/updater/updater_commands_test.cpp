// The updater's page commands on each platform's build: a check reaches the configured endpoints,
// which needs the running executable found the platform's way first.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "shell/headless/testing/test_app.h"
#include "shell/shell.h"
#include "updater/updater.h"

namespace bw::updater {
namespace {

using shell::Json;

// The updater's answers to a page, as the program installs it: every failure is an error text of
// the updater's own, and nothing goes out on the network (the one endpoint is an address the
// updater refuses itself).
TEST(UpdaterCommands, AnswerTheirFailuresAsErrors) {
  shell::AppContext context = shell::testing::one_window_context();
  context.permissions = std::make_shared<shell::testing::AllowAll>();
  context.config.plugins = {
      {"updater", {{"endpoints", {"http://127.0.0.1:9/latest.json"}}, {"pubkey", "unused"}}}};
  shell::Builder builder;
  builder.plugin(updater_plugin()).plugin(process_plugin());
  shell::testing::HeadlessApp app(builder, std::move(context));

  const struct {
    const char* command;
    Json args;
    std::string error;
  } cases[] = {
      {"plugin:updater|check",
       {{"timeout", 100}},
       "the updater only fetches https addresses: http://127.0.0.1:9/latest.json"},
      {"plugin:updater|check",
       {{"timeout", "soon"}},
       "invalid args `timeout` for command `plugin:updater|check`: invalid type: string \"soon\", "
       "expected a non-negative number of milliseconds"},
      {"plugin:updater|download_and_install",
       {{"version", "9.9.9"}},
       "no update to version 9.9.9 was offered by a check"},
  };
  for (const auto& c : cases) {
    const auto answer = app.call(c.command, c.args);
    EXPECT_FALSE(answer.ok) << c.command << " " << c.args.dump();
    EXPECT_EQ(answer.value(), c.error) << c.command << " " << c.args.dump();
  }
}

// A page's time-out is held to a range: 0 once meant no time-out at all, and 1e300 overflowed the
// conversion to milliseconds.
TEST(UpdaterCommands, ACheckTimeOutIsHeldToASaneRange) {
  const std::pair<double, std::chrono::milliseconds> cases[] = {
      {0, kMinCheckTimeout},
      {0.4, kMinCheckTimeout},
      {20000, std::chrono::seconds(20)},
      {20000.6, std::chrono::milliseconds(20001)},
      {1e300, kMaxCheckTimeout},
      {9.3e18, kMaxCheckTimeout},
  };
  for (const auto& [asked, held] : cases) EXPECT_EQ(clamp_check_timeout(asked), held) << asked;
}

}  // namespace
}  // namespace bw::updater
