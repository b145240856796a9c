/*
 * Exercises runtime_folder and claim against real files, locks and sockets in a fresh folder for
 * each test. Several tests play both the running instance and the later launch in one process,
 * which works because flock conflicts between separate opens of the lock file. Others replace one
 * side with raw sockets or a lock held by hand, to produce a crash leftover, a silent or late
 * primary, a foreign user or a broken message. Launches arrive on the primary's accept thread, so
 * the tests read them under the mutex of Received.
 */
#include "shell/core/single_instance_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

namespace bw::shell::single_instance {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Launches received by a primary, in order.
struct Received {
  // Guards `launches`, which the accept thread fills while the test thread reads it.
  std::mutex mu;
  std::condition_variable cv;
  std::vector<Launch> launches;

  // The handler keeps a pointer to this object, so Received must outlive the primary. The tests
  // declare it first, which makes it the last of the two to be destroyed.
  LaunchHandler handler() {
    return [this](Launch launch) {
      std::lock_guard lock(mu);
      launches.push_back(std::move(launch));
      cv.notify_all();
    };
  }
};

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run in parallel out of each other's
    // folders.
    root_ = fs::temp_directory_path() /
            ("bw-single-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed earlier run with the same process id may have left its folder behind.
    fs::remove_all(root_);
    fs::create_directories(root_);
    ::chmod(root_.c_str(), 0700);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

// Binds without listening: the socket file exists, but a connect is refused until the caller calls
// listen. The caller owns the returned descriptor.
int bind_socket(const fs::path& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

TEST_F(SingleInstance, FolderIsPrivateAndCheckedBeforeUse) {
  // NOLINTBEGIN(concurrency-mt-unsafe): no other thread reads the environment meanwhile
  setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
  auto folder = runtime_folder("test.app");
  ASSERT_TRUE(folder.ok()) << folder.error();
  EXPECT_EQ(*folder, root_ / "test.app");
  struct stat st {};
  ASSERT_EQ(::lstat(folder->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Without XDG_RUNTIME_DIR: a folder of this user's own in the temporary folder.
  unsetenv("XDG_RUNTIME_DIR");
  // fs::temp_directory_path reads TMPDIR, so the fallback folder also lands in the test's own
  // folder.
  setenv("TMPDIR", root_.c_str(), 1);
  auto fallback = runtime_folder("test.app");
  unsetenv("TMPDIR");
  ASSERT_TRUE(fallback.ok()) << fallback.error();
  EXPECT_EQ(*fallback, root_ / ("test.app-" + std::to_string(::geteuid())));

  // Refused: open to others, a link to a private folder, a file.
  setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
  // NOLINTEND(concurrency-mt-unsafe)
  fs::create_directory(root_ / "open.app");
  ::chmod((root_ / "open.app").c_str(), 0755);
  // The target was created above with mode 0700 and would pass every check, so the refusal shows
  // that the link itself is inspected.
  fs::create_directory_symlink(root_ / "test.app", root_ / "link.app");
  std::ofstream(root_ / "file.app") << "x";
  struct Refused {
    const char* id;
    const char* why;
  } refused[] = {{"open.app", "is open to other users"},
                 {"link.app", "is not a folder"},
                 {"file.app", "is not a folder"}};
  for (const auto& r : refused) {
    auto result = runtime_folder(r.id);
    ASSERT_FALSE(result.ok()) << r.id;
    EXPECT_NE(result.error().find(r.why), std::string::npos) << result.error();
  }
}

TEST_F(SingleInstance, ALaterLaunchHandsOverItsArgumentsAndWorkingDirectory) {
  Received received;
  auto first = claim(root_, {{"brindleway"}, "/"}, received.handler());
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_NE(first->primary, nullptr);
  struct stat st {};
  ASSERT_EQ(::lstat((root_ / "instance.sock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The last argument holds a two-byte UTF-8 character, which has to come through the JSON
  // unchanged.
  Launch later{{"brindleway", "--hidden", "caf\xC3\xA9"}, "/home/ana"};
  auto second = claim(root_, later, [](const Launch&) { ADD_FAILURE() << "not the primary"; });
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(second->primary, nullptr);
  {
    // No waiting is needed: the primary answers only after its handler has returned, so the launch
    // is already in the list when the second claim succeeds.
    std::lock_guard lock(received.mu);
    ASSERT_EQ(received.launches.size(), 1u);
    EXPECT_EQ(received.launches[0].args, later.args);
    EXPECT_EQ(received.launches[0].cwd, later.cwd);
  }

  // Once the primary ends, the next launch is the primary.
  first->primary.reset();
  // Checked before the third claim, which would create the socket file again.
  EXPECT_FALSE(fs::exists(root_ / "instance.sock"));
  auto third = claim(root_, {{"brindleway"}, "/"}, received.handler());
  ASSERT_TRUE(third.ok()) << third.error();
  EXPECT_NE(third->primary, nullptr);
}

TEST_F(SingleInstance, AStaleSocketFromACrashIsReplaced) {
  ::close(bind_socket(root_ / "instance.sock"));  // a socket file nobody listens on
  Received received;
  // Closing a bound socket leaves its file behind, and a new bind to that path would fail. The
  // lock is free, so claim goes straight to listening and must remove the file first.
  auto primary = claim(root_, {{"brindleway"}, "/"}, received.handler(), 100ms);
  ASSERT_TRUE(primary.ok()) << primary.error();
  ASSERT_NE(primary->primary, nullptr);
  // A successful hand-over proves that the new socket is really being served, not merely that the
  // file exists.
  auto later = claim(root_, {{"again"}, "/"}, [](const Launch&) {});
  ASSERT_TRUE(later.ok()) << later.error();
  EXPECT_EQ(later->primary, nullptr);
}

// Another process holds the lock (here: the test itself).
int hold_lock(const fs::path& folder) {
  // This separate open makes claim's own flock fail, even within one process. Closing the returned
  // descriptor releases the lock.
  int fd = ::open((folder / "instance.lock").c_str(), O_RDWR | O_CREAT, 0600);
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  return fd;
}

TEST_F(SingleInstance, APrimaryThatNeverListensIsAnError) {
  // The lock is taken but no socket file exists, so every connect fails at once. With pauses of 20
  // ms, at most eight fit into the 150 ms before claim gives up.
  int lock = hold_lock(root_);
  auto result = claim(
      root_, {{"brindleway"}, "/"}, [](const Launch&) {}, 150ms);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("does not answer"), std::string::npos) << result.error();
  ::close(lock);
}

TEST_F(SingleInstance, ALaunchWaitsForAPrimaryThatStartsListeningLate) {
  int lock = hold_lock(root_);
  // Written only by the thread below and read after the join, so it needs no mutex.
  std::string message;
  std::thread late_primary([&] {
    // Far below claim's default wait of two seconds, yet long enough for several failed attempts
    // before the socket appears.
    std::this_thread::sleep_for(200ms);
    int fd = bind_socket(root_ / "instance.sock");
    ASSERT_EQ(::listen(fd, 1), 0);
    int connection = ::accept(fd, nullptr, nullptr);
    char buffer[512];
    ssize_t n;
    while ((n = ::read(connection, buffer, sizeof buffer)) > 0) message.append(buffer, n);
    // Spells the answer out instead of sharing a constant, so a change of the protocol on one side
    // shows up here. The close after it matters too, since the sender reads until the end of the
    // stream.
    ASSERT_EQ(::write(connection, "ok\n", 3), 3);
    ::close(connection);
    ::close(fd);
  });
  auto result = claim(root_, {{"brindleway", "--hidden"}, "/tmp"}, [](const Launch&) {});
  late_primary.join();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->primary, nullptr);
  auto sent = nlohmann::json::parse(message);
  // Compares parsed values, so the order of the keys in the message does not matter.
  EXPECT_EQ(sent["args"], nlohmann::json({"brindleway", "--hidden"}));
  EXPECT_EQ(sent["cwd"], "/tmp");
  ::close(lock);
}

TEST_F(SingleInstance, LaunchesOfAnotherUserAreRefused) {
  // Only root can switch to another user id in the child.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  Received received;
  auto primary = claim(root_, {{"brindleway"}, "/"}, received.handler());
  ASSERT_TRUE(primary.ok() && primary->primary);
  // Open the way to the socket so that only the peer check stands between.
  ::chmod(root_.c_str(), 0711);
  ::chmod((root_ / "instance.sock").c_str(), 0666);

  pid_t child = ::fork();
  // fork copies only the calling thread, so the child has no accept thread. It leaves through
  // _exit on every path, which skips the destructors and the test framework's own shutdown. Its
  // status tells the parent what happened: 2 for a failed setuid, 3 for a failed connect, 4 for an
  // answer received, 0 for none.
  if (child == 0) {
    if (::setuid(65534) != 0) ::_exit(2);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (root_ / "instance.sock").c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
    const char message[] = R"({"args":["evil"],"cwd":"/"})";
    // The primary may already have hung up: a write must not raise SIGPIPE.
    (void)!::send(fd, message, sizeof message - 1, MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    char answer[8];
    ::_exit(::read(fd, answer, sizeof answer) <= 0 ? 0 : 4);  // closed or reset, no answer
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The child ends only after its connection was closed, and that happens after serve has
  // returned, so the list is final by now.
  std::lock_guard lock(received.mu);
  EXPECT_TRUE(received.launches.empty());
}

TEST_F(SingleInstance, MalformedMessagesAreDropped) {
  Received received;
  auto primary = claim(root_, {{"brindleway"}, "/"}, received.handler());
  ASSERT_TRUE(primary.ok() && primary->primary);
  // Each message fails a different check: no text, no JSON, no object, `args` not an array, an
  // argument that is not a string, and a missing `cwd`.
  for (const char* message : {"", "not json", "[]", R"({"args":"x","cwd":"/"})",
                              R"({"args":[1],"cwd":"/"})", R"({"args":[]})"}) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (root_ / "instance.sock").c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    (void)!::write(fd, message, std::strlen(message));
    ::shutdown(fd, SHUT_WR);
    char answer[8];
    // Exactly 0 is expected here: the primary reads the whole message before dropping it, so the
    // close is an orderly end of stream. In the test above it may close with data unread, which
    // can also show as a reset.
    EXPECT_EQ(::read(fd, answer, sizeof answer), 0) << message;
    ::close(fd);
  }
  // The primary still serves a good launch afterwards.
  auto later = claim(root_, {{"fine"}, "/"}, [](const Launch&) {});
  ASSERT_TRUE(later.ok()) << later.error();
  std::lock_guard lock(received.mu);
  // One launch in total: none of the six broken messages reached the handler.
  ASSERT_EQ(received.launches.size(), 1u);
  EXPECT_EQ(received.launches[0].args, std::vector<std::string>{"fine"});
}

}  // namespace
}  // namespace bw::shell::single_instance
