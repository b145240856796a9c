#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "shell/system.h"

namespace bw::shell {
namespace {

TEST(Folders, FollowXdgVariables) {
  // NOLINTBEGIN(concurrency-mt-unsafe): no other thread reads the environment meanwhile
  setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/someone", 1);
  // NOLINTEND(concurrency-mt-unsafe)
  EXPECT_EQ(*xdg_data_home(), std::filesystem::path("/tmp/xdg-data"));
  EXPECT_EQ(*xdg_config_home(), std::filesystem::path("/home/someone/.config"));
}

}  // namespace
}  // namespace bw::shell
