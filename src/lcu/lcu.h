// League client: discovery of the lockfile, its credentials, and authenticated requests.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/net.h"
#include "shell/core/processes.h"
#include "shell/shell.h"

namespace bw::lcu {

inline constexpr const char* kNotRunning = "League client not running";
inline constexpr const char* kInvalidMethod = "invalid HTTP method";
// How every failure of a request that was not sent at all for want of room in the program begins
// (no thread, no file descriptor, too many waiting): the client cannot have acted on it.
inline constexpr const char* kNotSent = "League client request not sent: ";
inline constexpr const char* kNoDescriptors =
    "League client request not sent: the program has no file descriptors left";
// The total time of one request, from its start until the whole reply has been read.
inline constexpr std::chrono::milliseconds kRequestTimeout{5000};

struct LcuCredentials {
  std::string password;
  std::uint16_t port = 0;
  bool operator==(const LcuCredentials&) const = default;
};

// Why one request failed: no reply at all (the only kind that may be retried), or a reply that is
// an error (a status outside 2xx, an unreadable body, a 2xx body that is not JSON).
struct LcuSendError {
  enum class Kind { Transport, Response };
  Kind kind = Kind::Transport;
  std::string text;
  // Whether the request may have reached the client: false only when none of it was sent.
  bool request_sent = true;
  // The reply's status, when a reply head arrived.
  long status = 0;
};

// The League client's fixed install folders. On Windows "C:\Riot Games\League of Legends", then
// the same on drives D, E and F (install_folders_win32.cpp); on Linux the default Wine prefix's
// ~/.wine/drive_c/Riot Games/League of Legends, nothing when HOME is unset
// (install_folders_posix.cpp).
std::vector<std::filesystem::path> default_install_folders();

// Where discovery looks: the running processes first, then the fixed install folders.
struct Discovery {
  shell::ProcessLister list_processes = shell::list_processes;
  std::vector<std::filesystem::path> fixed_folders = default_install_folders();
};

// "name:pid:port:password:protocol" (extra fields ignored); nothing when malformed.
std::optional<LcuCredentials> parse_lockfile(std::string_view text);
// The credentials of the first folder whose `lockfile` reads as UTF-8 and parses.
std::optional<LcuCredentials> read_first_lockfile(
    const std::vector<std::filesystem::path>& folders);
// The folders of running "LeagueClientUx.exe", then "LeagueClient.exe" (natively or under Wine),
// then the fixed folders.
std::optional<LcuCredentials> find_lockfile_credentials(const Discovery& discovery = {});

// The method upper-cased (full Unicode upper-casing) if it is then an HTTP token, else
// "invalid HTTP method".
Result<std::string> parse_method(std::string_view text);
// True for a method, in any letter case, that only reads (the safe methods of HTTP: GET, HEAD,
// OPTIONS, TRACE), which may be sent again whatever became of the first attempt.
bool only_reads(std::string_view method_text);
// A request path must keep the request on https://127.0.0.1:{port}: it begins with one "/" and
// holds no control character or backslash, and no "@" before the query. Blanks are sent
// percent-encoded.
Result<void> check_path(std::string_view path);

class Lcu {
 public:
  // A new connection: an HTTPS client with a 5 s total time-out that accepts the client's
  // self-signed certificate. Stops the program with "failed to build HTTP client" if it cannot.
  static std::shared_ptr<Lcu> create();
  static std::shared_ptr<Lcu> create(Discovery discovery,
                                     std::chrono::milliseconds timeout = kRequestTimeout);

  const net::HttpClient& client() const { return *client_; }

  // The cached credentials, or a fresh discovery (under the lock) when none are cached.
  Result<LcuCredentials> credentials();
  // Empties the cache, so that the next credentials() discovers again.
  void forget_credentials();
  // After the client refused `refused` (401): the credentials to send with once more, when the
  // cache or a fresh discovery now holds others (the client restarted with a new password); the
  // cache then keeps them. Nothing when the lockfile still says the same or is gone.
  std::optional<LcuCredentials> renewed_credentials(const LcuCredentials& refused);

  // One request to https://127.0.0.1:{port}{path} with Basic authentication as "riot".
  std::variant<shell::Json, LcuSendError> send(const std::string& method, std::string_view path,
                                               const std::optional<shell::Json>& body,
                                               const LcuCredentials& credentials) const;

  // A whole League client request as the pages make it: the method checked and upper-cased, the
  // path checked, then one attempt and at most one more:
  // - when it got no reply, with freshly discovered credentials. A request that may change the
  //   client (any method but GET, HEAD, OPTIONS and TRACE) is sent again only when none of it
  //   went out the first time: one whose answer was lost may have been carried out, and must not
  //   be carried out twice;
  // - when the client refused it (401) and the lockfile now holds other credentials (the client
  //   restarted on the same port with a new password), with those. A refused request was not
  //   carried out, so a write is sent again too.
  Result<shell::Json> request(std::string_view method, std::string_view path,
                              const std::optional<shell::Json>& body);

 private:
  Lcu(std::shared_ptr<net::HttpClient> client, Discovery discovery)
      : client_(std::move(client)), discovery_(std::move(discovery)) {}
  std::shared_ptr<net::HttpClient> client_;
  Discovery discovery_;
  std::mutex credentials_lock_;
  std::optional<LcuCredentials> credentials_;
};

// The `lcu_request` command, run as a task: gathers its arguments (`lcu`, `log`, `method`, `path`,
// `body`), sends the request and answers the call exactly once. A failed request whose method is
// not exactly "GET" is logged at ERROR.
void lcu_request_command(shell::Invocation call, const shell::AppHandle& app);
// Answers an `lcu_request` call that is not sent with `text`, logged as a failed request is.
void refuse_lcu_request(shell::Invocation& call, const shell::AppHandle& app,
                        const std::string& text);

}  // namespace bw::lcu
