#include "log/log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace bw::log {
namespace {

namespace fs = std::filesystem;

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("bw-log-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST(FormatLine, PadsTheLevelToFiveAndNeverCuts) {
  struct Case {
    long long seconds;
    const char* level;
    const char* message;
    const char* line;
  } cases[] = {
      {1700000000, "INFO", "Brindleway 1.6.0 started",
       "1700000000 INFO  Brindleway 1.6.0 started\n"},
      {5, "ERROR", "x", "5 ERROR x\n"},
      {5, "WARNING", "x", "5 WARNING x\n"},
      {5, "", "", "5       \n"},
      {5, "INFO", "", "5 INFO  \n"},
      {-3, "INFO", "two", "0 INFO  two\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_line(c.seconds, c.level, c.message), c.line);
}

TEST(FormatLine, WritesControlCharactersEscapedSoOneEntryIsOneLine) {
  struct Case {
    std::string level;
    std::string message;
    std::string line;
  } cases[] = {
      {"INFO", "ok\n5 ERROR forged", "5 INFO  ok\\n5 ERROR forged\n"},
      {"INFO", "a\r\nb", "5 INFO  a\\r\\nb\n"},
      {"INFO", std::string("nul\0end", 7), "5 INFO  nul\\0end\n"},
      {"INFO",
       "tab\tbell\x07"
       "del\x7F",
       "5 INFO  tab\\tbell\\x07del\\x7f\n"},
      {"INFO", "caf\xC3\xA9 \\ \"", "5 INFO  caf\xC3\xA9 \\ \"\n"},  // the rest as it is
      {"E\nX", "m", "5 E\\nX  m\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_line(5, c.level, c.message), c.line) << c.message;
  }
}

TEST_F(LogTest, CreatesFolderWithParentsAndAppends) {
  auto logger = Logger::create(dir_ / "a" / "logs");
  ASSERT_TRUE(logger->path().has_value());
  EXPECT_EQ(*logger->path(), dir_ / "a" / "logs" / "brindleway.log");
  EXPECT_FALSE(fs::exists(*logger->path()));  // not created until the first write
  logger->write("INFO", "one");
  logger->write("ERROR", "two");
  std::regex lines(R"(\d+ INFO  one\n\d+ ERROR two\n)");
  EXPECT_TRUE(std::regex_match(read(*logger->path()), lines)) << read(*logger->path());
}

TEST_F(LogTest, NoFolderMeansNoLog) {
  EXPECT_FALSE(Logger::create(std::nullopt)->path().has_value());
  fs::create_directories(dir_);
  std::ofstream(dir_ / "file") << "x";
  auto logger = Logger::create(dir_ / "file" / "logs");  // a file stands in the way
  EXPECT_FALSE(logger->path().has_value());
  logger->write("INFO", "nothing");  // writes nothing, fails nothing
}

TEST_F(LogTest, StartsOverOnlyPastTwoMebibytes) {
  auto logger = Logger::create(dir_);
  const auto& path = *logger->path();
  for (std::uintmax_t size : {kMaxLogBytes, kMaxLogBytes + 1}) {
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << std::string(size, 'x');
    }
    logger->write("INFO", "next");
    auto after = fs::file_size(path);
    if (size == kMaxLogBytes) {
      EXPECT_GT(after, kMaxLogBytes) << "a file of exactly 2 MiB is appended to";
    } else {
      EXPECT_LT(after, 100u) << "a larger file is started over";
    }
  }
}

TEST_F(LogTest, RecreatesAFileDeletedMeanwhile) {
  auto logger = Logger::create(dir_);
  logger->write("INFO", "first");
  fs::remove(*logger->path());
  logger->write("INFO", "second");
  EXPECT_NE(read(*logger->path()).find("second"), std::string::npos);
}

}  // namespace
}  // namespace bw::log
