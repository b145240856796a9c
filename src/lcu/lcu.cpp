/*
 * Finds a running League client's port and password in its lockfile and sends it authenticated
 * HTTPS requests on 127.0.0.1. Discovery gathers candidate folders, reads the first usable
 * lockfile and caches the result in an Lcu object, where a mutex guards the cache because requests
 * may run at the same time. Lcu::request checks its input, sends once, and uses the kind of
 * failure to choose between giving up, renewing the credentials and discovering afresh before a
 * single second attempt. The command functions at the end unpack a call's arguments, run that
 * request and answer the call.
 */
#include "lcu/lcu.h"

#include <cstdlib>

#include "base/files.h"
#include "json/json.h"
#include "log/log.h"
#include "net/net.h"
#include "text/text.h"

namespace bw::lcu {

namespace {

using shell::Json;

// The range 0x2000 to 0x200A stops just before the zero-width space U+200B, which therefore counts
// as text and is not trimmed.
bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// `line` (well-formed UTF-8) without white space, in the Unicode sense, at either end.
std::string_view trim_unicode(std::string_view line) {
  // Steps by whole characters, not bytes, since white space such as U+3000 takes three bytes in
  // UTF-8.
  std::size_t begin = 0;
  while (begin < line.size()) {
    const auto next = text::decode_next(line.substr(begin));
    if (!is_unicode_space(next.value)) break;
    begin += next.length;
  }
  std::size_t end = line.size();
  // Walks backwards: continuation bytes have the form 10xxxxxx, so `start` moves left until it
  // meets a lead byte. For a trailing U+3000 (E3 80 80) it passes both 80 bytes and decodes from
  // E3. Stopping at `begin` keeps `end` from crossing it when the text is all white space.
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80) --start;
    if (!is_unicode_space(text::decode_next(line.substr(start)).value)) break;
    end = start;
  }
  return line.substr(begin, end - begin);
}

// A decimal unsigned 16-bit number: an optional "+", then digits only.
std::optional<std::uint16_t> parse_port(std::string_view field) {
  // Only one sign is dropped, so "++5" fails at the digit check, and a lone "+" is caught as
  // empty.
  if (field.starts_with('+')) field.remove_prefix(1);
  if (field.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Tested after each digit, so `value` never goes above 655359 and cannot overflow however long
    // the field is. "65535" passes, "65536" fails on its last digit, and leading zeros do no harm.
    if (value > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

// A lockfile is one short line; a directory, a FIFO, a device or a huge file in its place is
// skipped like a missing one.
constexpr std::size_t kMaxLockfileBytes = 64 * 1024;

std::optional<std::string> read_utf8_file(const std::filesystem::path& path) {
  auto contents = base::read_regular_file(path, kMaxLockfileBytes);
  if (!contents || !text::is_valid_utf8(*contents)) return std::nullopt;
  return contents;
}

// Upper-case forms of the few non-ASCII letters whose full upper-casing is plain ASCII. Every
// other non-ASCII character stays non-ASCII, so it can never form an HTTP token.
std::optional<std::string_view> ascii_upper_of(char32_t c) {
  // One character may become two or three letters, so the upper-cased method can have more
  // characters than its source.
  switch (c) {
    case 0x00DF:
      return "SS";  // sharp s
    case 0x0131:
      return "I";  // dotless i
    case 0x017F:
      return "S";  // long s
    case 0xFB00:
      return "FF";  // the Latin ligatures
    case 0xFB01:
      return "FI";
    case 0xFB02:
      return "FL";
    case 0xFB03:
      return "FFI";
    case 0xFB04:
      return "FFL";
    case 0xFB05:
    case 0xFB06:
      return "ST";
    default:
      return std::nullopt;
  }
}

bool is_blank(std::string_view text) { return trim_unicode(text).empty(); }

}  // namespace

// ----- Discovery ------------------------------------------------------------------------------

std::optional<LcuCredentials> parse_lockfile(std::string_view text) {
  text = trim_unicode(text);
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const auto colon = text.find(':', start);
    // When no colon is left, the count is npos, which substr takes as "up to the end". Empty
    // fields are kept, so positions stay fixed: "a::1:b:c" still gives five fields.
    fields.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  // With "LeagueClient:1234:54321:pw:https", fields[2] gives port 54321 and fields[3] the password
  // "pw".
  if (fields.size() < 5) return std::nullopt;
  const auto port = parse_port(fields[2]);
  if (!port) return std::nullopt;
  return LcuCredentials{std::string(fields[3]), *port};
}

std::optional<LcuCredentials> read_first_lockfile(
    const std::vector<std::filesystem::path>& folders) {
  // An unreadable or malformed lockfile does not end the search; the next folder is tried, so the
  // order of `folders` sets the priority.
  for (const auto& folder : folders) {
    auto text = read_utf8_file(folder / "lockfile");
    if (!text) continue;
    if (auto credentials = parse_lockfile(*text)) return credentials;
  }
  return std::nullopt;
}

std::optional<LcuCredentials> find_lockfile_credentials(const Discovery& discovery) {
  std::vector<std::filesystem::path> folders;
  {
    // One process list serves both names, and the block lets it go before any lockfile is read.
    const auto processes = discovery.list_processes();
    // The names form the outer loop so that every "LeagueClientUx.exe" folder comes before any
    // "LeagueClient.exe" folder, whatever the order of the processes. A folder may be listed
    // twice, which only means it is read again.
    for (const char* name : {"LeagueClientUx.exe", "LeagueClient.exe"}) {
      for (const auto& process : processes) {
        // Natively, or under Wine: then the folder is the program's own, inside its prefix.
        if (auto folder = process.folder_of(name)) folders.push_back(std::move(*folder));
      }
    }
  }
  folders.insert(folders.end(), discovery.fixed_folders.begin(), discovery.fixed_folders.end());
  return read_first_lockfile(folders);
}

// ----- Request checks -------------------------------------------------------------------------

Result<std::string> parse_method(std::string_view method) {
  std::string upper;
  for (std::size_t i = 0; i < method.size();) {
    const auto next = text::decode_next(method.substr(i));
    const char32_t c = next.value;
    i += next.length;
    if (c < 0x80) {
      upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    } else if (auto ascii = ascii_upper_of(c)) {
      upper += *ascii;
    } else {
      return Err{kInvalidMethod};
    }
  }
  // The check runs on the upper-cased text because that is what is returned and sent.
  if (!net::is_http_token(upper)) return Err{kInvalidMethod};
  return upper;
}

// A method that parse_method rejects counts as not reading only.
bool only_reads(std::string_view method_text) {
  auto method = parse_method(method_text);
  return method &&
         (*method == "GET" || *method == "HEAD" || *method == "OPTIONS" || *method == "TRACE");
}

Result<void> check_path(std::string_view path) {
  // send() appends the path directly after the port number, so without a leading "/" the path's
  // first characters would join the port or host part of the URL.
  if (!path.starts_with('/')) return Err{"invalid path: it must begin with \"/\""};
  if (path.starts_with("//")) return Err{"invalid path: it must not begin with \"//\""};
  for (char c : path) {
    // As unsigned values, the bytes of non-ASCII characters are 0x80 or more and pass; as a signed
    // char they would be negative and look like control characters.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '\\') {
      return Err{"invalid path: it must not hold control characters or \"\\\""};
    }
  }
  // Looks only at what precedes the first "?" or "#", or at the whole path when there is neither:
  // "/a?x=@b" passes, "/a@b?x=1" does not.
  if (path.substr(0, path.find_first_of("?#")).find('@') != std::string_view::npos) {
    return Err{"invalid path: \"@\" is only allowed in the query"};
  }
  return {};
}

// ----- Lcu ------------------------------------------------------------------------------------

std::shared_ptr<Lcu> Lcu::create() { return create(Discovery{}); }

std::shared_ptr<Lcu> Lcu::create(Discovery discovery, std::chrono::milliseconds timeout) {
  auto client = net::HttpClient::create({timeout, true, net::kMaxReplyBytes});
  if (!client) shell::fatal("failed to build HTTP client");
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<Lcu>(new Lcu(std::move(*client), std::move(discovery)));
}

Result<LcuCredentials> Lcu::credentials() {
  // The lock is held during discovery too, so callers that arrive together wait for one search and
  // share its result. A failed search is not cached, and the next call looks again.
  std::lock_guard lock(credentials_lock_);
  if (!credentials_) credentials_ = find_lockfile_credentials(discovery_);
  // A lockfile that cannot be opened for want of descriptors says nothing of the client.
  if (!credentials_) return Err{base::descriptors_exhausted() ? kNoDescriptors : kNotRunning};
  return *credentials_;
}

void Lcu::forget_credentials() {
  std::lock_guard lock(credentials_lock_);
  credentials_.reset();
}

// Suppose two requests are refused with the same old password: the first reads the lockfile and
// caches the new one, and the second finds a cache that differs from `refused` and takes it
// without searching. When nothing new is found, the cache is left as it was.
std::optional<LcuCredentials> Lcu::renewed_credentials(const LcuCredentials& refused) {
  std::lock_guard lock(credentials_lock_);
  // Another request refused at the same time may have read the new lockfile already.
  if (credentials_ && *credentials_ != refused) return credentials_;
  auto found = find_lockfile_credentials(discovery_);
  if (!found || *found == refused) return std::nullopt;
  credentials_ = found;
  return found;
}

// Makes one attempt with exactly the credentials given, touching neither the cache nor its lock;
// retrying is left to request().
std::variant<Json, LcuSendError> Lcu::send(const std::string& method, std::string_view path,
                                           const std::optional<Json>& body,
                                           const LcuCredentials& credentials) const {
  // Checked here as well as in request(), since send() can be called directly. Nothing has gone
  // out yet, hence `request_sent` is false.
  if (auto checked = check_path(path); !checked) {
    return LcuSendError{LcuSendError::Kind::Transport, checked.error(), false};
  }
  net::Request request;
  request.method = method;
  request.url = "https://127.0.0.1:" + std::to_string(credentials.port) + net::encode_path(path);
  request.basic_auth = std::make_pair("riot", credentials.password);
  // No body and a JSON null differ: the first leaves the request without a body, the second sends
  // the text "null".
  if (body) request.body = body->dump();

  auto outcome = client_->exchange(request);
  if (auto* failure = std::get_if<net::SendError>(&outcome)) {
    // Once a reply head has arrived the client has answered, so a failure while reading the rest
    // counts as Response and request() will not take it for a lost client.
    const auto kind =
        failure->head_received() ? LcuSendError::Kind::Response : LcuSendError::Kind::Transport;
    return LcuSendError{kind, std::move(failure->text), failure->request_sent, failure->status};
  }
  const auto& reply = std::get<net::Response>(outcome);
  if (reply.status < 200 || reply.status > 299) {
    return LcuSendError{LcuSendError::Kind::Response,
                        net::status_text(reply.status) + ": " + reply.body, true, reply.status};
  }
  // An empty success reply, such as a 204, is not valid JSON, so it is turned into null before the
  // parser sees it.
  if (is_blank(reply.body)) return Json(nullptr);
  auto parsed = json::parse_text(reply.body);
  // The status stays 0 here, so request() does not mistake this for a 401 and returns the parse
  // error without a second attempt.
  if (!parsed) return LcuSendError{LcuSendError::Kind::Response, parsed.error()};
  return std::move(*parsed);
}

Result<Json> Lcu::request(std::string_view method_text, std::string_view path,
                          const std::optional<Json>& body) {
  auto method = parse_method(method_text);
  if (!method) return Err{method.error()};
  if (auto checked = check_path(path); !checked) return Err{checked.error()};

  auto first_credentials = credentials();
  if (!first_credentials) return Err{first_credentials.error()};
  auto first = send(*method, path, body, *first_credentials);
  if (auto* value = std::get_if<Json>(&first)) return std::move(*value);
  auto& failure = std::get<LcuSendError>(first);
  LcuCredentials second_credentials;
  if (failure.kind == LcuSendError::Kind::Response) {
    // Refused: the client may have restarted on the same port with a new password.
    if (failure.status != 401) return Err{std::move(failure.text)};
    auto renewed = renewed_credentials(*first_credentials);
    if (!renewed) return Err{std::move(failure.text)};
    second_credentials = std::move(*renewed);
  } else {
    // A POST that timed out after being sent ends here with its error, while a GET in the same
    // position goes on to the second attempt.
    if (failure.request_sent && !only_reads(*method)) return Err{std::move(failure.text)};
    // Not even a socket could be had: the client is where it was, and a retry would fail alike.
    if (!failure.request_sent && base::descriptors_exhausted()) return Err{kNoDescriptors};
    // No reply at all: the client may have restarted elsewhere, so discover once more.
    forget_credentials();
    auto fresh = credentials();
    if (!fresh) return Err{fresh.error()};
    second_credentials = std::move(*fresh);
  }
  // Whatever comes of this attempt is final: even another 401 or a lost connection is returned as
  // the error.
  auto second = send(*method, path, body, second_credentials);
  if (auto* value = std::get_if<Json>(&second)) return std::move(*value);
  return Err{std::move(std::get<LcuSendError>(second).text)};
}

// ----- The command ----------------------------------------------------------------------------

namespace {

// The shared pointers keep the Lcu and the logger alive for as long as the request runs.
struct LcuRequestArgs {
  std::shared_ptr<Lcu> lcu;
  std::shared_ptr<log::Logger> log;
  std::string method;
  std::string path;
  std::optional<Json> body;
};

// Stops at the first argument that fails, so a call with several bad ones reports the earliest in
// this order: lcu, log, method, path, body.
Result<LcuRequestArgs> gather_args(shell::Invocation& call, const shell::AppHandle& app) {
  auto lcu = shell::state_arg<Lcu>(app.states(), "lcu", call.command);
  if (!lcu) return Err{lcu.error()};
  auto logger = shell::state_arg<log::Logger>(app.states(), "log", call.command);
  if (!logger) return Err{logger.error()};
  auto method = shell::string_arg(call, "method");
  if (!method) return Err{method.error()};
  auto path = shell::string_arg(call, "path");
  if (!path) return Err{path.error()};
  auto body = shell::optional_json_arg(call, "body");
  if (!body) return Err{body.error()};
  return LcuRequestArgs{std::move(*lcu), std::move(*logger), std::move(*method), std::move(*path),
                        std::move(*body)};
}

// A failed request is logged unless its method text is exactly "GET".
void log_failure(const LcuRequestArgs& args, const std::string& text) {
  // Compares the method as the caller wrote it, not upper-cased, so a failed "get" is logged
  // though it is sent as "GET".
  if (args.method != "GET") {
    args.log->write("ERROR", "LCU " + args.method + " " + args.path + ": " + text);
  }
}

}  // namespace

// Bad arguments are rejected without a log entry, since the logger is itself one of the things
// being gathered. Each branch answers the call and returns, which keeps it to one answer.
void lcu_request_command(shell::Invocation call, const shell::AppHandle& app) {
  auto args = gather_args(call, app);
  if (!args) return call.responder.reject(args.error());
  auto result = args->lcu->request(args->method, args->path, args->body);
  if (result) return call.responder.resolve(*result);
  log_failure(*args, result.error());
  call.responder.reject(result.error());
}

void refuse_lcu_request(shell::Invocation& call, const shell::AppHandle& app,
                        const std::string& text) {
  // The arguments are gathered although nothing is sent: the log entry needs them, and a call with
  // bad arguments gets its argument error instead of `text`.
  auto args = gather_args(call, app);
  if (!args) return call.responder.reject(args.error());
  log_failure(*args, text);
  call.responder.reject(text);
}

}  // namespace bw::lcu
