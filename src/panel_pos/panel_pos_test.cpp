/*
 * Checks the saved position on its way from text to file and back. The parser and the formatter
 * are tested on plain strings, then restoring is tested on records held in memory or loaded from a
 * file. The remaining tests share a fixture that gives each of them its own temporary folder and
 * reads and writes the file's bytes without going through `PanelPos`, so that a mistake in loading
 * can't hide one in saving. The last test races several threads over one object and compares file
 * and memory once they have all finished.
 */
#include "panel_pos/panel_pos.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <fstream>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

namespace bw::panel_pos {
namespace {

namespace fs = std::filesystem;

// The root's name joins the process id and the running test's name, so test processes running side
// by side don't share files. GoogleTest sets the current test before it constructs the fixture,
// which is why the member initializer can already ask for it.
class Folder : public ::testing::Test {
 protected:
  // Clears what a killed run with the same process id may have left; a missing root is no error.
  void SetUp() override { fs::remove_all(root_); }
  void TearDown() override { fs::remove_all(root_); }
  // Must stay the path that `PanelPos::load` builds from the folder given in `load()` below.
  fs::path file() const { return root_ / "app" / "panel-position.json"; }
  void write(const std::string& text) {
    fs::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary) << text;
  }
  // Nothing when the file can't be opened, which keeps a deleted file distinct from an empty one.
  std::optional<std::string> read() const {
    std::ifstream in(file(), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::shared_ptr<PanelPos> load() { return PanelPos::load(root_ / "app"); }

  fs::path root_ =
      fs::temp_directory_path() / ("bw-panel-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

// The accepted texts cover any member order, the array form, unknown members and the extreme
// values of each type. A number with a fraction or an exponent is refused even when its value is
// whole: 1e2 parses as floating point, not as 100.
TEST(ParseSavedPos, Forms) {
  const SavedPos pos{3, 100, 200, 1920, 1080};
  struct Case {
    const char* text;
    std::optional<SavedPos> parsed;
  } cases[] = {
      {R"({"layout":3,"x":100,"y":200,"screen_w":1920,"screen_h":1080})", pos},
      {" \t\r\n{\"screen_h\":1080,\"screen_w\":1920,\"y\":200,\"x\":100,\"layout\":3}\n ", pos},
      {"[3, 100, 200, 1920, 1080]", pos},
      {R"({"layout":3,"x":100,"y":200,"screen_w":1920,"screen_h":1080,"note":[1,{"a":null}]})",
       pos},
      {R"({"layout":4294967295,"x":-2147483648,"y":2147483647,"screen_w":0,"screen_h":-1})",
       SavedPos{4294967295u, -2147483648, 2147483647, 0, -1}},
      // Invalid: each gives no saved position at all.
      {"[3, 100, 200, 1920]", std::nullopt},
      {"[3, 100, 200, 1920, 1080, 0]", std::nullopt},
      {R"({"layout":3,"x":100,"y":200,"screen_w":1920})", std::nullopt},
      {R"({"layout":3,"x":100,"x":100,"y":200,"screen_w":1920,"screen_h":1080})", std::nullopt},
      {R"({"Layout":3,"x":100,"y":200,"screen_w":1920,"screen_h":1080})", std::nullopt},
      {R"({"layout":3,"x":10.0,"y":200,"screen_w":1920,"screen_h":1080})", std::nullopt},
      {R"({"layout":3,"x":1e2,"y":200,"screen_w":1920,"screen_h":1080})", std::nullopt},
      {R"({"layout":3,"x":"100","y":200,"screen_w":1920,"screen_h":1080})", std::nullopt},
      {R"({"layout":3,"x":null,"y":200,"screen_w":1920,"screen_h":1080})", std::nullopt},
      {R"({"layout":true,"x":1,"y":200,"screen_w":1920,"screen_h":1080})", std::nullopt},
      {R"({"layout":-1,"x":1,"y":200,"screen_w":1920,"screen_h":1080})", std::nullopt},
      {R"({"layout":4294967296,"x":1,"y":2,"screen_w":1920,"screen_h":1080})", std::nullopt},
      {R"({"layout":3,"x":2147483648,"y":2,"screen_w":1920,"screen_h":1080})", std::nullopt},
      {R"({"layout":3,"x":1,"y":2,"screen_w":1920,"screen_h":1080,"note":})", std::nullopt},
      {R"({"layout":3,"x":1,"y":2,"screen_w":1920,"screen_h":1080}x)", std::nullopt},
      {R"({"layout":3,"x":1,"y":2,"screen_w":1920,"screen_h":1080}{})", std::nullopt},
      {"\xEF\xBB\xBF[3, 100, 200, 1920, 1080]", std::nullopt},
      {"3", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_saved_pos(c.text), c.parsed) << c.text;
}

TEST(FormatSavedPos, CompactInFieldOrder) {
  EXPECT_EQ(format_saved_pos({3, 1500, -200, 1920, 1080}),
            R"({"layout":3,"x":1500,"y":-200,"screen_w":1920,"screen_h":1080})");
}

// Each axis is saved * screen / saved screen, cut toward zero, then clamped to [0, screen -
// panel]. "truncated": 1001 * 1920 / 2560 = 750.75 gives 750. "beyond the right edge": 1900 is cut
// to 1920 - 340 = 1580. A panel wider than the monitor makes the upper limit 0, so it sits at the
// left edge.
TEST(Restore, ScalesAndClamps) {
  struct Case {
    const char* name;
    SavedPos saved;
    std::int32_t sw, sh, pw, ph;
    std::optional<Offset> offset;
  } cases[] = {
      {"same screen", {3, 1500, 200, 1920, 1080}, 1920, 1080, 340, 560, Offset{1500, 200}},
      {"scaled", {3, 2000, 300, 2560, 1440}, 1920, 1080, 340, 560, Offset{1500, 225}},
      {"truncated", {3, 1001, 333, 2560, 1440}, 1920, 1080, 340, 560, Offset{750, 249}},
      {"beyond the right edge",
       {3, 1900, 1000, 1920, 1080},
       1920,
       1080,
       340,
       560,
       Offset{1580, 520}},
      {"left of the monitor", {3, -300, -1, 1920, 1080}, 1920, 1080, 340, 560, Offset{0, 0}},
      {"panel wider than the monitor",
       {3, 500, 500, 1920, 1080},
       300,
       1080,
       340,
       560,
       Offset{0, 500}},
      {"products beyond 32 bits",
       {3, 2000000000, 1, 1, 1},
       2000000000,
       1080,
       340,
       560,
       Offset{2000000000 - 340, 520}},
      {"layout 2", {2, 1, 1, 1920, 1080}, 1920, 1080, 340, 560, std::nullopt},
      {"layout 4", {4, 1, 1, 1920, 1080}, 1920, 1080, 340, 560, std::nullopt},
      {"zero width", {3, 1, 1, 0, 1080}, 1920, 1080, 340, 560, std::nullopt},
      {"negative height", {3, 1, 1, 1920, -1080}, 1920, 1080, 340, 560, std::nullopt},
  };
  for (const auto& c : cases) {
    // Without a folder there is no path, so the save below stays in memory and touches no file.
    auto pos = PanelPos::load(std::nullopt);
    pos->save(c.saved.x, c.saved.y, c.saved.screen_w, c.saved.screen_h);
    // `save` stamps layout 3 on whatever it stores, so the other layouts have to come in through
    // `load`.
    if (c.saved.layout != 3) {
      // Only a file can hold another layout.
      auto folder = fs::temp_directory_path() / ("bw-restore-" + std::to_string(::getpid()));
      fs::create_directories(folder);
      // The unnamed stream closes at the end of this statement, so the text is on disk before the
      // load.
      std::ofstream(folder / "panel-position.json") << format_saved_pos(c.saved);
      pos = PanelPos::load(folder);
      // The record was read during the load, and restoring needs no file.
      fs::remove_all(folder);
    }
    EXPECT_EQ(pos->restore(c.sw, c.sh, c.pw, c.ph), c.offset) << c.name;
    EXPECT_EQ(pos->saved(), c.saved) << c.name;  // restoring never changes the record
  }
  EXPECT_EQ(PanelPos::load(std::nullopt)->restore(1920, 1080, 340, 560), std::nullopt);
}

TEST_F(Folder, LoadReadsTheFileAndFailsQuietly) {
  EXPECT_FALSE(PanelPos::load(std::nullopt)->path().has_value());
  auto missing = load();
  EXPECT_EQ(missing->path(), file());
  EXPECT_FALSE(missing->saved().has_value());
  EXPECT_FALSE(fs::exists(root_));  // nothing is created

  write("[3,1,2,3,4]");
  EXPECT_EQ(load()->saved(), (SavedPos{3, 1, 2, 3, 4}));
  write(R"({"layout":3})");
  EXPECT_FALSE(load()->saved().has_value());
  EXPECT_EQ(read(), R"({"layout":3})");  // an invalid file is left alone
}

TEST_F(Folder, SaveWritesTheExactTextAndResetDeletesIt) {
  auto pos = load();
  pos->save(1500, 200, 1920, 1080);  // creates the missing folders
  EXPECT_EQ(read(), R"({"layout":3,"x":1500,"y":200,"screen_w":1920,"screen_h":1080})");
  pos->save(-5, 7, 2560, 1440);
  EXPECT_EQ(read(), R"({"layout":3,"x":-5,"y":7,"screen_w":2560,"screen_h":1440})");
  EXPECT_EQ(load()->saved(), (SavedPos{3, -5, 7, 2560, 1440}));
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(file().parent_path()), {}),
            std::vector<fs::path>{file()});  // no temporary file left behind

  pos->reset();
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_FALSE(pos->saved().has_value());
  pos->reset();  // no file: silent
  EXPECT_FALSE(pos->saved().has_value());
}

// The name where the record was once written before it was renamed over the file.
TEST_F(Folder, WhatStandsAtAFixedTemporaryNameIsNeverOpened) {
  // `+=` appends to the file name itself, where `/` would add a path component; the result lies
  // beside the record.
  auto old_temporary = file();
  old_temporary += ".tmp";
  fs::create_directories(old_temporary);  // a folder, which no file can be opened as
  auto pos = load();
  pos->save(1500, 200, 1920, 1080);
  EXPECT_EQ(read(), R"({"layout":3,"x":1500,"y":200,"screen_w":1920,"screen_h":1080})");
  EXPECT_TRUE(fs::is_directory(old_temporary));
  // Two entries: the folder made above and the record.
  EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), {}), 2);
}

#ifndef _WIN32
// Opening a FIFO for writing blocks until a reader opens it. The save therefore runs on its own
// thread with a bounded wait, so that a blocked save fails the test instead of hanging it.
TEST_F(Folder, AFifoAtTheOldTemporaryNameDoesNotHoldTheSave) {
  fs::create_directories(file().parent_path());
  auto fifo = file();
  fifo += ".tmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto pos = load();
  auto saving = std::async(std::launch::async, [&pos] { pos->save(1500, 200, 1920, 1080); });
  if (saving.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // lets the writer go
    // The reader stays open until the save has ended, and the save must end before `FAIL` returns,
    // because the future's destructor would wait for it.
    saving.wait();
    ::close(reader);
    FAIL() << "the save waited for a reader of the FIFO";
  }
  EXPECT_EQ(read(), R"({"layout":3,"x":1500,"y":200,"screen_w":1920,"screen_h":1080})");
  EXPECT_TRUE(fs::is_fifo(fifo));
  pos->reset();  // answers at once too
  EXPECT_FALSE(fs::exists(file()));
}
#endif

TEST_F(Folder, WriteFailureKeepsTheRecordInMemory) {
  fs::create_directories(root_);
  // A regular file in the folder's place makes both creating the folder and writing the record
  // fail.
  std::ofstream(root_ / "app") << "a file where the folder should be";
  auto pos = load();
  pos->save(10, 20, 1920, 1080);
  EXPECT_EQ(pos->saved(), (SavedPos{3, 10, 20, 1920, 1080}));
  EXPECT_EQ(pos->restore(1920, 1080, 340, 560), (Offset{10, 20}));
}

// A thread's call may return while another thread is still writing its change. The writing thread
// leaves only once the file follows the latest change, so the two are sure to agree only after
// every thread is joined.
TEST_F(Folder, RacingSavesAndResetsLeaveTheFileAsInMemory) {
  auto pos = load();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&pos, t] {
      for (int i = 0; i < 10; ++i) {
        if ((i + t) % 3 == 0) {
          pos->reset();
        } else {
          // Each save has its own x, such as 205 for t = 2 and i = 5, so a stale file can't pass
          // for the final record.
          pos->save(t * 100 + i, i, 1920, 1080);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  auto saved = pos->saved();
  // Which call comes last depends on scheduling, so both endings are accepted: the record's exact
  // text, or no file after a reset.
  EXPECT_EQ(read(), saved ? std::optional(format_saved_pos(*saved)) : std::nullopt);
}

}  // namespace
}  // namespace bw::panel_pos
