// The web side of the GTK backend: one web context for the six views, the app's custom scheme,
// the command channel and the events sent into the pages.
#include <libsoup/soup.h>

#include <cstring>
#include <filesystem>

#include "shell/core/assets.h"
#include "shell/core/bridge.h"
#include "shell/core/processes.h"
#include "shell/gtk/backend.h"
#include "shell/gtk/web_extension.h"

namespace bw::shell::gtk {

namespace {

struct Reply {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

void finish(WebKitURISchemeRequest* request, const Reply& reply) {
  GBytes* bytes = g_bytes_new(reply.body.data(), reply.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(reply.body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(reply.status), nullptr);
  if (!reply.content_type.empty()) {
    webkit_uri_scheme_response_set_content_type(response, reply.content_type.c_str());
  }
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (!reply.content_type.empty()) {
    soup_message_headers_append(headers, "Content-Type", reply.content_type.c_str());
  }
  for (const auto& [name, value] : reply.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// A command answer: the value as JSON text, or the error text as a JSON string.
Reply command_reply(int status, std::string json_text) {
  return {status,
          "application/json",
          std::move(json_text),
          {{"Access-Control-Allow-Origin", std::string(kAppOrigin)}}};
}

Bytes read_body(WebKitURISchemeRequest* request) {
  Bytes body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  std::uint8_t chunk[16384];
  while (true) {
    gssize n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr);
    if (n <= 0) break;
    body.insert(body.end(), chunk, chunk + n);
  }
  g_object_unref(stream);
  return body;
}

const char* header(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  return headers ? soup_message_headers_get_one(headers, name) : nullptr;
}

// The program's web extension (web_extension.cpp): beside the executable in a build folder,
// under lib/brindleway when installed. Without one the pages run as well, unpaced.
std::filesystem::path web_extensions_dir() {
  auto exe = current_executable();
  if (!exe) return {};
  std::error_code ec;
  for (const auto& dir :
       {exe->parent_path() / "web-extensions",
        exe->parent_path().parent_path() / "lib" / "brindleway" / "web-extensions"}) {
    if (std::filesystem::is_directory(dir, ec)) return dir;
  }
  return {};
}

std::filesystem::path web_data_dir(const AppContext& context) {
  auto base = xdg_data_home();
  if (!base) return {};
  return *base / context.config.identifier / "webview";
}

// How often the engine measures a process's memory to decide whether to release some.
constexpr double kMemoryPollSeconds = 300.0;

}  // namespace

// ----- context and views ------------------------------------------------------------------------

void GtkBackend::create_web_context() {
  // One persistent data manager: localStorage is kept on disk and shared by the six views.
  auto data_dir = web_data_dir(*context_);
  WebKitWebsiteDataManager* manager =
      data_dir.empty() ? webkit_website_data_manager_new_ephemeral()
                       : webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                                         "base-cache-directory",
                                                         (data_dir / "cache").c_str(), nullptr);
  // The engine measures each process's memory (it reads and parses /proc/self/smaps) every 30 s
  // by default to decide whether to release some; six small pages that hold a few tens of MB
  // need that far less often, and the reading was a tenth of a point of a core in a game.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(pressure, kMemoryPollSeconds);
  webkit_website_data_manager_set_memory_pressure_settings(pressure);
  web_context_ =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                      "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(manager);
  if (auto extensions = web_extensions_dir(); !extensions.empty()) {
    webkit_web_context_set_web_extensions_directory(web_context_, extensions.c_str());
    g_signal_connect(web_context_, "user-message-received", G_CALLBACK(on_extension_message), this);
  }
  webkit_web_context_register_uri_scheme(web_context_, std::string(kAppScheme).c_str(),
                                         on_app_scheme, this, nullptr);
  webkit_web_context_register_uri_scheme(web_context_, std::string(kIpcScheme).c_str(),
                                         on_ipc_scheme, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kAppScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kIpcScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                              std::string(kIpcScheme).c_str());
  // Composited rendering, always. Without it WebKit keeps one backing store per view and draws
  // each changed area over the old pixels of that area; where the page is transparent, the old
  // pixels stay on screen. A composited frame is whole and replaces the last one. The policy is
  // fixed when the settings are built: changing it later, on related views, crashes the shared
  // web process.
  web_settings_ =
      WEBKIT_SETTINGS(g_object_new(WEBKIT_TYPE_SETTINGS, "hardware-acceleration-policy",
                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS, nullptr));
  webkit_settings_set_enable_developer_extras(web_settings_, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(web_settings_, FALSE);
  // A hidden view's timers would otherwise be held to whole seconds of WebKit's clock, so a page
  // polling every second ran about every two; the overlays are hidden most of a game and their
  // polls keep their pace.
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_str_equal(webkit_feature_get_identifier(feature), "HiddenPageDOMTimerThrottling")) {
      webkit_settings_set_feature_enabled(web_settings_, feature, FALSE);
    }
  }
  webkit_feature_list_unref(features);
}

WebKitWebView* GtkBackend::create_view(Win& win, WebKitWebView* related) {
  // Related views share the first view's web process and its context.
  GObject* object = related
                        ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                "settings", web_settings_, nullptr))
                        : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_,
                                                "settings", web_settings_, nullptr));
  auto* view = WEBKIT_WEB_VIEW(object);
  GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(view, &clear);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &win);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &win);
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_view_message), &win);
  webkit_web_view_load_uri(view, page_url(win.config.page).c_str());
  return view;
}

GtkBackend::Win* GtkBackend::window_of_view(WebKitWebView* view) const {
  for (const auto& win : gtk_windows()) {
    if (win->view == view) return win.get();
  }
  return nullptr;
}

gboolean GtkBackend::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && is_app_url(uri)) return FALSE;  // the default: go on
  }
  webkit_policy_decision_ignore(decision);  // leaving the app origin, or a new window
  return TRUE;
}

void GtkBackend::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                           gpointer data) {
  static_cast<Win*>(data)->page_events.loading();
  webkit_web_view_reload(view);
}

// ----- the app's pages --------------------------------------------------------------------------

void GtkBackend::on_app_scheme(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<GtkBackend*>(self)->serve_page(request);
}

void GtkBackend::serve_page(WebKitURISchemeRequest* request) {
  auto path = app_path(webkit_uri_scheme_request_get_uri(request));
  if (!path) {
    finish(request, {404, "text/plain", "not found", {}});
    return;
  }
  auto asset = serve_(*context_, *path);
  if (!asset) {
    finish(request, {404, "text/plain", "not found", {}});
    return;
  }
  Reply reply{200, asset->mime_type, std::string(asset->body.begin(), asset->body.end()), {}};
  if (!asset->csp.empty()) reply.headers.emplace_back("Content-Security-Policy", asset->csp);
  reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
  finish(request, reply);
}

// ----- the command channel ----------------------------------------------------------------------

void GtkBackend::on_ipc_scheme(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<GtkBackend*>(self)->serve_command(request);
}

void GtkBackend::serve_command(WebKitURISchemeRequest* request) {
  std::string method = webkit_uri_scheme_request_get_http_method(request);
  if (auto refusal = refuse_ipc(method, header(request, "Origin"))) {
    finish(request, command_reply(refusal->status, Json(refusal->error).dump()));
    return;
  }
  if (method == "OPTIONS") {  // the CORS preflight of a JSON POST
    Reply preflight = command_reply(204, "");
    preflight.headers.emplace_back("Access-Control-Allow-Methods", "POST");
    preflight.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
    // The answer is the same for every command, so the pages may keep it (WebKit keeps it for
    // 5 s without this, which is another round trip every few polls).
    preflight.headers.emplace_back("Access-Control-Max-Age", "600");
    finish(request, preflight);
    return;
  }
  // The caller is the view that sent the request, whatever the page says of itself.
  Win* win = window_of_view(webkit_uri_scheme_request_get_web_view(request));
  auto command = ipc_command(webkit_uri_scheme_request_get_uri(request));
  if (!win || !command) {
    std::string error = !win ? "the request comes from no known window" : command.error();
    finish(request, command_reply(400, Json(error).dump()));
    return;
  }
  g_object_ref(request);
  run_page_command(*win, *command, read_body(request),
                   [request](bool on_loop, int status, const std::string& json_text) {
                     if (on_loop) finish(request, command_reply(status, json_text));
                     g_object_unref(request);
                   });
}

void GtkBackend::run_page_command(Win& win, const std::string& command, const Bytes& body,
                                  const PageAnswer& answer) {
  if (command == kListenCommand) page_ready(win);
  auto call = page_invocation(
      command, body, win.config.label, [this, answer](int status, const std::string& json_text) {
        calls_.post(
            [answer, status, json_text](bool on_loop) { answer(on_loop, status, json_text); });
      });
  if (!call) {
    answer(true, 400, answer_text(Json(call.error())));
    return;
  }
  call_command(std::move(*call));
}

// ----- the direct channel (web_extension.cpp) ---------------------------------------------------

namespace {

// `json_text` is valid UTF-8, as a GVariant string must be: every answer is written by
// `answer_text` (the Responder's, and the refusals below).
void send_answer(WebKitUserMessage* message, int status, const std::string& json_text) {
  webkit_user_message_send_reply(
      message,
      webkit_user_message_new(kCallMessage, g_variant_new("(is)", status, json_text.c_str())));
}

}  // namespace

gboolean GtkBackend::on_view_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  if (std::strcmp(webkit_user_message_get_name(message), kCallMessage) != 0) return FALSE;
  auto* win = static_cast<Win*>(data);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kCallParameters))) {
    send_answer(message, 400, Json("a command call without its page, name and body").dump());
    return TRUE;
  }
  const char* page = nullptr;
  GVariant* name_bytes = nullptr;
  GVariant* body_bytes = nullptr;
  g_variant_get(parameters, "(&s@ay@ay)", &page, &name_bytes, &body_bytes);
  auto bytes_of = [](GVariant* array) {
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(array, &size, 1));
    Bytes out(data, data + size);
    g_variant_unref(array);
    return out;
  };
  const Bytes name = bytes_of(name_bytes);
  const std::string command(name.begin(), name.end());
  Bytes body = bytes_of(body_bytes);
  if (auto refusal = refuse_channel(page, command)) {
    send_answer(message, refusal->status, answer_text(Json(refusal->error)));
    return TRUE;
  }
  g_object_ref(message);
  win->backend->run_page_command(*win, command, body,
                                 [message](bool on_loop, int status, const std::string& json_text) {
                                   if (on_loop) send_answer(message, status, json_text);
                                   g_object_unref(message);
                                 });
  return TRUE;
}

// ----- events -----------------------------------------------------------------------------------

// A script run before the new document is loaded runs in the old one and is lost: events wait
// until the page has loaded or has said that it listens.
void GtkBackend::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* win = static_cast<Win*>(data);
  if (event == WEBKIT_LOAD_STARTED) win->page_events.loading();
  if (event == WEBKIT_LOAD_FINISHED) {
    page_ready(*win);
    win->backend->trim_.request();
  }
}

void GtkBackend::page_ready(Win& win) {
  for (const auto& script : win.page_events.in_place()) win.backend->dispatch(win, script);
}

void GtkBackend::dispatch(Win& win, const std::string& script) {
  if (win.page_events.hold(script)) return;
  webkit_web_view_evaluate_javascript(win.view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

gboolean GtkBackend::on_extension_message(WebKitWebContext*, WebKitUserMessage* message,
                                          gpointer self) {
  if (std::strcmp(webkit_user_message_get_name(message), kExtensionReadyMessage) != 0) {
    return FALSE;
  }
  static_cast<GtkBackend*>(self)->extension_ready_ = true;
  return TRUE;
}

Result<void> GtkBackend::emit_impl(const std::string&, const std::string& event,
                                   const Json& payload) {
  // Every page listens for any target, so every window gets every event, hidden ones too: the
  // pages in place through one message to the web extension, the others as before.
  std::string script = dispatch_script(event, payload);
  calls_.post([this, script](bool on_loop) {
    if (!on_loop) return;
    std::vector<guint64> in_place;
    for (auto& win : gtk_windows()) {
      if (extension_ready_ && win->page_events.is_in_place()) {
        in_place.push_back(webkit_web_view_get_page_id(win->view));
      } else {
        dispatch(*win, script);
      }
    }
    if (in_place.empty()) return;
    GVariant* pages = g_variant_new_fixed_array(G_VARIANT_TYPE_UINT64, in_place.data(),
                                                in_place.size(), sizeof(guint64));
    webkit_web_context_send_message_to_all_extensions(
        web_context_,
        webkit_user_message_new(kDispatchMessage, g_variant_new("(s@at)", script.c_str(), pages)));
  });
  return {};
}

}  // namespace bw::shell::gtk
