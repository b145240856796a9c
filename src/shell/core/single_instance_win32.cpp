#include "shell/core/single_instance_win32.h"

#include "base/thread_name.h"
#include "shell/shell.h"
#include "text/text_win32.h"

// After windows.h, which they need.
#include <sddl.h>

#include <cstdio>
#include <optional>
#include <system_error>
#include <vector>

namespace bw::shell::win32 {

namespace {

constexpr std::size_t kMaxMessageBytes = 1 << 20;
constexpr std::string_view kAnswer = "ok\n";
constexpr DWORD kIoTimeoutMs = 2000;
constexpr auto kRetryPause = std::chrono::milliseconds(20);

class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
  Handle(Handle&& other) noexcept : handle_(other.release()) {}
  Handle& operator=(Handle&&) = delete;
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  bool valid() const { return handle_ && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  HANDLE release() { return std::exchange(handle_, nullptr); }

 private:
  HANDLE handle_;
};

// This process's user as an SDDL SID ("S-1-5-21-...").
Result<std::wstring> user_sid() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) {
    return Err{text::last_error_text("cannot read this process's user")};
  }
  Handle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size ? size : 1);
  if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
    return Err{text::last_error_text("cannot read this process's user")};
  }
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
    return Err{text::last_error_text("cannot read this process's user")};
  }
  std::wstring out(text);
  LocalFree(text);
  return out;
}

// The working directory, then every argument, each ended by a NUL.
std::string encode(const Launch& launch) {
  std::string out = launch.cwd;
  out += '\0';
  for (const auto& arg : launch.args) {
    out += arg;
    out += '\0';
  }
  return out;
}

std::optional<Launch> decode(std::string_view message) {
  if (message.empty() || message.back() != '\0') return std::nullopt;
  std::vector<std::string> words;
  while (!message.empty()) {
    const auto end = message.find('\0');
    words.emplace_back(message.substr(0, end));
    message.remove_prefix(end + 1);
  }
  // Text from another process: kept as valid UTF-8 for the rest of the program.
  for (auto& word : words) word = text::narrow(text::widen(word));
  Launch launch;
  launch.cwd = std::move(words.front());
  launch.args.assign(words.begin() + 1, words.end());
  return launch;
}

enum class Io { Done, MoreData, Failed, Stopped };

// One overlapped read or write that ends within the time limit or when `stop` is set; an
// operation that does neither is cancelled.
Io overlapped_io(HANDLE handle, bool write, void* data, DWORD size, DWORD& done, HANDLE stop,
                 DWORD timeout_ms) {
  Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event.valid()) return Io::Failed;
  OVERLAPPED overlapped{};
  overlapped.hEvent = event.get();
  done = 0;
  const BOOL finished = write ? WriteFile(handle, data, size, nullptr, &overlapped)
                              : ReadFile(handle, data, size, nullptr, &overlapped);
  if (!finished && GetLastError() != ERROR_IO_PENDING) {
    return GetLastError() == ERROR_MORE_DATA ? Io::MoreData : Io::Failed;
  }
  if (!finished) {
    HANDLE waits[2] = {event.get(), stop};
    const DWORD count = stop ? 2 : 1;
    const DWORD woke = WaitForMultipleObjects(count, waits, FALSE, timeout_ms);
    if (woke != WAIT_OBJECT_0) {
      CancelIo(handle);
      GetOverlappedResult(handle, &overlapped, &done, TRUE);
      return woke == WAIT_OBJECT_0 + 1 ? Io::Stopped : Io::Failed;
    }
  }
  if (!GetOverlappedResult(handle, &overlapped, &done, FALSE)) {
    return GetLastError() == ERROR_MORE_DATA ? Io::MoreData : Io::Failed;
  }
  return Io::Done;
}

// One whole message of the pipe (message mode), at most `limit` bytes; nothing when it is
// longer, broken off or late.
std::optional<std::string> read_message(HANDLE pipe, std::size_t limit, HANDLE stop) {
  std::string out;
  char buffer[4096];
  for (;;) {
    DWORD done = 0;
    const Io io = overlapped_io(pipe, false, buffer, sizeof buffer, done, stop, kIoTimeoutMs);
    if (io == Io::Failed || io == Io::Stopped) return std::nullopt;
    if (out.size() + done > limit) return std::nullopt;
    out.append(buffer, done);
    if (io == Io::Done) return out;
  }
}

bool write_message(HANDLE pipe, std::string_view message, HANDLE stop) {
  DWORD done = 0;
  std::string copy(message);
  return overlapped_io(pipe, true, copy.data(), static_cast<DWORD>(copy.size()), done, stop,
                       kIoTimeoutMs) == Io::Done &&
         done == copy.size();
}

// An instance of the pipe, open to this user alone (the SDDL grants every right to the user's SID
// and nothing to anyone else), refusing clients from other machines. The first one fails when
// any process already has a pipe of that name; each connection gets a fresh one, so nothing a
// peer left unread reaches the next.
Result<Handle> create_pipe(const std::wstring& name, bool first) {
  auto sid = user_sid();
  if (!sid) return Err{sid.error()};
  const std::wstring sddl = L"D:P(A;;GA;;;" + *sid + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    return Err{text::last_error_text("cannot protect the instance pipe")};
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  Handle pipe(CreateNamedPipeW(
      name.c_str(),
      PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
      PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 2, 4096,
      64 * 1024, 0, &attributes));
  const DWORD error = GetLastError();
  LocalFree(descriptor);
  if (!pipe.valid()) return Err{text::error_text("cannot create the instance pipe", error)};
  return Result<Handle>(std::move(pipe));
}

}  // namespace

Result<InstanceNames> instance_names(const std::string& identifier) {
  auto sid = user_sid();
  if (!sid) return Err{sid.error()};
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  const std::wstring id = text::widen(identifier);
  // "Local\" keeps the mutex in this session; pipe names are machine-wide, so the user and the
  // session are part of it.
  return InstanceNames{L"Local\\" + id + L".instance",
                       L"\\\\.\\pipe\\" + id + L"." + *sid + L"." + std::to_wstring(session)};
}

namespace {

// Sends the launch to the running instance and waits for its answer; `server`, when given, gets
// the instance's process id.
Result<void> hand_over(const std::wstring& pipe_name, const Launch& launch,
                       ULONG* server = nullptr) {
  Handle pipe(CreateFileW(pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
  if (!pipe.valid()) {
    const DWORD error = GetLastError();
    // Busy with another launch: wait a little for the pipe to be free.
    if (error == ERROR_PIPE_BUSY) WaitNamedPipeW(pipe_name.c_str(), 100);
    return Err{text::error_text("cannot reach the running instance", error)};
  }
  DWORD mode = PIPE_READMODE_MESSAGE;
  if (!SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr)) {
    return Err{text::last_error_text("cannot reach the running instance")};
  }
  // This launch is the player's doing, so it may hand the foreground on: without this, Windows
  // lets the running instance only flash its taskbar button when it brings its window forward.
  ULONG primary = 0;
  if (GetNamedPipeServerProcessId(pipe.get(), &primary) && primary != 0) {
    AllowSetForegroundWindow(primary);
  }
  if (server) *server = primary;
  if (!write_message(pipe.get(), encode(launch), nullptr)) {
    return Err{text::last_error_text("cannot send to the running instance")};
  }
  auto answer = read_message(pipe.get(), kAnswer.size(), nullptr);
  if (!answer || *answer != kAnswer) return Err{"the running instance did not answer"};
  return {};
}

}  // namespace

Result<InstanceClaim> claim_instance(const std::string& identifier, const Launch& launch,
                                     LaunchHandler on_launch,
                                     std::chrono::milliseconds wait_for_primary) {
  auto names = instance_names(identifier);
  if (!names) return Err{names.error()};
  const auto deadline = std::chrono::steady_clock::now() + wait_for_primary;
  while (true) {
    Handle mutex(CreateMutexW(nullptr, FALSE, names->mutex.c_str()));
    if (!mutex.valid()) return Err{text::last_error_text("cannot create the instance mutex")};
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      auto pipe = create_pipe(names->pipe, true);
      // Without a pipe this is still the one instance; later launches cannot hand over.
      if (!pipe) std::fprintf(stderr, "single instance: %s\n", pipe.error().c_str());
      HANDLE pipe_handle = pipe ? pipe->release() : nullptr;
      return InstanceClaim{std::unique_ptr<InstancePrimary>(
          new InstancePrimary(mutex.release(), pipe_handle, names->pipe, std::move(on_launch)))};
    }
    auto sent = hand_over(names->pipe, launch);
    if (sent) return InstanceClaim{};
    if (std::chrono::steady_clock::now() >= deadline) {
      return Err{"the running instance does not answer: " + sent.error()};
    }
    // The running instance may not serve its pipe yet, or may be ending: ask again.
    std::this_thread::sleep_for(kRetryPause);
  }
}

Result<EndOutcome> end_running_instance(const std::string& identifier,
                                        std::chrono::milliseconds wait) {
  auto names = instance_names(identifier);
  if (!names) return Err{names.error()};
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto left = [&] {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return DWORD{0};
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
  };
  bool asked = false;
  std::string unanswered;
  for (;;) {
    // No mutex: no instance (any more). Not held while asking, which would keep the name alive.
    if (!Handle(OpenMutexW(SYNCHRONIZE, FALSE, names->mutex.c_str())).valid()) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND) return asked ? EndOutcome::Ended : EndOutcome::NoneRan;
      return Err{text::error_text("cannot look for the running instance", error)};
    }
    if (!asked) {
      ULONG server = 0;
      auto sent =
          hand_over(names->pipe, Launch{{"brindleway", single_instance::kEndRequest}, ""}, &server);
      if (sent) {
        asked = true;
        // Its process, whose end is when its files are free; without it, the mutex tells.
        if (Handle process(server ? OpenProcess(SYNCHRONIZE, FALSE, server) : nullptr);
            process.valid()) {
          return WaitForSingleObject(process.get(), left()) == WAIT_OBJECT_0
                     ? EndOutcome::Ended
                     : EndOutcome::StillRuns;
        }
      } else {
        unanswered = sent.error();
      }
    }
    if (left() == 0) {
      if (asked) return EndOutcome::StillRuns;
      return Err{"the running instance does not answer: " + unanswered};
    }
    // Busy with another launch, not serving its pipe yet, or ending: look again.
    std::this_thread::sleep_for(kRetryPause);
  }
}

InstancePrimary::InstancePrimary(HANDLE mutex, HANDLE pipe, std::wstring pipe_name,
                                 LaunchHandler on_launch)
    : mutex_(mutex),
      pipe_(pipe),
      pipe_name_(std::move(pipe_name)),
      stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      on_launch_(std::move(on_launch)) {
  if (!pipe_ || !stop_) return;
  try {
    thread_ = std::thread([this] {
      base::name_this_thread("bw-instance");
      serve_loop();
    });
  } catch (const std::system_error&) {
    // As without a pipe: still the one instance, later launches cannot hand over.
    std::fprintf(stderr, "single instance: failed to spawn thread\n");
  }
}

InstancePrimary::~InstancePrimary() {
  if (stop_) SetEvent(stop_);
  if (thread_.joinable()) thread_.join();
  if (pipe_) CloseHandle(pipe_);
  if (stop_) CloseHandle(stop_);
  CloseHandle(mutex_);
}

void InstancePrimary::serve_loop() {
  Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  while (WaitForSingleObject(stop_, 0) == WAIT_TIMEOUT) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    ResetEvent(event.get());
    bool connected = ConnectNamedPipe(pipe_, &overlapped) || GetLastError() == ERROR_PIPE_CONNECTED;
    if (!connected && GetLastError() == ERROR_IO_PENDING) {
      HANDLE waits[2] = {event.get(), stop_};
      if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        CancelIo(pipe_);
        DWORD ignored = 0;
        GetOverlappedResult(pipe_, &overlapped, &ignored, TRUE);
        return;
      }
      DWORD ignored = 0;
      connected = GetOverlappedResult(pipe_, &overlapped, &ignored, FALSE);
    }
    if (!connected) {
      // A client that gave up at once: start over shortly.
      DisconnectNamedPipe(pipe_);
      if (WaitForSingleObject(stop_, static_cast<DWORD>(kRetryPause.count())) == WAIT_OBJECT_0) {
        return;
      }
      continue;
    }
    if (auto message = read_message(pipe_, kMaxMessageBytes, stop_)) {
      if (auto launch = decode(*message)) {
        if (on_launch_) on_launch_(std::move(*launch));
        if (write_message(pipe_, kAnswer, stop_)) {
          // Until the client has read the answer and closed its end: disconnecting earlier would
          // take the answer away from it.
          char byte;
          DWORD done = 0;
          overlapped_io(pipe_, false, &byte, 1, done, stop_, kIoTimeoutMs);
        }
      }
    }
    // The next launch gets a fresh instance of the pipe, made before this one goes.
    auto next = create_pipe(pipe_name_, false);
    DisconnectNamedPipe(pipe_);
    if (!next) {
      std::fprintf(stderr, "single instance: %s\n", next.error().c_str());
      continue;
    }
    CloseHandle(pipe_);
    pipe_ = next->release();
  }
}

}  // namespace bw::shell::win32

namespace bw::shell::single_instance {

Result<AppInstance> claim_app(const std::string& identifier, const Launch& launch,
                              LaunchHandler on_launch) {
  auto claimed = win32::claim_instance(identifier, launch, std::move(on_launch));
  if (!claimed) return Err{claimed.error()};
  const bool handed_over = claimed->primary == nullptr;
  return AppInstance{handed_over, std::move(claimed->primary)};
}

}  // namespace bw::shell::single_instance
