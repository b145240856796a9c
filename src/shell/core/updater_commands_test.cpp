// The updater's page commands on each platform's build: a check reaches the configured endpoints,
// which needs the running executable found the platform's way first.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "shell/core/updater.h"
#include "shell/headless/test_app.h"
#include "shell/shell.h"

namespace bw::shell {
namespace {

TEST(UpdaterCommands, ACheckReachesTheConfiguredEndpoints) {
  AppContext context = testing::one_window_context();
  context.permissions = std::make_shared<testing::AllowAll>();
  // An address the updater refuses itself, so nothing goes out on the network.
  context.config.plugins = {
      {"updater", {{"endpoints", {"http://127.0.0.1:9/latest.json"}}, {"pubkey", "unused"}}}};
  testing::HeadlessApp app(Builder{}, std::move(context));
  const auto answer = app.call("plugin:updater|check", {{"timeout", 100}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value(),
            "the updater only fetches https addresses: http://127.0.0.1:9/latest.json");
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
}  // namespace bw::shell
