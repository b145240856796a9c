// The objects that both stand-in WebView2 runtimes make (standin.cpp, which runs no page, and
// chromium.cpp, whose pages run in a real Chromium): the runtime thread's queue, COM reference
// counting, handler lists, the event arguments, the resource request and answer, the settings.
// Included by the one source file of each stand-in.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "shell/win32/com.h"
#include "standin_stubs.h"

namespace standin {

using bw::shell::win32::Com;
using Json = nlohmann::json;

namespace {

// Raised by the constructor of `Object` and lowered by its destructor, so it returns to zero once
// the last reference to each object is released.
std::atomic<long> g_alive{0};
std::mutex g_lock;
HWND g_queue = nullptr;  // the runtime thread's message-only window
DWORD g_thread = 0;
// A message private to the queue window. Its `lparam` carries a heap-allocated function that the
// receiver must delete.
constexpr UINT kRun = WM_APP + 1;

// UTF-16 to UTF-8, with null read as empty. Given a length of -1, the call counts the terminator
// too: L"ab" gives n = 3, the string is made 2 long, and the second call's terminator lands on the
// one the string already has.
std::string narrow(const wchar_t* text) {
  if (!text) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

// The reverse of `narrow`, with the same count that includes the terminator. The text is passed as
// a C string, so it ends at its first NUL even if `text` is longer.
std::wstring widen(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), n);
  return out;
}

// A string for a COM out parameter: the caller owns it and frees it with `CoTaskMemFree`, which is
// why it does not come from `new`. Null if the allocation fails.
LPWSTR copy_out(const std::string& text) {
  const std::wstring wide = widen(text);
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(wchar_t)));
  if (out) memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  return out;
}

// The title as UTF-8, cut to 255 characters because the buffer also holds the terminator.
std::string window_title(HWND window) {
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  return narrow(title);
}

// Runs `fn` later on the runtime thread, as a callback of the runtime comes.
void later(std::function<void()> fn) {
  // The message can carry only a raw pointer, so ownership of the function passes to `queue_proc`.
  // Posting returns at once, and `fn` runs when the runtime thread next pumps its messages, after
  // the functions posted before it. `ensure_queue` must have made the window first, since without
  // one the message would not reach `queue_proc`.
  PostMessageW(g_queue, kRun, 0,
               reinterpret_cast<LPARAM>(new std::function<void()>(std::move(fn))));
}

// The receiving end of `later`, called on the thread that made the window while that thread
// dispatches messages.
LRESULT CALLBACK queue_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRun) {
    // Takes the function back from the message, so that it is deleted after the call. It may call
    // `later` itself: that posts a new message and does not nest.
    std::unique_ptr<std::function<void()>> fn(reinterpret_cast<std::function<void()>*>(lparam));
    (*fn)();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Makes the calling thread the runtime thread: a window's messages are dispatched on the thread
// that created it, so that thread must run a message loop for callbacks to arrive. Further calls
// keep the window while it exists.
bool ensure_queue() {
  // A queue whose thread has ended went with it.
  if (g_queue && IsWindow(g_queue)) return true;
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = queue_proc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.lpszClassName = L"BrindlewayStandInRuntime";
  // The result is not checked because registering fails when an earlier queue already registered
  // the class, and the window can then be made from that registration. A real failure shows up as
  // a null window below.
  RegisterClassExW(&cls);
  g_queue = CreateWindowExW(0, cls.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            cls.hInstance, nullptr);
  g_thread = GetCurrentThreadId();
  return g_queue != nullptr;
}

// A COM object of the stand-in over its stub class: reference counting, the interfaces it
// answers for, and the count of live objects.
template <typename Stub>
class Object : public Stub {
 public:
  // `iids` lists the interfaces answered besides `IUnknown`. Their ids must have static lifetime,
  // as only the pointers are kept.
  Object(std::initializer_list<const IID*> iids) : iids_(iids) { ++g_alive; }
  // Virtual because `Release` deletes through this class, and the destructor of the derived object
  // has to run.
  virtual ~Object() { --g_alive; }
  // One `Stub` pointer serves each listed id. That holds while the ids lie on a single inheritance
  // chain, as Settings, Settings2 and Settings3 do; an unrelated interface would need a pointer of
  // its own.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(riid, IID_IUnknown)) {
      *out = static_cast<Stub*>(this);
    } else {
      for (const IID* iid : iids_) {
        if (IsEqualIID(riid, *iid)) *out = static_cast<Stub*>(this);
      }
    }
    if (!*out) return E_NOINTERFACE;
    // The pointer handed out carries a reference that the caller releases.
    this->AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Kept in a local because `refs_` is gone once the object has deleted itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::vector<const IID*> iids_;
  // Starts at one, the reference of whoever called `new`.
  std::atomic<ULONG> refs_{1};
};

// Creates an object and adopts the reference it is born with. Using `share` here would count a
// second one, and the object would not be freed.
template <typename T, typename... A>
Com<T> make(A&&... args) {
  return Com<T>::adopt(new T(std::forward<A>(args)...));
}

// Handlers by token, as the web view keeps them.
template <typename Handler>
class Handlers {
 public:
  // Tokens count up from 1 and are not reused, so a token kept after its handler was removed
  // cannot remove a later one. The list holds a reference to the handler until `remove` or
  // `clear`.
  void add(Handler* handler, EventRegistrationToken* token) {
    const INT64 id = ++last_;
    list_[id] = Com<Handler>::share(handler);
    if (token) token->value = id;
  }
  // An unknown token removes nothing.
  void remove(EventRegistrationToken token) { list_.erase(token.value); }
  void clear() { list_.clear(); }
  template <typename Sender, typename Args>
  void raise(Sender* sender, Args* args) {
    // Walks a copy, because a handler may add or remove handlers, or close the view, while it
    // runs. A handler removed during the walk is still called for this event, and one added is
    // first called for the next. The map's key order makes this the order of registration.
    auto copy = list_;
    for (auto& [id, handler] : copy) handler->Invoke(sender, args);
  }

 private:
  INT64 last_ = 0;
  std::map<INT64, Com<Handler>> list_;
};

// ----- event arguments ------------------------------------------------------------------------

class NavigationStartingArgs final : public Object<StubICoreWebView2NavigationStartingEventArgs> {
 public:
  // Carries the program's decision back to the runtime: the handlers run inside `raise`, and the
  // raiser then reads `cancelled()`. With several handlers the last `put_Cancel` wins.
  explicit NavigationStartingArgs(std::string uri)
      : Object({&IID_ICoreWebView2NavigationStartingEventArgs}), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = copy_out(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override {
    *cancel = cancel_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    cancel_ = cancel;
    return S_OK;
  }
  bool cancelled() const { return cancel_; }

 private:
  std::string uri_;
  // A navigation that no handler cancels goes on.
  BOOL cancel_ = FALSE;
};

// The outcome is fixed when the object is made, and handlers can only read it.
class NavigationCompletedArgs final : public Object<StubICoreWebView2NavigationCompletedEventArgs> {
 public:
  explicit NavigationCompletedArgs(bool success)
      : Object({&IID_ICoreWebView2NavigationCompletedEventArgs}), success_(success) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override {
    *success = success_ ? TRUE : FALSE;
    return S_OK;
  }

 private:
  bool success_;
};

// Both texts are kept as UTF-8 and copied out anew on each call. The JSON is passed through as
// text, neither parsed nor checked.
class WebMessageArgs final : public Object<StubICoreWebView2WebMessageReceivedEventArgs> {
 public:
  WebMessageArgs(std::string source, std::string json)
      : Object({&IID_ICoreWebView2WebMessageReceivedEventArgs}),
        source_(std::move(source)),
        json_(std::move(json)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
    *source = copy_out(source_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override {
    *json = copy_out(json_);
    return S_OK;
  }

 private:
  std::string source_, json_;
};

// Records how the program reacted to a popup, for the raiser to read after `raise` returns.
class NewWindowArgs final : public Object<StubICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit NewWindowArgs(std::string uri)
      : Object({&IID_ICoreWebView2NewWindowRequestedEventArgs}), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = copy_out(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    handled_ = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
    *handled = handled_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override {
    // Keeps just whether a window was supplied. No reference is taken to the view passed in.
    new_window_ = window != nullptr;
    return S_OK;
  }
  bool handled() const { return handled_; }
  bool new_window() const { return new_window_; }

 private:
  std::string uri_;
  BOOL handled_ = FALSE;
  bool new_window_ = false;
};

// Carries a permission request to the program and its decision back, in the same way as the cancel
// flag of a navigation.
class PermissionArgs final : public Object<StubICoreWebView2PermissionRequestedEventArgs> {
 public:
  explicit PermissionArgs(COREWEBVIEW2_PERMISSION_KIND kind)
      : Object({&IID_ICoreWebView2PermissionRequestedEventArgs}), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) override {
    *kind = kind_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) override {
    *state = state_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) override {
    state_ = state;
    return S_OK;
  }
  COREWEBVIEW2_PERMISSION_STATE state() const { return state_; }

 private:
  COREWEBVIEW2_PERMISSION_KIND kind_;
  // Stays at the default unless a handler decides, so `state()` shows whether the program allowed,
  // denied or left the choice open.
  COREWEBVIEW2_PERMISSION_STATE state_ = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
};

class ProcessFailedArgs final : public Object<StubICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind)
      : Object({&IID_ICoreWebView2ProcessFailedEventArgs}), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
    *kind = kind_;
    return S_OK;
  }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

// The request half of `ResourceArgs`: an address and a method, fixed when it is made.
class Request final : public Object<StubICoreWebView2WebResourceRequest> {
 public:
  explicit Request(std::string uri, std::string method = "GET")
      : Object({&IID_ICoreWebView2WebResourceRequest}),
        uri_(std::move(uri)),
        method_(std::move(method)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = copy_out(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
    *method = copy_out(method_);
    return S_OK;
  }

 private:
  std::string uri_, method_;
};

// An answer that the program made: what the tests read back.
class Response final : public Object<StubICoreWebView2WebResourceResponse> {
 public:
  // Shares the stream with the program and does not copy it, so the bytes are read when `body()`
  // is called. `content` may be null for an answer without a body.
  Response(IStream* content, int status, std::string reason, std::string headers)
      : Object({&IID_ICoreWebView2WebResourceResponse}),
        content_(Com<IStream>::share(content)),
        status_(status),
        reason_(std::move(reason)),
        headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) override {
    *status = status_;
    return S_OK;
  }
  // The content, read from its start.
  std::string body() const {
    // Empty when there is no stream. A read that fails part way ends the loop, and the bytes read
    // until then are returned.
    std::string out;
    if (content_) {
      LARGE_INTEGER start{};
      // The position may be at the end, where the program's writing or an earlier `body()` left
      // it. Rewinding gives the whole content on each call.
      content_->Seek(start, STREAM_SEEK_SET, nullptr);
      char chunk[16384];
      ULONG read = 0;
      while (SUCCEEDED(content_->Read(chunk, sizeof chunk, &read)) && read > 0) {
        out.append(chunk, read);
      }
    }
    return out;
  }
  // The headers by name, from the "Name: value" lines the program wrote.
  Json headers() const {
    // For "A: 1\r\nB: 2", the first line ends at 4 and `at` moves to 6; the second finds no line
    // break, ends at the length, 10, and `at` becomes 12, which ends the loop. The result is {"A":
    // "1", "B": "2"}. A name given twice keeps its last value.
    Json out = Json::object();
    size_t at = 0;
    while (at < headers_.size()) {
      size_t end = headers_.find("\r\n", at);
      if (end == std::string::npos) end = headers_.size();
      const std::string line = headers_.substr(at, end - at);
      // Splits at the first ": ", so a value may contain further colons. A line without one, such
      // as an empty line, is skipped.
      if (auto colon = line.find(": "); colon != std::string::npos) {
        out[line.substr(0, colon)] = line.substr(colon + 2);
      }
      at = end + 2;
    }
    return out;
  }
  int status() const { return status_; }
  const std::string& reason() const { return reason_; }
  Json describe() const {
    return {{"status", status_}, {"reason", reason_}, {"headers", headers()}, {"body", body()}};
  }

 private:
  Com<IStream> content_;
  int status_;
  std::string reason_, headers_;
};

// One resource request on its way through the handlers: the program reads the request, sets a
// response, and the raiser picks that up once `raise` returns.
class ResourceArgs final : public Object<StubICoreWebView2WebResourceRequestedEventArgs> {
 public:
  explicit ResourceArgs(const std::string& uri, const std::string& method = "GET")
      : Object({&IID_ICoreWebView2WebResourceRequestedEventArgs}),
        request_(make<Request>(uri, method)) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    // An interface returned through an out parameter carries a reference for the caller, while
    // `request_` keeps its own.
    request_->AddRef();
    *request = request_.get();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    response_ = Com<ICoreWebView2WebResourceResponse>::share(response);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
    *context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
    // The context is the same whatever is requested, so it does not tell a script or an image from
    // a page.
    return S_OK;
  }
  // The answer the program gave, or null.
  const Response* response() const { return static_cast<const Response*>(response_.get()); }
  // The answer, or null when the program gave none.
  Json answer() const {
    // Becomes a JSON null, which differs from an answer with an empty body.
    if (!response_) return nullptr;
    return response()->describe();
  }

 private:
  Com<Request> request_;
  Com<ICoreWebView2WebResourceResponse> response_;
};

// ----- settings, web view, controller, environment --------------------------------------------

class Settings final : public Object<StubICoreWebView2Settings3> {
 public:
  // Answers for the three versions of the settings interface with one object, so a flag set
  // through one is seen through the others.
  Settings()
      : Object({&IID_ICoreWebView2Settings, &IID_ICoreWebView2Settings2,
                &IID_ICoreWebView2Settings3}) {}
// Defines the getter and setter of one flag. The name doubles as the key in `flags_`, and the
// getter gives `start` until the program has set the flag.
#define STANDIN_FLAG(Name, start)                              \
  HRESULT STDMETHODCALLTYPE get_##Name(BOOL* value) override { \
    *value = flags_.value(#Name, start) ? TRUE : FALSE;        \
    return S_OK;                                               \
  }                                                            \
  HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override {  \
    flags_[#Name] = value != FALSE;                            \
    return S_OK;                                               \
  }
  // The start values are written again in `describe()`, so a flag added or changed here needs the
  // same change there.
  STANDIN_FLAG(IsScriptEnabled, true)
  STANDIN_FLAG(IsWebMessageEnabled, true)
  STANDIN_FLAG(AreDefaultScriptDialogsEnabled, true)
  STANDIN_FLAG(IsStatusBarEnabled, true)
  STANDIN_FLAG(AreDevToolsEnabled, true)
  STANDIN_FLAG(AreDefaultContextMenusEnabled, true)
  STANDIN_FLAG(AreHostObjectsAllowed, true)
  STANDIN_FLAG(IsZoomControlEnabled, true)
  STANDIN_FLAG(IsBuiltInErrorPageEnabled, true)
  STANDIN_FLAG(AreBrowserAcceleratorKeysEnabled, true)
#undef STANDIN_FLAG
  Json describe() const {
    Json out = {{"IsScriptEnabled", true},
                {"IsWebMessageEnabled", true},
                {"AreDefaultScriptDialogsEnabled", true},
                {"IsStatusBarEnabled", true},
                {"AreDevToolsEnabled", true},
                {"AreDefaultContextMenusEnabled", true},
                {"AreHostObjectsAllowed", true},
                {"IsZoomControlEnabled", true},
                {"IsBuiltInErrorPageEnabled", true},
                {"AreBrowserAcceleratorKeysEnabled", true}};
    // What the program set overrides the start values listed above, so the result names each flag
    // whether or not it was touched.
    for (auto& [key, value] : flags_.items()) out[key] = value;
    return out;
  }

 private:
  // Holds just the flags that the program has set.
  Json flags_ = Json::object();
};

// The controller of a web view: its state is the view's (`visible`, `bounds`, `background`),
// which hears of each change (`visibility_changed`, `bounds_changed`, `background_changed`) and
// is closed with it.
template <typename View>
class Controller final : public Object<StubICoreWebView2Controller2> {
 public:
  // Takes a reference to the view and drops it in `Close`. From then on `webview_` is null and the
  // other methods answer `E_UNEXPECTED`.
  explicit Controller(Com<View> webview)
      : Object<StubICoreWebView2Controller2>(
            {&IID_ICoreWebView2Controller, &IID_ICoreWebView2Controller2}),
        webview_(std::move(webview)) {}
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) override {
    if (!webview_) return E_UNEXPECTED;
    // The caller gets a reference of its own, so the view can outlive the controller's hold on it.
    webview_->AddRef();
    *webview = webview_.get();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override {
    if (!webview_) return E_UNEXPECTED;
    *visible = webview_->visible;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
    if (!webview_) return E_UNEXPECTED;
    // Stored before the view is told, because its `visibility_changed` takes no argument and reads
    // the field.
    webview_->visible = visible;
    return webview_->visibility_changed();
  }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override {
    if (!webview_) return E_UNEXPECTED;
    *bounds = webview_->bounds;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    if (!webview_) return E_UNEXPECTED;
    webview_->bounds = bounds;
    return webview_->bounds_changed();
  }
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* color) override {
    if (!webview_) return E_UNEXPECTED;
    *color = webview_->background;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) override {
    if (!webview_) return E_UNEXPECTED;
    webview_->background = color;
    // The result is the view's, so a failure to pass the change on reaches the program, although
    // the new colour is already stored.
    return webview_->background_changed();
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    // The view is closed before the reference is dropped, because the program may hold one of its
    // own and keep the object alive. A second `Close` finds no view and still succeeds.
    if (webview_) webview_->close();
    webview_.reset();
    return S_OK;
  }

 private:
  Com<View> webview_;
};

// What the web views of both stand-ins share: their settings, whether they are closed, and the
// program's handlers of each event, added and removed by token (refused once closed).
class WebViewBase : public Object<StubICoreWebView2> {
 public:
  // The settings are made once with the view, so repeated `get_Settings` calls give the same
  // object and its flags persist.
  WebViewBase() : Object<StubICoreWebView2>({&IID_ICoreWebView2}), settings_(make<Settings>()) {}
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    if (closed_) return E_UNEXPECTED;
    settings_->AddRef();
    *settings = settings_.get();
    return S_OK;
  }

  // add_<Name> and remove_<Name> over the handler list `list`.
#define STANDIN_EVENT(Name, Handler, list)                                                         \
  HRESULT STDMETHODCALLTYPE add_##Name(Handler* handler, EventRegistrationToken* token) override { \
    if (closed_) return E_UNEXPECTED;                                                              \
    list.add(handler, token);                                                                      \
    return S_OK;                                                                                   \
  }                                                                                                \
  HRESULT STDMETHODCALLTYPE remove_##Name(EventRegistrationToken token) override {                 \
    list.remove(token);                                                                            \
    return S_OK;                                                                                   \
  }
  // Each list counts its own tokens, so the first handler of two events has token 1 in both, and a
  // token is valid just for the event that issued it. Adding fails after closing; removing still
  // answers `S_OK`, as the lists are empty by then.
  STANDIN_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler, navigation_)
  STANDIN_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler, frames_)
  STANDIN_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler, completed_)
  STANDIN_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler, messages_)
  STANDIN_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler, resources_)
  STANDIN_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler, new_windows_)
  STANDIN_EVENT(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler, permissions_)
  STANDIN_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler, failures_)
#undef STANDIN_EVENT

 protected:
  // Closed: no event reaches the program any more.
  void drop_handlers() {
    // Set before the lists are emptied: releasing a handler may run the program's code, and an
    // `add_` call from there is then refused.
    closed_ = true;
    navigation_.clear();
    frames_.clear();
    completed_.clear();
    messages_.clear();
    resources_.clear();
    new_windows_.clear();
    permissions_.clear();
    failures_.clear();
  }

  Com<Settings> settings_;
  // Set by `drop_handlers` and not reset: a closed view stays closed, even while the program still
  // holds a reference to it.
  bool closed_ = false;
  // Navigations of the page itself and those of its frames use the same handler type but separate
  // lists, so a handler has to be added to both to see both.
  Handlers<ICoreWebView2NavigationStartingEventHandler> navigation_, frames_;
  Handlers<ICoreWebView2NavigationCompletedEventHandler> completed_;
  Handlers<ICoreWebView2WebMessageReceivedEventHandler> messages_;
  Handlers<ICoreWebView2WebResourceRequestedEventHandler> resources_;
  Handlers<ICoreWebView2NewWindowRequestedEventHandler> new_windows_;
  Handlers<ICoreWebView2PermissionRequestedEventHandler> permissions_;
  Handlers<ICoreWebView2ProcessFailedEventHandler> failures_;
};

// The custom schemes that the environment's options register: name, secure, with a host part.
Json registered_schemes(ICoreWebView2EnvironmentOptions* options) {
  // Stays an empty array when there are no options, or when they do not offer the interface that
  // lists schemes.
  Json schemes = Json::array();
  if (options) {
    Com<ICoreWebView2EnvironmentOptions4> options4;
    if (SUCCEEDED(options->QueryInterface(IID_ICoreWebView2EnvironmentOptions4,
                                          reinterpret_cast<void**>(options4.put())))) {
      UINT32 count = 0;
      ICoreWebView2CustomSchemeRegistration** list = nullptr;
      // On success the caller owns both the array and a reference to each registration in it, and
      // the loop and the call after it give them back.
      if (SUCCEEDED(options4->GetCustomSchemeRegistrations(&count, &list)) && list) {
        for (UINT32 i = 0; i < count; ++i) {
          // Preset so that a getter that fails leaves usable values: a null name becomes an empty
          // string, and freeing null does nothing.
          LPWSTR name = nullptr;
          BOOL secure = FALSE, authority = FALSE;
          list[i]->get_SchemeName(&name);
          list[i]->get_TreatAsSecure(&secure);
          list[i]->get_HasAuthorityComponent(&authority);
          // One entry per scheme, for example {"name": "app", "secure": true, "authority": true}.
          // `narrow` copies the name, so the original can be freed right after.
          schemes.push_back({{"name", narrow(name)},
                             {"secure", secure != FALSE},
                             {"authority", authority != FALSE}});
          CoTaskMemFree(name);
          list[i]->Release();
        }
        // Freed last, since the loop still reads its pointers to release them.
        CoTaskMemFree(list);
      }
    }
  }
  return schemes;
}

}  // namespace

}  // namespace standin
