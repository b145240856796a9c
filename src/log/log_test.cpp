#include "log/log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#endif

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

TEST_F(LogTest, OnceLinesAreSaidTheFirstTimeOnlyAndPlainLinesEachTime) {
  auto logger = Logger::create(dir_);
  logger->write_once("INFO", "new champion");
  logger->write_once("INFO", "new champion");
  logger->write_once("ERROR", "new champion");  // another level is another line
  logger->write_once("INFO", "another champion");
  logger->write("INFO", "new champion");  // a plain line is written whatever was said once
  logger->write_once("INFO", "new champion");
  std::regex lines(R"(\d+ INFO  new champion\n\d+ ERROR new champion\n\d+ INFO  another champion\n)"
                   R"(\d+ INFO  new champion\n)");
  EXPECT_TRUE(std::regex_match(read(*logger->path()), lines)) << read(*logger->path());
}

TEST_F(LogTest, OnceLinesPastTheMemoryAreWrittenEachTime) {
  auto logger = Logger::create(dir_);
  for (std::size_t i = 0; i < kMaxOnceLines; ++i) logger->write_once("INFO", std::to_string(i));
  logger->write_once("INFO", "0");  // still remembered
  logger->write_once("INFO", "beyond");
  logger->write_once("INFO", "beyond");
  std::string text = read(*logger->path());
  auto count = [&](const std::string& line) {
    std::size_t n = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(" INFO  0\n"), 1u);
  EXPECT_EQ(count(" INFO  beyond\n"), 2u);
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

// A link at the log's name, to another file of the user's or to nothing, is never written
// through: the log writes nothing while it stands there.
TEST_F(LogTest, ALinkAtTheLogIsNotWrittenThrough) {
  auto logger = Logger::create(dir_);
  const auto& path = *logger->path();
  const auto other = dir_ / "notes.txt";
  std::ofstream(other, std::ios::binary) << "the user's own\n";
  std::error_code ec;
  fs::create_symlink(other, path, ec);
  if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
  logger->write("INFO", "through the link?");
  EXPECT_EQ(read(other), "the user's own\n");
  EXPECT_TRUE(fs::is_symlink(path));

  fs::remove(other);  // a link to nothing is not followed to create its target
  logger->write("INFO", "through the link?");
  EXPECT_FALSE(fs::exists(fs::symlink_status(other)));

  fs::remove(path);  // once the link is gone the log is written again
  logger->write("INFO", "own file");
  EXPECT_NE(read(path).find("own file"), std::string::npos);
}

#ifndef _WIN32
// Whole log lines only, each ended by a line feed; the messages in order.
std::vector<std::string> log_messages(const std::string& text) {
  std::vector<std::string> messages;
  static const std::regex line(R"((\d+) (INFO |ERROR) (.*))");
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a torn line at the end: " << text.substr(start);
      break;
    }
    std::smatch match;
    const std::string one = text.substr(start, end - start);
    if (std::regex_match(one, match, line)) {
      messages.push_back(match[3]);
    } else {
      ADD_FAILURE() << "not a whole line: " << one;
    }
    start = end + 1;
  }
  return messages;
}

// Runs `work` in a child process and answers its exit code (-1 when it died of a signal).
int in_child(const std::function<int()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(work());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A disk that fills up at some byte of a line: the file keeps only the lines that fit whole,
// and the next line, once there is room again, starts on its own line.
TEST_F(LogTest, AFullDiskNeverLeavesATornLine) {
  auto logger = Logger::create(dir_);
  const auto& path = *logger->path();
  const std::string second = "second line, cut by the full disk";
  for (std::size_t room : {std::size_t{1}, std::size_t{11}, std::size_t{14}, std::size_t{30}}) {
    SCOPED_TRACE(room);
    fs::remove(path);
    logger->write("INFO", "first");
    const auto before = fs::file_size(path);
    // The file size limit fails the write at exactly that byte, as a full disk does.
    EXPECT_EQ(in_child([&] {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{static_cast<rlim_t>(before + room), RLIM_INFINITY};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
                logger->write("ERROR", second);
                return 0;
              }),
              0);
    logger->write("INFO", "third");
    EXPECT_EQ(log_messages(read(path)), (std::vector<std::string>{"first", "third"}));
  }
}

// The same on a real file system that is full: a tmpfs of two pages in a mount namespace of its
// own (which needs root; elsewhere the case is skipped).
TEST_F(LogTest, AFullFileSystemNeverLeavesATornLine) {
  fs::create_directories(dir_);
  const int code = in_child([&] {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=8k") != 0) {
      return 77;
    }
    auto logger = Logger::create(dir_);
    const auto& path = *logger->path();
    std::ofstream(dir_ / "filler", std::ios::binary) << std::string(4096, 'f');
    std::vector<std::string> written;
    std::uintmax_t size = 0;
    for (int i = 0; i < 1000; ++i) {
      const std::string message = "line " + std::to_string(i) + " of a log that fills its disk";
      logger->write("INFO", message);
      std::error_code ec;
      const auto now = fs::file_size(path, ec);
      if (ec || now == size) break;
      size = now;
      written.push_back(message);
    }
    if (written.size() < 10 || written.size() == 1000) return 2;  // the disk never filled
    fs::remove(dir_ / "filler");
    logger->write("INFO", "after the room came back");
    written.emplace_back("after the room came back");
    const bool whole = log_messages(read(path)) == written;
    return whole && !::testing::Test::HasFailure() ? 0 : 3;
  });
  if (code == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(code, 0) << "2: the disk never filled; 3: the file holds a torn line";
}
#endif

}  // namespace
}  // namespace bw::log
