// Single instance: flock on a lock file, and an AF_UNIX socket for the hand-over.
#include "shell/core/single_instance_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "base/thread_name.h"
#include "shell/shell.h"

namespace bw::shell::single_instance {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLockFile = "instance.lock";
constexpr const char* kSocketFile = "instance.sock";
// 1 << 20 is 1,048,576 bytes. Only the receiving side applies it: serve drops a longer message
// unanswered, and the sender's hand_over then fails.
constexpr std::size_t kMaxMessageBytes = 1 << 20;
constexpr std::string_view kAnswer = "ok\n";
constexpr auto kIoTimeout = std::chrono::seconds(2);
constexpr auto kRetryPause = std::chrono::milliseconds(20);

// Reads errno, so it must run before any other call that could change it. In the functions below,
// the error text is built before UniqueFd's destructor calls close.
std::string errno_text(const std::string& what) {
  return what + ": " + std::generic_category().message(errno);
}

// Closes a descriptor when it goes out of scope.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  // The source is left at -1, so only one object closes the descriptor.
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&&) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Gives up ownership without closing; claim uses it to pass the lock and the listener to
  // Primary.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

Result<void> check_private(const fs::path& dir) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link to a perfectly private folder still fails the
  // S_ISDIR test below.
  if (::lstat(dir.c_str(), &st) != 0) return Err{errno_text("cannot inspect " + dir.string())};
  if (!S_ISDIR(st.st_mode)) return Err{dir.string() + " is not a folder"};
  if (st.st_uid != ::geteuid()) return Err{dir.string() + " belongs to another user"};
  // 077 covers all group and other bits: 0755 & 077 is 055 and is refused, 0700 & 077 is 0 and
  // passes.
  if ((st.st_mode & 077) != 0) return Err{dir.string() + " is open to other users"};
  return {};
}

Result<sockaddr_un> socket_address(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const auto& text = path.native();
  // The test is >= because the terminating NUL needs a byte too: with Linux's 108-byte sun_path,
  // the longest accepted path has 107 characters.
  if (text.size() >= sizeof(address.sun_path)) return Err{"socket path too long: " + text};
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

void set_io_timeouts(int fd) {
  // Only whole seconds are carried over. A kIoTimeout under one second would become 0, which the
  // socket options take as no limit at all.
  timeval limit{std::chrono::duration_cast<std::chrono::seconds>(kIoTimeout).count(), 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// Compares the user id the kernel recorded for the other end, not anything the peer sent. A failed
// query counts as another user.
bool peer_is_same_user(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::geteuid();
}

bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // A stream socket may take only part of the data, hence the loop. MSG_NOSIGNAL turns a
    // vanished peer into an EPIPE error instead of a SIGPIPE that would end the process.
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads until the peer closes its side; nothing on a time-out, an error or more than `limit`.
std::optional<std::string> receive_all(int fd, std::size_t limit) {
  std::string out;
  char buffer[4096];
  while (true) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    // End of stream is the only end-of-message mark, so a sender must shut down its writing side
    // or close, or this waits until the time-out.
    if (n == 0) return out;
    // Checked before appending, so `out` never grows past `limit`; a message of exactly `limit`
    // bytes is accepted.
    if (out.size() + static_cast<std::size_t>(n) > limit) return std::nullopt;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

// Arguments and folder names on Linux may hold any bytes. The replace handler puts U+FFFD in place
// of invalid UTF-8, where the default handler would make dump throw.
std::string encode(const Launch& launch) {
  return Json{{"args", launch.args}, {"cwd", launch.cwd}}.dump(-1, ' ', false,
                                                               Json::error_handler_t::replace);
}

std::optional<Launch> decode(const std::string& text) {
  // With exceptions off, bad JSON yields a discarded value, which the is_object test rejects along
  // with arrays and plain values.
  auto message = Json::parse(text, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  auto args = message.find("args");
  auto cwd = message.find("cwd");
  if (args == message.end() || !args->is_array() || cwd == message.end() || !cwd->is_string()) {
    return std::nullopt;
  }
  Launch launch;
  launch.cwd = cwd->get<std::string>();
  for (const auto& arg : *args) {
    if (!arg.is_string()) return std::nullopt;
    launch.args.push_back(arg.get<std::string>());
  }
  return launch;
}

// Runs on the accept thread. Every refusal just returns, and the sender sees the connection close
// without an answer. The answer follows on_launch, so a handler slower than the sender's
// two-second receive limit makes that hand-over count as failed.
void serve(int fd, const LaunchHandler& on_launch) {
  if (!peer_is_same_user(fd)) return;
  set_io_timeouts(fd);
  auto text = receive_all(fd, kMaxMessageBytes);
  if (!text) return;
  auto launch = decode(*text);
  if (!launch) return;
  on_launch(std::move(*launch));
  send_all(fd, kAnswer);
}

// Call it only while holding the lock: the unlink would otherwise take the socket of a live
// instance. The mode is set between bind and listen, because connections are refused until listen
// and so none can arrive under the wider default mode.
Result<UniqueFd> listen_on(const fs::path& path) {
  auto address = socket_address(path);
  if (!address) return Err{address.error()};
  // The lock is ours, so a socket file found here was left by an instance that crashed.
  ::unlink(path.c_str());
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return Err{errno_text("cannot create a socket")};
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd.get(), 8) != 0) {
    return Err{errno_text("cannot listen on " + path.string())};
  }
  return fd;
}

// Sends the launch to the running instance and waits for its answer.
Result<void> hand_over(const fs::path& path, const Launch& launch) {
  auto address = socket_address(path);
  if (!address) return Err{address.error()};
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return Err{errno_text("cannot create a socket")};
  // Set before connect because on Linux the send time-out also bounds a connect that waits on a
  // full backlog.
  set_io_timeouts(fd.get());
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    return Err{errno_text("cannot reach the running instance")};
  }
  // Checked before the arguments are sent, so they do not reach another user's process.
  if (!peer_is_same_user(fd.get())) return Err{"the socket belongs to another user"};
  // Closing only the writing side gives serve its end of message and keeps the reading side open
  // for the answer.
  if (!send_all(fd.get(), encode(launch)) || ::shutdown(fd.get(), SHUT_WR) != 0) {
    return Err{errno_text("cannot send to the running instance")};
  }
  // Returns once the instance closes the connection, which accept_loop does after each serve.
  auto answer = receive_all(fd.get(), kAnswer.size());
  if (!answer || *answer != kAnswer) return Err{"the running instance did not answer"};
  return {};
}

}  // namespace

Result<fs::path> runtime_folder(const std::string& identifier) {
  fs::path dir;
  // An empty or relative value is treated like an unset one and leads to the temporary folder.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    dir = fs::path(runtime) / identifier;
  } else {
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    dir = temp / (identifier + "-" + std::to_string(::geteuid()));
  }
  // An existing folder is no error here, since every start after the first finds one;
  // check_private then decides whether it may be used. Parent folders are not created.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return Err{errno_text("cannot create " + dir.string())};
  }
  if (auto checked = check_private(dir); !checked) return Err{checked.error()};
  return dir;
}

Result<Claim> claim(const fs::path& folder, const Launch& launch, LaunchHandler on_launch,
                    std::chrono::milliseconds wait_for_primary) {
  const auto lock_path = folder / kLockFile;
  // The lock belongs to this open file, so O_CLOEXEC keeps a started program from inheriting it
  // and holding it on. The file itself stays in place for good: if it were deleted, two processes
  // could each lock a different file of the same name.
  UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.get() < 0) return Err{errno_text("cannot open " + lock_path.string())};
  const auto socket_path = folder / kSocketFile;
  const auto deadline = std::chrono::steady_clock::now() + wait_for_primary;
  while (true) {
    // Tried anew in every round, so a launch that finds the old instance ending takes over as the
    // primary instead of failing.
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
      auto listener = listen_on(socket_path);
      // Without a socket this is still the one instance; later launches cannot hand over.
      if (!listener) std::fprintf(stderr, "single instance: %s\n", listener.error().c_str());
      int listen_fd = listener ? listener->release() : -1;
      return Claim{std::unique_ptr<Primary>(
          new Primary(lock.release(), listen_fd, socket_path, std::move(on_launch)))};
    }
    auto sent = hand_over(socket_path, launch);
    if (sent) return Claim{};
    // Tested after an attempt, so even a wait of zero tries the hand-over once.
    if (std::chrono::steady_clock::now() >= deadline) {
      return Err{"the running instance does not answer: " + sent.error()};
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

Primary::Primary(int lock_fd, int listen_fd, fs::path socket_path, LaunchHandler on_launch)
    : lock_fd_(lock_fd),
      listen_fd_(listen_fd),
      socket_path_(std::move(socket_path)),
      on_launch_(std::move(on_launch)) {
  // Without a listener there is no thread, and the object merely holds the lock.
  if (listen_fd_ < 0) return;
  try {
    accept_thread_ = std::thread([this] {
      base::name_this_thread("bw-instance");
      accept_loop();
    });
  } catch (const std::system_error&) {
    fatal("failed to spawn thread");
  }
}

// The order matters. stopping_ is set first so the woken loop ends, and the thread is joined
// before its descriptor is closed. The socket file goes before the lock, or the next primary's new
// socket could be the one removed. Do not destroy the object from on_launch: the accept thread
// cannot join itself.
Primary::~Primary() {
  stopping_ = true;
  if (listen_fd_ >= 0) {
    ::shutdown(listen_fd_, SHUT_RDWR);  // wakes the blocked accept
    if (accept_thread_.joinable()) accept_thread_.join();
    ::close(listen_fd_);
    ::unlink(socket_path_.c_str());
  }
  ::close(lock_fd_);
}

void Primary::accept_loop() {
  while (!stopping_) {
    // Connections are served one at a time, so on_launch never overlaps itself. Each is closed at
    // the end of its round, which completes the sender's wait for the answer.
    UniqueFd connection(::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.get() < 0) {
      if (stopping_) return;
      // Interrupted, a peer that gave up, or no descriptor left: try again shortly.
      std::this_thread::sleep_for(kRetryPause);
      continue;
    }
    serve(connection.get(), on_launch_);
  }
}

}  // namespace bw::shell::single_instance

namespace bw::shell::single_instance {

Result<AppInstance> claim_app(const std::string& identifier, const Launch& launch,
                              LaunchHandler on_launch) {
  auto folder = runtime_folder(identifier);
  // An unusable folder does not stop the program: it starts without the guard, and on_launch is
  // never called. A failed claim below is returned as an error instead.
  if (!folder) {
    std::fprintf(stderr, "single instance is off: %s\n", folder.error().c_str());
    return AppInstance{};
  }
  auto claimed = claim(*folder, launch, std::move(on_launch));
  if (!claimed) return Err{claimed.error()};
  const bool handed_over = claimed->primary == nullptr;
  return AppInstance{handed_over, std::move(claimed->primary)};
}

}  // namespace bw::shell::single_instance
