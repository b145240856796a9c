/*
 * Checks the process list and the fixed install folders against the real system. One test copies
 * the idle probe under the client's name, starts it and polls until the list shows it. Another
 * looks for the test's own executable in the list. The last compares the default folders with a
 * literal list.
 */
#include "shell/core/processes.h"

#include <gtest/gtest.h>

#include "lcu/lcu.h"
#include "shell/win32/test_support.h"
#include "text/text_win32.h"

namespace bw::shell {
namespace {

using win32::testing::Child;
using win32::testing::eventually;
using win32::testing::TempFolder;

// The League client is found as the watcher and the lockfile discovery look for it: by its exact
// name, with the folder of its executable.
TEST(Processes, ARunningLeagueClientIsFoundWithItsFolder) {
  TempFolder folder;
  const auto install = folder.path() / "Riot Games" / "League of Legends";
  std::filesystem::create_directories(install);
  const auto client = install / "LeagueClientUx.exe";
  std::filesystem::copy_file(std::filesystem::path(BW_IDLE_PROBE).make_preferred(), client);

  // Declared after the folder, so it is destroyed first: the process has ended before its
  // executable is removed, which Windows refuses while the file runs.
  Child child(client, {});
  ASSERT_TRUE(child.started());
  std::optional<ProcessInfo> found;
  ASSERT_TRUE(eventually([&] {
    for (auto& process : list_processes()) {
      if (process.runs("LeagueClientUx.exe")) found = process;
    }
    return found.has_value();
  }));
  EXPECT_EQ(found->name, "LeagueClientUx.exe");
  ASSERT_TRUE(found->exe.has_value());
  // Compares the files themselves, not the path texts, which may spell the same temporary folder
  // differently.
  EXPECT_TRUE(std::filesystem::equivalent(*found->exe, client)) << found->exe->string();
  ASSERT_TRUE(found->folder_of("LeagueClientUx.exe").has_value());
  EXPECT_TRUE(std::filesystem::equivalent(*found->folder_of("LeagueClientUx.exe"), install));
  // The name is compared exactly.
  EXPECT_FALSE(found->runs("leagueclientux.exe"));
  // A name other than the process's own gives no folder, even though the executable's path is
  // known.
  EXPECT_EQ(found->folder_of("LeagueClient.exe"), std::nullopt);
}

TEST(Processes, TheListHoldsThisProcessWithItsPath) {
  const auto own = std::filesystem::path(win32::executable_path());
  bool seen = false;
  for (const auto& process : list_processes()) {
    // A process may be listed without a path, so that is tested before the path is read.
    if (process.exe && std::filesystem::equivalent(*process.exe, own)) {
      seen = true;
      EXPECT_EQ(process.name, text::narrow(own.filename().wstring()));
    }
  }
  EXPECT_TRUE(seen);
}

TEST(InstallFolders, TheFourFixedFoldersInDriveOrder) {
  const std::vector<std::filesystem::path> expected = {
      L"C:\\Riot Games\\League of Legends", L"D:\\Riot Games\\League of Legends",
      L"E:\\Riot Games\\League of Legends", L"F:\\Riot Games\\League of Legends"};
  // Vector equality checks the order and the count as well as the paths.
  EXPECT_EQ(lcu::default_install_folders(), expected);
}

}  // namespace
}  // namespace bw::shell
