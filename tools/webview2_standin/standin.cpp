// A stand-in WebView2 runtime for the tests under wine: a WebView2Loader.dll of our own with the
// loader's two documented entry points, over the SDK's own interfaces. It models the environment,
// the controller, the web view, its settings and the event arguments that the program uses; every
// other method answers E_NOTIMPL and is recorded (stubs.py writes those). It runs no JavaScript
// and draws nothing: a "page" is what the tests do through StandInControl, the way a page's
// scripts would reach the runtime.
//
// Loading a page: Navigate raises NavigationStarting, then asks the program for the address
// through WebResourceRequested, as the runtime does for a registered scheme, then raises
// NavigationCompleted (a success for a 200 answer). Callbacks of asynchronous calls come later
// through the message queue of the thread that created the environment, never from inside the
// call.
//
// Set in the environment:
//   BW_STANDIN_JOURNAL=<file>        one JSON line per view made, page loaded, call not modelled,
//                                    and at the end the number of objects still alive
//   BW_STANDIN_FAIL_WINDOW=<title>   the controller of the window with this title fails
//
// Through StandInControl the tests also make the runtime missing ("no_runtime"), the next
// environments fail ("fail_environments": at once, or in their completion), as a runtime that is
// not installed or cannot start does, and the browser process end ("browser_exit": every open
// view hears it).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "objects.h"

namespace standin {

namespace {

std::vector<std::string> g_not_modelled;
// What the tests asked to fail.
std::atomic<bool> g_no_runtime{false};
std::atomic<int> g_failing_environments{0};
std::atomic<bool> g_fail_at_once{false};

void journal(const Json& line) {
  wchar_t path[MAX_PATH];
  if (!GetEnvironmentVariableW(L"BW_STANDIN_JOURNAL", path, MAX_PATH)) return;
  std::lock_guard<std::mutex> hold(g_lock);
  if (FILE* f = _wfopen(path, L"ab")) {
    const std::string text = line.dump() + "\n";
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
}

class Environment;
class WebView;
// The views of this process that are alive, in the order they were made (not owned: what a view
// keeps alive is the program's doing).
std::vector<WebView*> g_views;

class WebView final : public WebViewBase {
 public:
  WebView(Environment* environment, HWND parent) : environment_(environment), parent_(parent) {
    g_views.push_back(this);
  }
  ~WebView() override { std::erase(g_views, this); }

  // The controller's state, which the tests read with the view's.
  BOOL visible = TRUE;
  RECT bounds{};
  COREWEBVIEW2_COLOR background{255, 255, 255, 255};
  bool background_before_load = false;
  bool loaded_any() const { return !loaded_.empty(); }
  // What the controller changed: kept for the tests to read.
  HRESULT visibility_changed() { return S_OK; }
  HRESULT bounds_changed() { return S_OK; }
  HRESULT background_changed() {
    // Whether it came before the first page was loaded, so before anything was painted.
    if (!loaded_any()) background_before_load = true;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
    *uri = copy_out(source_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    if (closed_) return E_UNEXPECTED;
    navigations_.push_back(narrow(uri));
    Com<WebView> self = Com<WebView>::share(this);
    later([self, target = narrow(uri)] { self->load(target); });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reload() override {
    if (closed_) return E_UNEXPECTED;
    reloads_++;
    Com<WebView> self = Com<WebView>::share(this);
    later([self] { self->load(self->source_); });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* done) override {
    if (closed_) return E_UNEXPECTED;
    executed_.push_back(narrow(script));
    if (done) {
      auto handler = Com<ICoreWebView2ExecuteScriptCompletedHandler>::share(done);
      later([handler] { handler->Invoke(S_OK, L"null"); });
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override {
    if (closed_) return E_UNEXPECTED;
    scripts_.push_back(narrow(script));
    if (done) {
      auto handler =
          Com<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(done);
      const std::wstring id = std::to_wstring(scripts_.size());
      later([handler, id] { handler->Invoke(S_OK, id.c_str()); });
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
    if (closed_) return E_UNEXPECTED;
    posted_.push_back(narrow(json));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
    filters_.push_back({{"uri", narrow(uri)}, {"context", static_cast<int>(context)}});
    return S_OK;
  }

  // ----- what a page, a frame or the runtime does (StandInControl) -----

  // NavigationStarting, the document through WebResourceRequested, NavigationCompleted.
  void load(const std::string& uri) {
    if (closed_) return;
    if (start_navigation(uri, false)) {
      loaded_.push_back({{"uri", uri}, {"cancelled", true}});
      return;
    }
    Json answer = request(uri);
    source_ = uri;
    loaded_.push_back({{"uri", uri}, {"answer", answer}});
    journal({{"loaded", window_title(parent_)}, {"uri", uri}, {"answer", summary(answer)}});
    auto args = make<NavigationCompletedArgs>(answer.is_object() && answer["status"] == 200);
    completed_.raise(static_cast<ICoreWebView2*>(this), args.get());
  }
  // True when the program cancelled it.
  bool start_navigation(const std::string& uri, bool frame) {
    auto args = make<NavigationStartingArgs>(uri);
    (frame ? frames_ : navigation_).raise(static_cast<ICoreWebView2*>(this), args.get());
    return args->cancelled();
  }
  Json request(const std::string& uri) {
    auto args = make<ResourceArgs>(uri);
    bool filtered = false;
    for (const auto& filter : filters_) {
      const std::string pattern = filter["uri"];
      if (pattern.size() > 0 && pattern.back() == '*' &&
          uri.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0) {
        filtered = true;
      }
    }
    if (!filtered) return nullptr;
    resources_.raise(static_cast<ICoreWebView2*>(this), args.get());
    return args->answer();
  }
  void message(const std::string& source, const std::string& json) {
    auto args = make<WebMessageArgs>(source, json);
    messages_.raise(static_cast<ICoreWebView2*>(this), args.get());
  }
  Json new_window(const std::string& uri) {
    auto args = make<NewWindowArgs>(uri);
    new_windows_.raise(static_cast<ICoreWebView2*>(this), args.get());
    return {{"handled", args->handled()}, {"new_window", args->new_window()}};
  }
  int permission(int kind) {
    auto args = make<PermissionArgs>(static_cast<COREWEBVIEW2_PERMISSION_KIND>(kind));
    permissions_.raise(static_cast<ICoreWebView2*>(this), args.get());
    return static_cast<int>(args->state());
  }
  void process_failed(int kind) {
    auto args = make<ProcessFailedArgs>(static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(kind));
    failures_.raise(static_cast<ICoreWebView2*>(this), args.get());
  }
  void close() { drop_handlers(); }
  bool closed() const { return closed_; }
  HWND parent() const { return parent_; }
  Json describe() const {
    return {{"title", window_title(parent_)},
            {"source", source_},
            {"closed", closed_},
            {"settings", settings_->describe()},
            {"scripts", scripts_},
            {"filters", filters_},
            {"navigations", navigations_},
            {"loaded", loaded_},
            {"posted", posted_},
            {"executed", executed_},
            {"reloads", reloads_},
            {"visible", visible != FALSE},
            {"bounds", {bounds.left, bounds.top, bounds.right, bounds.bottom}},
            {"background_alpha", background.A},
            {"background_before_load", background_before_load}};
  }
  static Json summary(const Json& answer) {
    if (!answer.is_object()) return answer;
    Json out = answer;
    out["body"] = answer["body"].get<std::string>().size();
    return out;
  }

 private:
  Environment* environment_;
  HWND parent_;
  std::string source_;
  int reloads_ = 0;
  std::vector<std::string> navigations_, scripts_, posted_, executed_;
  Json filters_ = Json::array(), loaded_ = Json::array();
};

class Environment final : public Object<StubICoreWebView2Environment> {
 public:
  explicit Environment(Json schemes)
      : Object({&IID_ICoreWebView2Environment}), schemes_(std::move(schemes)) {}
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override {
    if (!done || !IsWindow(parent)) return E_INVALIDARG;
    auto handler = Com<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(done);
    Com<Environment> self = Com<Environment>::share(this);
    later([self, handler, parent] {
      wchar_t failing[256] = {};
      if (GetEnvironmentVariableW(L"BW_STANDIN_FAIL_WINDOW", failing, 256) &&
          window_title(parent) == narrow(failing)) {
        handler->Invoke(E_FAIL, nullptr);
        return;
      }
      auto webview = make<WebView>(self.get(), parent);
      auto controller = make<Controller<WebView>>(webview);
      journal({{"view", window_title(parent)}});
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
  const Json& schemes() const { return schemes_; }

 private:
  Json schemes_;
};

Json g_last_schemes = Json::array();

WebView* view_at(const Json& request) {
  const size_t index = request.value("view", static_cast<size_t>(-1));
  if (index >= g_views.size()) return nullptr;
  return g_views[index];
}

Json control(const Json& request) {
  const std::string op = request.value("op", "");
  if (op == "alive") return g_alive.load();
  if (op == "not_modelled") {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_not_modelled;
  }
  if (op == "schemes") return g_last_schemes;
  if (op == "no_runtime") {
    g_no_runtime = request.value("on", true);
    return true;
  }
  if (op == "fail_environments") {
    g_fail_at_once = request.value("at_once", false);
    g_failing_environments = request.value("count", 1);
    return true;
  }
  // The browser process ends: every view that is open hears it, as from the runtime.
  if (op == "browser_exit") {
    const std::vector<WebView*> open = g_views;
    for (WebView* each : open) {
      if (std::find(g_views.begin(), g_views.end(), each) != g_views.end() && !each->closed()) {
        Com<WebView> held = Com<WebView>::share(each);
        held->process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
      }
    }
    return true;
  }
  if (op == "views") {
    Json out = Json::array();
    for (const auto& view : g_views) out.push_back(view->describe());
    return out;
  }
  WebView* view = view_at(request);
  if (!view) return {{"error", "no such view"}};
  if (op == "request") return view->request(request.value("uri", ""));
  if (op == "message") {
    view->message(request.value("source", ""), request.value("json", ""));
    return true;
  }
  if (op == "navigate")
    return view->start_navigation(request.value("uri", ""), request.value("frame", false));
  if (op == "new_window") return view->new_window(request.value("uri", ""));
  if (op == "permission") return view->permission(request.value("kind", 0));
  if (op == "process_failed") {
    view->process_failed(request.value("kind", 0));
    return true;
  }
  return {{"error", "no such operation: " + op}};
}

struct ControlCall {
  const Json* request;
  Json reply;
};

}  // namespace

HRESULT not_modelled(const char* interface_name, const char* method) {
  const std::string name = std::string(interface_name) + "::" + method;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_not_modelled.push_back(name);
  }
  journal({{"not_modelled", name}});
  return E_NOTIMPL;
}

}  // namespace standin

using namespace standin;

extern "C" {

__declspec(dllexport) HRESULT STDAPICALLTYPE
    GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version) {
  if (!version) return E_POINTER;
  // As the real loader without a runtime: an error and no version.
  if (g_no_runtime) {
    *version = nullptr;
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  *version = copy_out("120.0.0.0 stand-in");
  return S_OK;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR, PCWSTR user_data, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  if (!done) return E_POINTER;
  if (!ensure_queue()) return HRESULT_FROM_WIN32(GetLastError());
  // The scheme registrations, read as the runtime reads them.
  const Json schemes = registered_schemes(options);
  g_last_schemes = schemes;
  journal({{"environment", narrow(user_data)}, {"schemes", schemes}});
  // A runtime that cannot start: refused at once (no completion follows), or in the completion.
  if (g_failing_environments > 0) {
    --g_failing_environments;
    const HRESULT failure = HRESULT_FROM_WIN32(ERROR_SERVICE_DISABLED);
    if (g_fail_at_once) return failure;
    auto handler = Com<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(done);
    later([handler, failure] { handler->Invoke(failure, nullptr); });
    return S_OK;
  }
  auto handler = Com<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(done);
  later([handler, schemes] {
    auto environment = make<Environment>(schemes);
    handler->Invoke(S_OK, environment.get());
  });
  return S_OK;
}

// The tests' door: one JSON request, one JSON reply (CoTaskMemAlloc'd, the caller frees it), run
// on the runtime thread whichever thread asks.
__declspec(dllexport) char* STDAPICALLTYPE StandInControl(const char* request_text) {
  Json request = Json::parse(request_text ? request_text : "{}", nullptr, false);
  ControlCall call{&request, nullptr};
  auto run = [&call] { call.reply = control(*call.request); };
  // Once the runtime thread has ended (its window went with it), on the caller's thread.
  if (!g_queue || !IsWindow(g_queue) || GetCurrentThreadId() == g_thread) {
    run();
  } else {
    auto* fn = new std::function<void()>(run);
    SendMessageW(g_queue, kRun, 0, reinterpret_cast<LPARAM>(fn));
  }
  const std::string text = call.reply.dump(-1, ' ', false, Json::error_handler_t::replace);
  auto* out = static_cast<char*>(CoTaskMemAlloc(text.size() + 1));
  if (out) memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) {
    // What the program still holds at its end.
    journal({{"alive_at_exit", g_alive.load()}});
  }
  return TRUE;
}

}  // extern "C"
