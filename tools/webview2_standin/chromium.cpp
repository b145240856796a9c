// A second stand-in WebView2 runtime for the tests under wine, whose pages are real: a
// WebView2Loader.dll with the loader's two documented entry points, over the SDK's own interfaces,
// that forwards every call of the program as one JSON line over a loopback socket to a test-side
// driver (chromium_driver.mjs), which runs each controller's page in a headless Chromium through
// Playwright. What the driver sees comes back the same way and reaches the program as the
// runtime's events do: on the thread that made the environment, through its message queue.
//
//   the program                         the driver (one Chromium page per controller)
//   Navigate, Reload                    the page's navigation
//   AddScriptToExecuteOnDocumentCreated an init script of the page
//   ExecuteScript                       a script run in the page
//   PostWebMessageAsJson                a "message" event on chrome.webview in the page
//   put_Bounds                          the page's viewport
//   NavigationStarting (Frame...)       every navigation request of the page or of a frame
//   WebResourceRequested                every request for a registered scheme, answered with
//                                       what the program's handler set
//   NavigationCompleted                 the end of a navigation
//   WebMessageReceived                  chrome.webview.postMessage, with the page's address
//   NewWindowRequested, ProcessFailed   a popup, a crashed page
//
// Set in the environment: BW_CHROMIUM_DRIVER=<port> (the driver's loopback port). Without it, or
// when the driver cannot be reached, no environment comes and the program says so.
// Winsock's header before windows.h, and wincrypt.h after it.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <thread>

#include "objects.h"

namespace standin {

namespace {

SOCKET g_socket = INVALID_SOCKET;
std::mutex g_send_lock;
Json g_schemes = Json::array();

std::string base64(const std::string& bytes) {
  if (bytes.empty()) return {};
  DWORD size = 0;
  const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
  const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  if (!CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), flags, nullptr, &size)) {
    return {};
  }
  std::string out(size, '\0');
  if (!CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), flags, out.data(), &size)) {
    return {};
  }
  out.resize(size);
  return out;
}

// One line to the driver; false once the driver is gone.
bool send_line(const Json& line) {
  const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  std::lock_guard<std::mutex> hold(g_send_lock);
  if (g_socket == INVALID_SOCKET) return false;
  size_t at = 0;
  while (at < text.size()) {
    const int sent = send(g_socket, text.data() + at, static_cast<int>(text.size() - at), 0);
    if (sent <= 0) return false;
    at += static_cast<size_t>(sent);
  }
  return true;
}

void dispatch(const Json& event);

// The driver's lines, each handed to the runtime thread.
void read_lines(SOCKET socket) {
  std::string pending;
  char chunk[65536];
  for (;;) {
    const int got = recv(socket, chunk, sizeof chunk, 0);
    if (got <= 0) break;
    pending.append(chunk, static_cast<size_t>(got));
    size_t end = 0;
    while ((end = pending.find('\n')) != std::string::npos) {
      Json event = Json::parse(pending.substr(0, end), nullptr, false);
      pending.erase(0, end + 1);
      if (!event.is_discarded()) later([event = std::move(event)] { dispatch(event); });
    }
  }
}

HRESULT connect_driver() {
  if (g_socket != INVALID_SOCKET) return S_OK;
  wchar_t port_text[16] = {};
  if (!GetEnvironmentVariableW(L"BW_CHROMIUM_DRIVER", port_text, 16)) {
    return HRESULT_FROM_WIN32(ERROR_ENVVAR_NOT_FOUND);
  }
  WSADATA wsa{};
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return E_FAIL;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return HRESULT_FROM_WIN32(WSAGetLastError());
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(_wtoi(port_text)));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const int error = WSAGetLastError();
    closesocket(s);
    return HRESULT_FROM_WIN32(error);
  }
  const BOOL no_delay = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&no_delay),
             sizeof no_delay);
  g_socket = s;
  std::thread(read_lines, s).detach();
  return S_OK;
}

class WebView;
std::map<INT64, WebView*> g_views;  // by id; not owned
INT64 g_last_view = 0;
INT64 g_last_call = 0;
std::map<INT64, Com<ICoreWebView2ExecuteScriptCompletedHandler>> g_executing;

class WebView final : public WebViewBase {
 public:
  explicit WebView(HWND parent) : id_(++g_last_view), parent_(parent) { g_views[id_] = this; }
  ~WebView() override { g_views.erase(id_); }

  BOOL visible = TRUE;
  RECT bounds{};
  COREWEBVIEW2_COLOR background{255, 255, 255, 255};

  INT64 id() const { return id_; }
  HWND parent() const { return parent_; }
  // What the controller changed, for the page.
  HRESULT visibility_changed() {
    return forward({{"op", "visible"}, {"visible", visible != FALSE}});
  }
  HRESULT bounds_changed() {
    return forward({{"op", "bounds"},
                    {"width", bounds.right - bounds.left},
                    {"height", bounds.bottom - bounds.top}});
  }
  HRESULT background_changed() {
    return forward({{"op", "background"},
                    {"colour", {background.R, background.G, background.B, background.A}}});
  }

  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
    *uri = copy_out(source_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    return forward({{"op", "navigate"}, {"uri", narrow(uri)}});
  }
  HRESULT STDMETHODCALLTYPE Reload() override { return forward({{"op", "reload"}}); }
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* done) override {
    const INT64 call = ++g_last_call;
    if (done) g_executing[call] = Com<ICoreWebView2ExecuteScriptCompletedHandler>::share(done);
    return forward({{"op", "execute"}, {"call", call}, {"script", narrow(script)}});
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override {
    const HRESULT sent = forward({{"op", "script"}, {"script", narrow(script)}});
    if (SUCCEEDED(sent) && done) {
      // The driver takes the lines in order: the script is in place before a later navigation.
      auto handler =
          Com<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(done);
      const std::wstring id = std::to_wstring(++scripts_);
      later([handler, id] { handler->Invoke(S_OK, id.c_str()); });
    }
    return sent;
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
    return forward({{"op", "post"}, {"json", narrow(json)}});
  }
  HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
    filters_.push_back(narrow(uri));
    return S_OK;
  }

  // One line for the driver about this view.
  HRESULT forward(Json line) {
    if (closed_) return E_UNEXPECTED;
    line["view"] = id_;
    return send_line(line) ? S_OK : HRESULT_FROM_WIN32(ERROR_CONNECTION_ABORTED);
  }

  // ----- what the driver saw -----

  void event(const Json& event) {
    if (closed_) return;
    const std::string kind = event.value("event", "");
    const std::string uri = event.value("uri", "");
    if (kind == "starting") {
      auto args = make<NavigationStartingArgs>(uri);
      (event.value("frame", false) ? frames_ : navigation_)
          .raise(static_cast<ICoreWebView2*>(this), args.get());
      send_line({{"op", "started"}, {"call", event["call"]}, {"cancel", args->cancelled()}});
    } else if (kind == "request") {
      send_line(answer(event["call"], uri, event.value("method", "GET")));
    } else if (kind == "completed") {
      if (event.value("ok", false)) source_ = uri;
      auto args = make<NavigationCompletedArgs>(event.value("ok", false));
      completed_.raise(static_cast<ICoreWebView2*>(this), args.get());
    } else if (kind == "message") {
      auto args = make<WebMessageArgs>(event.value("source", ""), event.value("json", ""));
      messages_.raise(static_cast<ICoreWebView2*>(this), args.get());
    } else if (kind == "new_window") {
      auto args = make<NewWindowArgs>(uri);
      new_windows_.raise(static_cast<ICoreWebView2*>(this), args.get());
    } else if (kind == "crashed") {
      auto args = make<ProcessFailedArgs>(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
      failures_.raise(static_cast<ICoreWebView2*>(this), args.get());
    }
  }

  void close() {
    if (closed_) return;
    forward({{"op", "close"}});
    drop_handlers();
  }

 private:
  // The program's answer for a request of a filtered address; none for the rest, which the
  // driver then loads itself.
  Json answer(const Json& call, const std::string& uri, const std::string& method) {
    Json out = {{"op", "response"}, {"call", call}};
    bool filtered = false;
    for (const auto& pattern : filters_) {
      if (!pattern.empty() && pattern.back() == '*' &&
          uri.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0) {
        filtered = true;
      }
    }
    if (!filtered) return out;
    auto args = make<ResourceArgs>(uri, method);
    resources_.raise(static_cast<ICoreWebView2*>(this), args.get());
    if (const Response* response = args->response()) {
      out["status"] = response->status();
      out["reason"] = response->reason();
      out["headers"] = response->headers();
      out["body"] = base64(response->body());
    } else {
      // A filtered request without an answer fails, as the runtime's does.
      out["status"] = 0;
    }
    return out;
  }

  INT64 id_;
  HWND parent_;
  std::string source_;
  int scripts_ = 0;
  std::vector<std::string> filters_;
};

void dispatch(const Json& event) {
  if (event.value("event", "") == "executed") {
    auto found = g_executing.find(event.value("call", static_cast<INT64>(0)));
    if (found == g_executing.end()) return;
    auto handler = found->second;
    g_executing.erase(found);
    handler->Invoke(event.value("ok", false) ? S_OK : E_FAIL,
                    widen(event.value("json", "null")).c_str());
    return;
  }
  auto found = g_views.find(event.value("view", static_cast<INT64>(0)));
  if (found == g_views.end()) {
    // A view that is gone: a request waiting for its answer gets none.
    if (event.contains("call")) send_line({{"op", "response"}, {"call", event["call"]}});
    return;
  }
  Com<WebView> view = Com<WebView>::share(found->second);
  view->event(event);
}

class Environment final : public Object<StubICoreWebView2Environment> {
 public:
  Environment() : Object({&IID_ICoreWebView2Environment}) {}
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override {
    if (!done || !IsWindow(parent)) return E_INVALIDARG;
    auto handler = Com<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(done);
    later([handler, parent] {
      auto webview = make<WebView>(parent);
      if (FAILED(webview->forward({{"op", "view"}, {"title", window_title(parent)}}))) {
        handler->Invoke(HRESULT_FROM_WIN32(ERROR_CONNECTION_ABORTED), nullptr);
        return;
      }
      auto controller = make<Controller<WebView>>(webview);
      handler->Invoke(S_OK, controller.get());
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override {
    *response = new Response(content, status, narrow(reason), narrow(headers));
    return S_OK;
  }
};

}  // namespace

HRESULT not_modelled(const char* interface_name, const char* method) {
  send_line({{"op", "not_modelled"}, {"name", std::string(interface_name) + "::" + method}});
  return E_NOTIMPL;
}

}  // namespace standin

using namespace standin;

extern "C" {

__declspec(dllexport) HRESULT STDAPICALLTYPE
    GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version) {
  if (!version) return E_POINTER;
  *version = copy_out("120.0.0.0 chromium stand-in");
  return S_OK;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR, PCWSTR user_data, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  if (!done) return E_POINTER;
  if (!ensure_queue()) return HRESULT_FROM_WIN32(GetLastError());
  if (const HRESULT connected = connect_driver(); FAILED(connected)) return connected;
  // The driver serves the registered schemes' requests through the program.
  g_schemes = registered_schemes(options);
  send_line({{"op", "environment"}, {"user_data", narrow(user_data)}, {"schemes", g_schemes}});
  auto handler = Com<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(done);
  later([handler] {
    auto environment = make<Environment>();
    handler->Invoke(S_OK, environment.get());
  });
  return S_OK;
}

}  // extern "C"
