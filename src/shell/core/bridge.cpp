/*
 * Decides which addresses and requests may reach the native commands, and turns accepted ones into
 * an Invocation. A request arrives either as an ipc address, checked by refuse_ipc and named by
 * ipc_command, or as a web message, unpacked by read_channel_message and answered through
 * channel_answer. The functions keep no state and the refusals are plain return values, so the
 * caller must act on them before it builds a call. page_invocation checks no origin itself.
 */
#include "shell/core/bridge.h"

#include "json/json.h"
#include "shell/commands.h"
#include "shell/core/uri.h"

namespace bw::shell {

namespace {

// What stands between "//" and the path, the query or the fragment, as written: the parser
// decodes the host, and "local%68ost" is not the app's host.
std::string_view authority_as_written(std::string_view uri) {
  const auto start = uri.find("://");
  if (start == std::string_view::npos) return {};
  uri.remove_prefix(start + 3);
  return uri.substr(0, uri.find_first_of("/?#"));
}

// The scheme matches in any ASCII case, but the host must be written exactly. The comparison with
// the written text also catches what parsing can hide: "localhost:" with an empty port is not
// "localhost".
bool on_host(const UriParts& uri, std::string_view written, std::string_view scheme) {
  auto lower = [](std::string text) {
    for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
  };
  return lower(uri.scheme) == scheme && uri.host == kAppHost && uri.port == -1 && !uri.userinfo &&
         authority_as_written(written) == kAppHost;
}

}  // namespace

std::string page_url(std::string_view page) {
  return std::string(kAppOrigin) + "/" + std::string(page);
}

bool is_app_url(std::string_view uri) { return app_path(uri).has_value(); }

std::optional<std::string> app_path(std::string_view uri) {
  auto parsed = parse_uri(uri);
  if (!parsed || !on_host(*parsed, uri, kAppScheme)) return std::nullopt;
  return parsed->path.empty() ? "/" : parsed->path;
}

// The origin is compared byte for byte and before the method, so a foreign page gets 403 whatever
// it sends, and 405 goes only to the app's own pages.
std::optional<Refusal> refuse_ipc(std::string_view method, const char* origin) {
  if (!origin) return Refusal{403, "the command channel needs an Origin"};
  if (std::string_view(origin) != kAppOrigin) {
    return Refusal{403, "the origin " + std::string(origin) + " may not call commands"};
  }
  if (method != "POST" && method != "OPTIONS") {
    return Refusal{405, "the command channel takes POST, not " + std::string(method)};
  }
  return std::nullopt;
}

std::optional<Refusal> refuse_channel(std::string_view page_uri, std::string_view command) {
  if (!is_app_url(page_uri)) {
    return Refusal{403, "the page at " + std::string(page_uri) + " may not call commands"};
  }
  return refuse_command_name(command);
}

std::optional<Refusal> refuse_command_name(std::string_view command) {
  if (command.empty()) return Refusal{400, "no command named"};
  if (command.find('\0') != std::string_view::npos) {
    return Refusal{400, "a command name may not hold a NUL character"};
  }
  return std::nullopt;
}

namespace {

// The id of a message that is not read whole: the channel's script writes it first.
Json leading_id(std::string_view text) {
  constexpr std::string_view kStart = "{\"id\":";
  if (text.substr(0, kStart.size()) != kStart) return nullptr;
  std::size_t end = kStart.size();
  // At most 15 digits are read, which keeps stoll in range. A 16th digit then stands where a comma
  // or brace must be, so a longer id gives null rather than a cut-off number.
  while (end < text.size() && end < kStart.size() + 15 && text[end] >= '0' && text[end] <= '9') {
    ++end;
  }
  if (end == kStart.size() || end >= text.size() || (text[end] != ',' && text[end] != '}')) {
    return nullptr;
  }
  return std::stoll(std::string(text.substr(kStart.size(), end - kStart.size())));
}

}  // namespace

std::variant<ChannelCall, ChannelRefusal> read_channel_message(std::string_view json_text) {
  // The size is checked before parsing, so an oversized message costs no more than a look at its
  // first bytes.
  if (json_text.size() > kMaxChannelMessage) {
    return ChannelRefusal{
        leading_id(json_text),
        {413, "a command call of " + std::to_string(json_text.size()) +
                  " bytes is over the channel's limit of " + std::to_string(kMaxChannelMessage)}};
  }
  auto parsed = json::parse_json_bounded(json_text);
  if (!parsed || parsed->too_deep || !parsed->value.is_object()) {
    return ChannelRefusal{leading_id(json_text), {400, "a command call that is not a JSON object"}};
  }
  const Json& message = parsed->value;
  auto id = message.find("id");
  if (id == message.end() || !id->is_number_integer()) {
    // Without an integer id no answer can be matched to the call, so the refusal carries null. An
    // id of "7" or 1.5 ends here too.
    return ChannelRefusal{nullptr, {400, "a command call without its id"}};
  }
  auto command = message.find("command");
  auto body = message.find("body");
  if (command == message.end() || !command->is_string() || body == message.end() ||
      !body->is_string()) {
    return ChannelRefusal{*id, {400, "a command call without its name and body"}};
  }
  const auto& text = body->get_ref<const std::string&>();
  // The body is a JSON string that holds JSON text itself. It is copied undecoded, as the bytes
  // that ipc_payload takes.
  return ChannelCall{*id, command->get<std::string>(), Bytes(text.begin(), text.end())};
}

std::string channel_answer(const Json& id, int status, const std::string& json_text) {
  // The answer's text goes in as a string value, not as nested JSON, so the page has to parse it
  // separately.
  return answer_text(Json{{"id", id}, {"status", status}, {"text", json_text}});
}

Result<std::string> ipc_command(std::string_view uri) {
  auto parsed = parse_uri(uri);
  if (!parsed || !on_host(*parsed, uri, kIpcScheme)) {
    return Err{"not a command address: " + std::string(uri)};
  }
  std::string_view path = parsed->path;
  // The path needs a slash and at least one character after it: "/" is refused, "/log_path" goes
  // on as "log_path".
  if (path.size() < 2 || path[0] != '/') return Err{"no command in " + std::string(uri)};
  // Decoded whole, NULs included, so that the name's rule sees what the page sent.
  auto command = unescape_uri(path.substr(1));
  if (!command) return Err{"a malformed command name: " + std::string(path.substr(1))};
  if (auto refusal = refuse_command_name(*command)) return Err{refusal->error};
  return *command;
}

Result<std::variant<Json, Bytes>> ipc_payload(std::string_view command, const Bytes& body) {
  using Payload = std::variant<Json, Bytes>;
  if (body.empty()) return Payload(Json::object());
  auto parsed = json::parse_json_bounded(
      std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  // Excess depth is an error of its own, so such a body does not slip through as raw bytes. An
  // array like [1,2] or text that is not JSON does become raw bytes.
  if (parsed && parsed->too_deep) return Err{too_deep_args(command)};
  if (parsed && parsed->value.is_object()) return Payload(std::move(parsed->value));
  return Payload(body);
}

Result<Invocation> page_invocation(std::string command, const Bytes& body, std::string window,
                                   PageAnswerSink answer) {
  // The payload is read before `command` is moved away. On an error `answer` is never called, so
  // the caller has to answer the page itself.
  auto payload = ipc_payload(command, body);
  if (!payload) return Err{payload.error()};
  Invocation call;
  call.command = std::move(command);
  call.payload = std::move(*payload);
  call.window = std::move(window);
  // Set without a check: the caller must already have established that the page is on the app's
  // origin.
  call.local_origin = true;
  call.responder = Responder([answer = std::move(answer)](bool ok, const std::string& json_text) {
    answer(ok ? 200 : 400, json_text);
  });
  return call;
}

std::string dispatch_script(const std::string& event, const Json& payload) {
  // Dumped as pure ASCII, so characters such as U+2028 arrive as escapes inside the script, and
  // invalid UTF-8 is replaced instead of throwing.
  auto text = [](const Json& j) { return j.dump(-1, ' ', true, Json::error_handler_t::replace); };
  // The guard makes the script do nothing on a page that has no dispatcher yet.
  return "window.__bwHost && window.__bwHost.dispatch(" + text(Json(event)) + ", " + text(payload) +
         ");";
}

}  // namespace bw::shell
