#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/shell.h"

namespace bw::shell {
namespace {

// The shell's known folders are the ones Windows also gives its programs in the environment.
TEST(KnownFolders, LocalAndRoamingApplicationData) {
  struct Case {
    Result<std::filesystem::path> (*folder)();
    const wchar_t* variable;
  };
  for (const Case c : {Case{xdg_data_home, L"LOCALAPPDATA"}, Case{xdg_config_home, L"APPDATA"}}) {
    const auto folder = c.folder();
    ASSERT_TRUE(folder.ok()) << folder.error();
    EXPECT_TRUE(folder->is_absolute()) << folder->string();
    EXPECT_TRUE(std::filesystem::is_directory(*folder)) << folder->string();
    const wchar_t* expected = _wgetenv(c.variable);
    ASSERT_NE(expected, nullptr);
    EXPECT_TRUE(std::filesystem::equivalent(*folder, expected)) << folder->string();
  }
  EXPECT_NE(*xdg_data_home(), *xdg_config_home());
}

}  // namespace
}  // namespace bw::shell
