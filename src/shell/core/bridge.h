// The rules of the bridge between the pages and the native side, free of GTK: the app origin,
// the command channel's requests and the event script.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.h"
#include "shell/commands.h"
#include "shell/context.h"

namespace bw::shell {

inline constexpr std::string_view kAppScheme = "brindleway";
inline constexpr std::string_view kAppHost = "localhost";
inline constexpr std::string_view kAppOrigin = "brindleway://localhost";
inline constexpr std::string_view kIpcScheme = "ipc";

// A page that subscribes to events is in place to receive them, whether or not its load has
// finished.
inline constexpr std::string_view kListenCommand = "plugin:event|listen";

// The address a window loads for its page ("index.html" -> brindleway://localhost/index.html).
std::string page_url(std::string_view page);

// True for an address on the app's own origin: scheme brindleway, host localhost as written (not
// percent-encoded), no port.
bool is_app_url(std::string_view uri);

// The path of an address on the app's own origin, still percent-encoded; nothing otherwise.
std::optional<std::string> app_path(std::string_view uri);

// A refusal on the command channel: the HTTP status and the error text for the page.
struct Refusal {
  int status = 403;
  std::string error;
};

// Checks a request on the command channel before anything runs: only a POST (or its CORS
// preflight) from the app's own origin may pass. `origin` is the Origin header, null if absent.
std::optional<Refusal> refuse_ipc(std::string_view method, const char* origin);

// Checks a call on the web extension's direct channel: only a page on the app's own origin may
// call (`page_uri` is the page's address at the moment of the call), and only a command whose
// name passes refuse_command_name.
std::optional<Refusal> refuse_channel(std::string_view page_uri, std::string_view command);

// A command call on the pages' channel over web messages (the Windows pages): one JSON object,
// {"id": <number>, "command": <text>, "body": <text, the arguments' JSON>}, answered by
// `channel_answer` with the same id.
struct ChannelCall {
  Json id;
  std::string command;
  Bytes body;
};
// A message refused before it ran: its id as far as it could be read (null if not at all).
struct ChannelRefusal {
  Json id;
  Refusal refusal;
};
// The largest message the channel reads: far above any command's arguments.
inline constexpr std::size_t kMaxChannelMessage = 1024 * 1024;
std::variant<ChannelCall, ChannelRefusal> read_channel_message(std::string_view json_text);
// The answer for the page: {"id": <id>, "status": <status>, "text": <the answer's JSON text>}.
std::string channel_answer(const Json& id, int status, const std::string& json_text);

// A command's name as the page sent it, on either door: refused when empty, or when it holds a
// NUL, where a name read as a C string would end ("log_path\0evil" is not log_path).
std::optional<Refusal> refuse_command_name(std::string_view command);

// The command of an ipc://localhost/<url-encoded command> address, refused by
// refuse_command_name like the direct channel's.
Result<std::string> ipc_command(std::string_view uri);

// A request body as a command payload: a JSON object (an empty body is an empty object), or the
// raw bytes for anything else. A body nested deeper than the JSON bound is refused.
Result<std::variant<Json, Bytes>> ipc_payload(std::string_view command, const Bytes& body);

// A command call from a window's page as the commands take it: its payload read by ipc_payload
// (one that cannot be read is the error, and nothing runs), the calling window's label, and the
// answer handed to `answer` as status 200 (ok) or 400, on whichever thread answers.
using PageAnswerSink = std::function<void(int status, const std::string& json_text)>;
Result<Invocation> page_invocation(std::string command, const Bytes& body, std::string window,
                                   PageAnswerSink answer);

// The script that hands an event to a page's dispatcher.
std::string dispatch_script(const std::string& event, const Json& payload);

}  // namespace bw::shell
