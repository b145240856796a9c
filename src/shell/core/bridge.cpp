#include "shell/core/bridge.h"

#include <glib.h>

#include <memory>

#include "json/json.h"
#include "shell/commands.h"

namespace bw::shell {

namespace {

struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriDeleter>;

// Parses an address keeping the path encoded, so "%2F" stays part of one segment.
UriPtr parse(std::string_view uri) {
  std::string text(uri);
  return UriPtr(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED_PATH, nullptr));
}

// What stands between "//" and the path, the query or the fragment, as written: the parser
// decodes the host, and "local%68ost" is not the app's host.
std::string_view authority_as_written(std::string_view uri) {
  const auto start = uri.find("://");
  if (start == std::string_view::npos) return {};
  uri.remove_prefix(start + 3);
  return uri.substr(0, uri.find_first_of("/?#"));
}

bool on_host(GUri* uri, std::string_view written, std::string_view scheme) {
  const char* host = g_uri_get_host(uri);
  return g_ascii_strcasecmp(g_uri_get_scheme(uri), std::string(scheme).c_str()) == 0 && host &&
         std::string_view(host) == kAppHost && g_uri_get_port(uri) == -1 &&
         g_uri_get_userinfo(uri) == nullptr && authority_as_written(written) == kAppHost;
}

}  // namespace

std::string page_url(std::string_view page) {
  return std::string(kAppOrigin) + "/" + std::string(page);
}

bool is_app_url(std::string_view uri) { return app_path(uri).has_value(); }

std::optional<std::string> app_path(std::string_view uri) {
  auto parsed = parse(uri);
  if (!parsed || !on_host(parsed.get(), uri, kAppScheme)) return std::nullopt;
  std::string path = g_uri_get_path(parsed.get());
  return path.empty() ? "/" : path;
}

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

Result<std::string> ipc_command(std::string_view uri) {
  auto parsed = parse(uri);
  if (!parsed || !on_host(parsed.get(), uri, kIpcScheme)) {
    return Err{"not a command address: " + std::string(uri)};
  }
  std::string_view path = g_uri_get_path(parsed.get());
  if (path.size() < 2 || path[0] != '/') return Err{"no command in " + std::string(uri)};
  std::string encoded(path.substr(1));
  // Decoded whole, NULs included, so that the name's rule sees what the page sent.
  GBytes* decoded = g_uri_unescape_bytes(encoded.c_str(), -1, nullptr, nullptr);
  if (!decoded) return Err{"a malformed command name: " + encoded};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(decoded, &size));
  std::string command(data ? data : "", size);
  g_bytes_unref(decoded);
  if (auto refusal = refuse_command_name(command)) return Err{refusal->error};
  return command;
}

Result<std::variant<Json, Bytes>> ipc_payload(std::string_view command, const Bytes& body) {
  using Payload = std::variant<Json, Bytes>;
  if (body.empty()) return Payload(Json::object());
  auto parsed = json::parse_json_bounded(
      std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  if (parsed && parsed->too_deep) return Err{too_deep_args(command)};
  if (parsed && parsed->value.is_object()) return Payload(std::move(parsed->value));
  return Payload(body);
}

std::string dispatch_script(const std::string& event, const Json& payload) {
  auto text = [](const Json& j) { return j.dump(-1, ' ', true, Json::error_handler_t::replace); };
  return "window.__bwHost && window.__bwHost.dispatch(" + text(Json(event)) + ", " + text(payload) +
         ");";
}

}  // namespace bw::shell
