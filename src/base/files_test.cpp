/*
 * Checks write_file_atomically against real files in a scratch folder that the fixture makes
 * before each test and deletes afterwards. One test walks a table of starting states at the target
 * path and compares both the returned flag and what stands there afterwards; the other takes away
 * the parent folder. Both count the scratch folder's entries, since a leftover temporary file
 * would show up as one more.
 */
#include "base/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

namespace bw::base {
namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test runs going on at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() /
           ("bw-files-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Does not descend: a folder with a file inside counts as one entry, so the same count serves
  // the folder cases.
  std::ptrdiff_t entries() const { return std::distance(fs::directory_iterator(dir_), {}); }
  fs::path dir_;
};

// What stands at the target before the write, whether the write may succeed, and what must stand
// there afterwards: the new text, the old text or the folder as it was.
TEST_F(Files, WriteFileAtomicallyReplacesAFileAndRefusesAFolder) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> before;
    bool written;
    std::function<void(const fs::path&)> check;
  };
  const auto holds_new = [](const fs::path& target) { EXPECT_EQ(read(target), "new text"); };
  const Case cases[] = {
      {"nothing there", [](const fs::path&) {}, true, holds_new},
      {"an older file", [](const fs::path& target) { std::ofstream(target) << "old text, longer"; },
       true, holds_new},
      {"an empty folder", [](const fs::path& target) { fs::create_directory(target); }, false,
       [](const fs::path& target) {
         EXPECT_TRUE(fs::is_directory(target));
         EXPECT_TRUE(fs::is_empty(target));
       }},
      {"a folder holding a file",
       [](const fs::path& target) {
         fs::create_directory(target);
         std::ofstream(target / "inside") << "kept";
       },
       false,
       [](const fs::path& target) {
         EXPECT_TRUE(fs::is_directory(target));
         EXPECT_EQ(read(target / "inside"), "kept");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = dir_ / "panel-position.json";
    c.before(target);
    EXPECT_EQ(write_file_atomically(target, "new text"), c.written);
    c.check(target);
    EXPECT_EQ(entries(), 1) << "no temporary file is left beside the target";
    // The next case uses the same path and counts entries again, so it must start from an empty
    // folder.
    fs::remove_all(target);
  }
}

TEST_F(Files, WriteFileAtomicallyFailsWithoutItsFolder) {
  EXPECT_FALSE(write_file_atomically(dir_ / "missing" / "file", "text"));
  EXPECT_EQ(entries(), 0);
}

}  // namespace
}  // namespace bw::base
