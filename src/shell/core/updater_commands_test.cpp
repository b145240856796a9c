// The updater's page commands on each platform's build: a check reaches the configured endpoints,
// which needs the running executable found the platform's way first.
#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
}  // namespace bw::shell
