#include "shell/core/processes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace bw::shell {
namespace {

namespace fs = std::filesystem;

TEST(WinePath, MapsADriveLetterPathIntoThePrefix) {
  const fs::path prefix = "/home/ana/.wine";
  struct Case {
    const char* windows;
    std::optional<fs::path> mapped;
  } cases[] = {
      {R"(C:\Riot Games\League of Legends\)",
       prefix / "dosdevices/c:/Riot Games/League of Legends"},
      {R"(d:\Games\LoL)", prefix / "dosdevices/d:/Games/LoL"},
      {"C:/Riot Games//x/./y", prefix / "dosdevices/c:/Riot Games/x/y"},
      {R"(C:\)", prefix / "dosdevices/c:"},
      {R"(C:\Riot Games\..\..\etc)", std::nullopt},  // would leave the drive
      {R"(\\server\share\x)", std::nullopt},
      {"/usr/bin/wine", std::nullopt},
      {"C:", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(wine_path(c.windows, prefix), c.mapped) << c.windows;
}

TEST(WinePrefix, IsWineprefixElseHomeDotWine) {
  using namespace std::string_literals;
  struct Case {
    std::string environ;
    std::optional<fs::path> prefix;
  } cases[] = {
      {"HOME=/home/ana\0WINEPREFIX=/games/lol\0"s, fs::path("/games/lol")},
      {"WINEPREFIX=/games/lol"s, fs::path("/games/lol")},
      {"PATH=/bin\0HOME=/home/ana\0"s, fs::path("/home/ana/.wine")},
      {"WINEPREFIX=relative\0HOME=/home/ana\0"s, fs::path("/home/ana/.wine")},
      {"XHOME=/x\0"s, std::nullopt},
      {""s, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(wine_prefix(c.environ), c.prefix) << c.environ;
  EXPECT_EQ(windows_basename(R"(C:\Riot Games\LeagueClientUx.exe)"), "LeagueClientUx.exe");
  EXPECT_EQ(windows_basename("/opt/lol/LeagueClient.exe"), "LeagueClient.exe");
}

// A /proc of its own: one native process and one Windows program under Wine.
TEST(ListProcesses, SeesWindowsProgramsUnderWine) {
  const fs::path root = fs::temp_directory_path() / ("bw-proc-" + std::to_string(::getpid()));
  fs::remove_all(root);
  auto entry = [&](const char* pid, const char* exe, const std::string& cmdline,
                   const std::string& environ) {
    fs::create_directories(root / pid);
    fs::create_symlink(exe, root / pid / "exe");
    std::ofstream(root / pid / "cmdline", std::ios::binary) << cmdline;
    std::ofstream(root / pid / "environ", std::ios::binary) << environ;
  };
  using namespace std::string_literals;
  entry("10", "/usr/bin/bash", "bash\0-l\0"s, "HOME=/home/ana\0"s);
  entry("11", "/usr/lib/wine/wine64-preloader",
        "C:\\Riot Games\\League of Legends\\LeagueClientUx.exe\0--app-port=1\0"s,
        "WINEPREFIX=/games/lol\0"s);
  entry("12", "/usr/lib/wine/wine64", "games/LoL/LeagueClient.exe\0"s, "HOME=/home/ana\0"s);
  fs::create_directory_symlink("/home/ana", root / "12" / "cwd");
  fs::create_directories(root / "self");

  auto processes = list_processes_in(root);
  fs::remove_all(root);
  ASSERT_EQ(processes.size(), 3u);
  auto named = [&](std::string_view program) {
    return *std::find_if(processes.begin(), processes.end(),
                         [&](const ProcessInfo& p) { return p.runs(program); });
  };
  const auto native = named("bash");
  const auto wine = named("LeagueClientUx.exe");
  EXPECT_TRUE(native.runs("bash"));
  EXPECT_EQ(native.windows_name, "");
  EXPECT_EQ(native.folder_of("bash"), fs::path("/usr/bin"));
  EXPECT_EQ(wine.name, "wine64-preloader");
  EXPECT_TRUE(wine.runs("LeagueClientUx.exe"));
  EXPECT_FALSE(wine.runs("LeagueClient.exe"));
  EXPECT_EQ(wine.folder_of("LeagueClientUx.exe"),
            fs::path("/games/lol/dosdevices/c:/Riot Games/League of Legends"));
  // Started by a Unix path relative to its working folder.
  EXPECT_EQ(named("LeagueClient.exe").folder_of("LeagueClient.exe"),
            fs::path("/home/ana/games/LoL"));
}

// Beside the League client, a desktop runs hundreds of other processes; only those whose kernel
// name may be the client's (or a Wine loader's) are read further, and those read as before.
TEST(ListProcessesOf, ReadsOnlyProcessesWhoseNameMayBeTheProgram) {
  const fs::path root = fs::temp_directory_path() / ("bw-proc-of-" + std::to_string(::getpid()));
  fs::remove_all(root);
  auto entry = [&](const char* pid, const char* comm, const char* exe, const std::string& cmdline) {
    fs::create_directories(root / pid);
    if (comm) std::ofstream(root / pid / "comm") << comm << "\n";
    fs::create_symlink(exe, root / pid / "exe");
    std::ofstream(root / pid / "cmdline", std::ios::binary) << cmdline;
    std::ofstream(root / pid / "environ", std::ios::binary) << "WINEPREFIX=/games/lol";
  };
  using namespace std::string_literals;
  // The kernel keeps 15 bytes of the name.
  entry("20", "LeagueClientUx.", "/opt/lol/LeagueClientUx.exe", "LeagueClientUx.exe\0"s);
  entry("21", "wine64-preloade", "/usr/lib/wine/wine64-preloader",
        "C:\\Riot Games\\LeagueClientUx.exe\0"s);
  // Wine names the process after the Windows program it runs.
  entry("22", "LeagueClientUx.", "/usr/lib/wine/wine64-preloader",
        "C:\\Riot Games\\LeagueClientUx.exe\0"s);
  // Another program whose name is not the client's is passed over, whatever the rest says.
  entry("23", "bash", "/opt/lol/LeagueClientUx.exe", "LeagueClientUx.exe\0"s);
  // Starts like the client's name, but is another program once read.
  entry("24", "LeagueClientUx.", "/opt/lol/LeagueClientUx.exe.old", "x\0"s);
  // Ended while the folder was read: no name.
  entry("25", nullptr, "/opt/lol/LeagueClientUx.exe", "LeagueClientUx.exe\0"s);

  auto processes = list_processes_of_in(root, {"LeagueClientUx.exe"});
  auto everything = list_processes_in(root);
  fs::remove_all(root);
  ASSERT_EQ(everything.size(), 6u);
  std::vector<std::string> runs;
  for (const auto& p : processes) {
    runs.push_back(p.runs("LeagueClientUx.exe") ? (p.exe ? p.exe->string() : "") : p.name);
  }
  std::sort(runs.begin(), runs.end());
  EXPECT_EQ(runs, (std::vector<std::string>{
                      "/opt/lol/LeagueClientUx.exe", "/usr/lib/wine/wine64-preloader",
                      "/usr/lib/wine/wine64-preloader", "LeagueClientUx.exe.old"}));
  for (const auto& p : processes) {
    if (p.windows_name.empty()) continue;
    EXPECT_EQ(p.folder_of("LeagueClientUx.exe"), fs::path("/games/lol/dosdevices/c:/Riot Games"));
  }
}

}  // namespace
}  // namespace bw::shell
