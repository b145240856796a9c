/*
 * Shows the app's pages in WebView2 controls, one for each window, serves them from the embedded
 * assets and passes their messages and failures out as events. Creation is asynchronous: start()
 * asks for the environment, environment_ready() asks for a controller for each recorded view,
 * controller_ready() wires it, and the page is loaded after the channel's script is registered.
 * The callbacks reach the shared State through weak pointers, so a late one does nothing once it
 * is gone. When the browser process ends, the view records stay and the same path is run again
 * from the environment on.
 */
#include "shell/win32/web_view.h"

#include <WebView2.h>
#include <shlwapi.h>

#include <vector>

#include "shell/core/assets.h"
#include "shell/core/bridge.h"
#include "shell/core/command_line_win32.h"
#include "shell/win32/com.h"
#include "text/text_win32.h"

namespace bw::shell::win32 {

namespace {

// The version of the SDK's headers, which the loader compares with the runtime's.
constexpr const wchar_t* kTargetVersion = L"156.0.4314.35";

// The direct channel of every page of the app's origin: window.__bwChannel(command, body, done)
// posts {"id", "command", "body"} and `done(status, text)` gets the answer with the same id.
constexpr const wchar_t* kChannelScript =
    LR"JS((() => {
  const view = window.chrome && window.chrome.webview;
  if (!view || window.__bwChannel || location.origin !== "brindleway://localhost") return;
  let last = 0;
  const waiting = new Map();
  view.addEventListener("message", (event) => {
    const answer = event.data;
    if (!answer || typeof answer.id !== "number" || !waiting.has(answer.id)) return;
    const done = waiting.get(answer.id);
    waiting.delete(answer.id);
    try { done(answer.status, String(answer.text)); } catch (e) { setTimeout(() => { throw e; }); }
  });
  Object.defineProperty(window, "__bwChannel", {
    value: (command, body, done) => {
      const id = ++last;
      waiting.set(id, done);
      try {
        view.postMessage({ id, command: String(command), body: String(body) });
      } catch (e) {
        waiting.delete(id);
        done(0, String(e));
      }
    },
  });
})();)JS";

// The text takes 10 characters and a terminator, which fits the 16: E_POINTER gives "0x80004003".
std::wstring hresult_text(HRESULT code) {
  wchar_t hex[16];
  wsprintfW(hex, L"0x%08lX", static_cast<unsigned long>(code));
  return hex;
}

std::string describe(const char* what, HRESULT code) {
  return text::error_text(what, static_cast<DWORD>(code)) + " (" +
         text::narrow(hresult_text(code)) + ")";
}

// A string the SDK hands out, freed with CoTaskMemFree.
std::string take(LPWSTR value) {
  // A getter that failed leaves its pointer null, so callers can pass it here without a check and
  // get an empty string.
  if (!value) return {};
  std::string out = text::narrow(value);
  CoTaskMemFree(value);
  return out;
}

// The copy includes the terminator and belongs to the receiver, who frees it with CoTaskMemFree.
// It is null when memory runs out, which the getters below turn into E_OUTOFMEMORY.
LPWSTR copy_out(const std::wstring& value) {
  const size_t bytes = (value.size() + 1) * sizeof(wchar_t);
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (out) memcpy(out, value.c_str(), bytes);
  return out;
}

// The base of the program's own COM objects: IUnknown for the interfaces it lists.
class Object {
 public:
  // Virtual because release() deletes through this base, and the derived object's members must go
  // too.
  virtual ~Object() = default;
  ULONG add_ref() { return ++refs_; }
  ULONG release() {
    // Kept in a local, since refs_ is gone after the delete.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  // Starts at one for whoever called new; Com's adopt() is given that reference, so no AddRef
  // follows creation.
  std::atomic<ULONG> refs_{1};
};

// The registration of the app's scheme: a secure origin with a host part, brindleway://localhost.
class SchemeRegistration final : public ICoreWebView2CustomSchemeRegistration, Object {
 public:
  // A pointer handed out carries a reference for the caller to release; an unknown interface gives
  // null and E_NOINTERFACE, as COM requires.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) ||
        IsEqualIID(riid, IID_ICoreWebView2CustomSchemeRegistration)) {
      *out = static_cast<ICoreWebView2CustomSchemeRegistration*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return add_ref(); }
  ULONG STDMETHODCALLTYPE Release() override { return release(); }
  HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override {
    if (!name) return E_POINTER;
    *name = copy_out(text::widen(kAppScheme));
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* value) override {
    if (!value) return E_POINTER;
    *value = TRUE;
    return S_OK;
  }
  // The registration is fixed, so the setters refuse.
  HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL) override { return E_NOTIMPL; }
  // An empty list: no foreign origin is named as allowed to request the scheme.
  HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
    if (!count || !origins) return E_POINTER;
    *count = 0;
    *origins = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32, LPCWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* value) override {
    if (!value) return E_POINTER;
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL) override { return E_NOTIMPL; }
};

// The environment's options: the SDK's target version and the app's scheme, nothing else.
class EnvironmentOptions final : public ICoreWebView2EnvironmentOptions,
                                 public ICoreWebView2EnvironmentOptions4,
                                 Object {
 public:
  EnvironmentOptions()
      : scheme_(Com<ICoreWebView2CustomSchemeRegistration>::adopt(new SchemeRegistration)) {}
  // The two interface bases lie at different addresses, so each needs its own cast. IUnknown is
  // answered through the first one in every case, because COM compares that pointer to tell
  // whether two interfaces belong to one object.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ICoreWebView2EnvironmentOptions)) {
      *out = static_cast<ICoreWebView2EnvironmentOptions*>(this);
    } else if (IsEqualIID(riid, IID_ICoreWebView2EnvironmentOptions4)) {
      *out = static_cast<ICoreWebView2EnvironmentOptions4*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    add_ref();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return add_ref(); }
  ULONG STDMETHODCALLTYPE Release() override { return release(); }

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return empty(value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return empty(value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    if (!value) return E_POINTER;
    *value = copy_out(kTargetVersion);
    return *value ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override {
    return E_NOTIMPL;
  }
  // Pages are not signed in with the Windows account.
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* value) override {
    if (!value) return E_POINTER;
    *value = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override {
    return E_NOTIMPL;
  }
  // The caller frees the array and releases its entry. The entry is therefore counted once more
  // here, while scheme_ keeps its own reference for the next call.
  HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
      UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override {
    if (!count || !registrations) return E_POINTER;
    auto* list = static_cast<ICoreWebView2CustomSchemeRegistration**>(
        CoTaskMemAlloc(sizeof(ICoreWebView2CustomSchemeRegistration*)));
    if (!list) return E_OUTOFMEMORY;
    list[0] = scheme_.get();
    list[0]->AddRef();
    *count = 1;
    *registrations = list;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  SetCustomSchemeRegistrations(UINT32, ICoreWebView2CustomSchemeRegistration**) override {
    return E_NOTIMPL;
  }

 private:
  // Gives an allocated string of no characters, since a null here would mean that memory ran out.
  // With it the runtime gets no extra browser arguments and no chosen language.
  static HRESULT empty(LPWSTR* value) {
    if (!value) return E_POINTER;
    *value = copy_out(L"");
    return *value ? S_OK : E_OUTOFMEMORY;
  }
  Com<ICoreWebView2CustomSchemeRegistration> scheme_;
};

using CreateEnvironmentFn =
    HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
using BrowserVersionFn = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);

// What is known of one window's view. The configuration, parent and visibility outlast the
// controller and web view, so that new ones can be made from them after the browser process ends.
// `removed` tells a creation callback that still holds the record that its window is gone.
struct View {
  WindowConfig config;
  HWND parent = nullptr;
  bool visible = false;
  bool removed = false;
  Com<ICoreWebView2Controller> controller;
  Com<ICoreWebView2> webview;
};

}  // namespace

// Kept apart from WebViews and owned by a shared_ptr, which weak_from_this() needs: the callbacks
// can then tell whether it still exists.
struct WebViews::State : std::enable_shared_from_this<WebViews::State> {
  // Points to the caller's object, not a copy: it must outlive the views, as serve() looks up its
  // assets through it.
  const AppContext* context = nullptr;
  WebViewOptions options;
  WebViewEvents events;
  // create_environment points into this module, which must stay loaded: it is called again after
  // the browser process ends.
  HMODULE loader = nullptr;
  CreateEnvironmentFn create_environment = nullptr;
  Com<ICoreWebView2Environment> environment;
  bool environment_pending = false;
  // Set by close() and not cleared: completions that arrive later make nothing.
  bool closed = false;
  // A new environment is on its way after the browser process ended.
  bool rebuilding = false;
  // Shared pointers, so a callback on its way can keep a record that remove() has already taken
  // out of the map.
  std::map<std::string, std::shared_ptr<View>> views;

  Result<void> request_environment();
  void environment_ready(HRESULT code, ICoreWebView2Environment* made);
  void create_view(const std::shared_ptr<View>& view);
  void controller_ready(const std::shared_ptr<View>& view, HRESULT code,
                        ICoreWebView2Controller* made);
  void wire(const std::shared_ptr<View>& view);
  void serve(ICoreWebView2WebResourceRequestedEventArgs* args);
  void process_failed(const std::shared_ptr<View>& view, COREWEBVIEW2_PROCESS_FAILED_KIND kind);
  void close_views();
  void fit(View& view);
  // Whether calls can go to the view's web view. It is null before controller_ready() and again
  // between the loss of the browser process and the new controller.
  bool live(const View& view) const { return !closed && !view.removed && view.webview; }
  // `no_pages` is given for failures of the environment, on which all windows depend; trouble with
  // a single window leaves it empty.
  void report(const std::string& text, std::optional<NoPages> no_pages = std::nullopt) {
    if (events.error) events.error(text, no_pages);
  }
};

const wchar_t* no_pages_text(NoPages why) {
  switch (why) {
    case NoPages::LoaderMissing:
      return kNoLoaderText;
    case NoPages::RuntimeMissing:
      return kNoRuntimeText;
    case NoPages::RuntimeCannotStart:
      return kRuntimeCannotStartText;
    case NoPages::BrowserLost:
      return kBrowserLostText;
  }
  // Reached by a value that none of the cases names.
  return kNoRuntimeText;
}

// A full path beside the program, so the loader is not searched for elsewhere.
std::filesystem::path default_loader_path() {
  return std::filesystem::path(executable_path()).parent_path() / "WebView2Loader.dll";
}

// ----- the environment ------------------------------------------------------------------------

Result<std::unique_ptr<WebViews>> WebViews::start(const AppContext& context, WebViewOptions options,
                                                  WebViewEvents events, NoPages& why) {
  // Fails at once for a missing loader, a missing runtime or a refused request. Anything that goes
  // wrong later is reported through events.error.
  auto state = std::make_shared<State>();
  state->context = &context;
  state->options = std::move(options);
  state->events = std::move(events);
  // The flag makes Windows look for the module's own dependencies in the module's folder, which
  // requires an absolute path in options.loader.
  state->loader =
      LoadLibraryExW(state->options.loader.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  // Covers the two failures that follow: a module that does not load and one without the entry
  // points. On success `why` still has this value, so it has a meaning only beside an error.
  why = NoPages::LoaderMissing;
  if (!state->loader) {
    return Err{
        text::last_error_text("cannot load " + text::narrow(state->options.loader.wstring()))};
  }
  // The step through void* keeps compilers from warning about a cast between unrelated function
  // types.
  state->create_environment = reinterpret_cast<CreateEnvironmentFn>(reinterpret_cast<void*>(
      GetProcAddress(state->loader, "CreateCoreWebView2EnvironmentWithOptions")));
  auto version_of = reinterpret_cast<BrowserVersionFn>(reinterpret_cast<void*>(
      GetProcAddress(state->loader, "GetAvailableCoreWebView2BrowserVersionString")));
  if (!state->create_environment || !version_of) {
    return Err{text::narrow(state->options.loader.wstring()) +
               " is not a WebView2 loader: it lacks its entry points"};
  }
  LPWSTR version = nullptr;
  // Null asks for the installed runtime instead of one in a given folder. Asking here tells a
  // missing runtime from one that is present but cannot start.
  const HRESULT found = version_of(nullptr, &version);
  std::string version_text = take(version);
  // A success code with no version counts as missing too. It has no error to describe, so
  // file-not-found is put in its place: S_OK with a null version is reported as 0x80070002.
  if (FAILED(found) || version_text.empty()) {
    why = NoPages::RuntimeMissing;
    return Err{"the Microsoft Edge WebView2 Runtime is missing: " +
               describe("no runtime was found",
                        FAILED(found) ? found : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))};
  }
  // Transparent from the first paint: no white flash before the controller's colour is set.
  if (GetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", nullptr, 0) == 0) {
    // Without a buffer the call above returns the size needed, terminator included, so 0 means
    // unset and a value given from outside is kept. This must come before the request for the
    // environment, whose browser processes take it over.
    SetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", L"00000000");
  }
  // Success means just that the request was accepted: the environment arrives later through this
  // thread's message loop, so the caller must run one.
  if (auto asked = state->request_environment(); !asked) {
    why = NoPages::RuntimeCannotStart;
    return Err{asked.error()};
  }
  return std::unique_ptr<WebViews>(new WebViews(std::move(state)));
}

Result<void> WebViews::State::request_environment() {
  // With an error code the call does not throw; the request below is made whatever it says.
  std::error_code ec;
  std::filesystem::create_directories(options.user_data, ec);
  auto options_object = Com<ICoreWebView2EnvironmentOptions>::adopt(new EnvironmentOptions);
  // Held weakly, so that a pending request does not keep the state alive after the views are
  // destroyed.
  std::weak_ptr<State> weak = weak_from_this();
  auto handler = Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                          ICoreWebView2Environment*>::
      make(IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
           [weak](HRESULT code, ICoreWebView2Environment* made) {
             if (auto self = weak.lock()) self->environment_ready(code, made);
             return S_OK;
           });
  environment_pending = true;
  // The null folder selects the installed runtime, the same one whose version start() asked for.
  const HRESULT asked =
      create_environment(nullptr, options.user_data.c_str(), options_object.get(), handler.get());
  if (FAILED(asked)) {
    // No callback follows an immediate failure.
    environment_pending = false;
    return Err{"the Microsoft Edge WebView2 Runtime cannot start: " +
               describe("the environment was refused", asked)};
  }
  return {};
}

// Completes both the first request and the one made after the browser process ended.
void WebViews::State::environment_ready(HRESULT code, ICoreWebView2Environment* made) {
  environment_pending = false;
  if (closed) return;
  if (FAILED(code) || !made) {
    // A success code without an object is described as E_POINTER, as its own code would read as no
    // error. `rebuilding` picks the reason: BrowserLost when pages were already there,
    // RuntimeCannotStart at the first start.
    report("the Microsoft Edge WebView2 Runtime cannot start: " +
               describe("no environment was made", FAILED(code) ? code : E_POINTER),
           rebuilding ? NoPages::BrowserLost : NoPages::RuntimeCannotStart);
    return;
  }
  rebuilding = false;
  // COM lends `made` for the length of the callback, so a reference of our own is needed to use it
  // afterwards.
  environment = Com<ICoreWebView2Environment>::share(made);
  // These are the views added while the environment was on its way or, after a lost browser
  // process, the records that were kept.
  for (auto& [label, view] : views) create_view(view);
}

// ----- the views --------------------------------------------------------------------------------

void WebViews::add(const WindowConfig& config, HWND parent, bool visible) {
  // Without an environment the record just waits in the map, and environment_ready() makes its
  // view. With one, as for a window opened later, creation starts at once.
  auto view = std::make_shared<View>();
  view->config = config;
  view->parent = parent;
  view->visible = visible;
  state_->views[config.label] = view;
  if (state_->environment) state_->create_view(view);
}

// Needs the environment to be set, which both callers see to. The handler holds the record itself,
// not a weak pointer, so controller_ready() can still read its `removed` flag after the window has
// left the map.
void WebViews::State::create_view(const std::shared_ptr<View>& view) {
  std::weak_ptr<State> weak = weak_from_this();
  auto handler = Callback<
      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
      ICoreWebView2Controller*>::make(IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                      [weak, view](HRESULT code, ICoreWebView2Controller* made) {
                                        if (auto self = weak.lock())
                                          self->controller_ready(view, code, made);
                                        return S_OK;
                                      });
  const HRESULT asked = environment->CreateCoreWebView2Controller(view->parent, handler.get());
  // An immediate refusal costs this window its page; the other windows go on.
  if (FAILED(asked)) {
    report("the window " + view->config.label +
           " has no page: " + describe("its web view was refused", asked));
  }
}

void WebViews::State::controller_ready(const std::shared_ptr<View>& view, HRESULT code,
                                       ICoreWebView2Controller* made) {
  // The window went while its controller was being made. Nothing else refers to the new
  // controller, so it is closed here or it would stay in the parent window.
  if (closed || view->removed) {
    if (made) made->Close();
    return;
  }
  if (FAILED(code) || !made) {
    report("the window " + view->config.label + " has no page: " +
           describe("its web view was not made", FAILED(code) ? code : E_POINTER));
    return;
  }
  view->controller = Com<ICoreWebView2Controller>::share(made);
  if (FAILED(made->get_CoreWebView2(view->webview.put())) || !view->webview) {
    report("the window " + view->config.label + " has no page: its controller has no web view");
    // Undone as a whole, so that a view has both its controller and its web view or neither:
    // live() tests the one, fit() and set_visible() the other.
    made->Close();
    view->controller.reset();
    return;
  }
  wire(view);
}

// Settings and handlers go in before the first navigation, so that it already passes through the
// guards and the resource handler.
void WebViews::State::wire(const std::shared_ptr<View>& view) {
  ICoreWebView2* webview = view->webview.get();
  // Transparent before anything is painted (the environment variable covers the first frame).
  if (auto controller2 =
          view->controller.as<ICoreWebView2Controller2>(IID_ICoreWebView2Controller2)) {
    // The first field is alpha, and 0 is fully transparent. The interface is newer than the basic
    // controller, so it is queried for; without it the environment variable's colour stands.
    controller2->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{0, 0, 0, 0});
  }
  Com<ICoreWebView2Settings> settings;
  if (SUCCEEDED(webview->get_Settings(settings.put())) && settings) {
    // The channel needs both of these: its script must run, and its messages must pass in each
    // direction.
    settings->put_IsScriptEnabled(TRUE);
    settings->put_IsWebMessageEnabled(TRUE);
    // Pages get no native objects; they talk to the program through messages and requests to the
    // app's scheme.
    settings->put_AreHostObjectsAllowed(FALSE);
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_AreDefaultContextMenusEnabled(FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_AreDefaultScriptDialogsEnabled(TRUE);
    // Turns off the browser's own shortcuts, such as F5 to reload or Ctrl+P to print. Keys for
    // editing and moving in text still work.
    if (auto settings3 = settings.as<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3)) {
      settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE);
    }
  }
  // The handlers hold neither the views nor this state: the web view holds the handlers.
  std::weak_ptr<State> weak = weak_from_this();
  std::weak_ptr<View> weak_view = view;
  // Each registration overwrites the token, which is fine because no handler is taken off singly:
  // they go with the web view.
  EventRegistrationToken token{};

  // Off the app's origin, in the page or in a frame: cancelled.
  auto guard = Callback<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                        ICoreWebView2NavigationStartingEventArgs*>::
      make(IID_ICoreWebView2NavigationStartingEventHandler,
           [weak, weak_view](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
             auto view = weak_view.lock();
             LPWSTR uri = nullptr;
             // An address that cannot be read is refused like a foreign one. take() runs just when
             // the getter succeeded, and frees the string.
             if (FAILED(args->get_Uri(&uri)) || !is_app_url(take(uri))) {
               args->put_Cancel(TRUE);
               return S_OK;
             }
             // An allowed navigation replaces the page, so it is reported as not ready until
             // NavigationCompleted. A cancelled one returned above without a report, since the
             // page shown stays.
             auto self = weak.lock();
             if (self && view && self->live(*view) && self->events.page_state) {
               self->events.page_state(view->config.label, false);
             }
             return S_OK;
           });
  webview->add_NavigationStarting(guard.get(), &token);
  // Frames get the same check but report no page state: a frame that loads leaves the window's
  // page in place.
  auto frame_guard = Callback<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                              ICoreWebView2NavigationStartingEventArgs*>::
      make(IID_ICoreWebView2NavigationStartingEventHandler,
           [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
             LPWSTR uri = nullptr;
             if (FAILED(args->get_Uri(&uri)) || !is_app_url(take(uri))) args->put_Cancel(TRUE);
             return S_OK;
           });
  webview->add_FrameNavigationStarting(frame_guard.get(), &token);

  auto completed = Callback<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
                            ICoreWebView2NavigationCompletedEventArgs*>::
      make(IID_ICoreWebView2NavigationCompletedEventHandler,
           [weak, weak_view](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
             // Starts as FALSE, so a result that cannot be read does not count as a loaded page.
             BOOL success = FALSE;
             args->get_IsSuccess(&success);
             auto self = weak.lock();
             auto view = weak_view.lock();
             // Together with the guard this gives false at the start and true at a successful end;
             // after a failed load the state stays false.
             if (success && self && view && self->live(*view) && self->events.page_state) {
               self->events.page_state(view->config.label, true);
             }
             return S_OK;
           });
  webview->add_NavigationCompleted(completed.get(), &token);

  auto no_windows = Callback<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                             ICoreWebView2NewWindowRequestedEventArgs*>::
      make(IID_ICoreWebView2NewWindowRequestedEventHandler,
           [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
             // Handled without a new view: no window opens.
             args->put_Handled(TRUE);
             return S_OK;
           });
  webview->add_NewWindowRequested(no_windows.get(), &token);

  auto no_permissions = Callback<ICoreWebView2PermissionRequestedEventHandler, ICoreWebView2*,
                                 ICoreWebView2PermissionRequestedEventArgs*>::
      make(IID_ICoreWebView2PermissionRequestedEventHandler,
           [](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
             // Denied here, so the runtime does not ask the user, for instance about the camera or
             // the location.
             args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
             return S_OK;
           });
  webview->add_PermissionRequested(no_permissions.get(), &token);

  auto messages = Callback<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                           ICoreWebView2WebMessageReceivedEventArgs*>::
      make(IID_ICoreWebView2WebMessageReceivedEventHandler,
           [weak, weak_view](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
             auto self = weak.lock();
             auto view = weak_view.lock();
             if (!self || !view || !self->live(*view) || !self->events.message) return S_OK;
             // A getter that fails yields an empty string and the message is still passed on, so
             // the receiver must be ready for an empty source or an empty JSON text.
             LPWSTR source = nullptr, json = nullptr;
             if (FAILED(args->get_Source(&source))) source = nullptr;
             if (FAILED(args->get_WebMessageAsJson(&json))) json = nullptr;
             const std::string source_text = take(source), json_text = take(json);
             self->events.message(view->config.label, source_text, json_text);
             return S_OK;
           });
  webview->add_WebMessageReceived(messages.get(), &token);

  auto resources = Callback<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                            ICoreWebView2WebResourceRequestedEventArgs*>::
      make(IID_ICoreWebView2WebResourceRequestedEventHandler,
           [weak](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
             // No view is looked up: the answer depends on the address alone.
             if (auto self = weak.lock(); self && !self->closed) self->serve(args);
             return S_OK;
           });
  webview->add_WebResourceRequested(resources.get(), &token);
  // The event fires just for addresses that match a filter, so without this the handler above
  // would not be called. The pattern takes any host and path of the scheme, and the context takes
  // documents, scripts, images and fetches alike.
  webview->AddWebResourceRequestedFilter((text::widen(kAppScheme) + L"://*").c_str(),
                                         COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);

  auto failures = Callback<ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*,
                           ICoreWebView2ProcessFailedEventArgs*>::
      make(IID_ICoreWebView2ProcessFailedEventHandler,
           [weak, weak_view](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
             // The value if the kind cannot be read: the page is then loaded again, as after a
             // lost renderer.
             COREWEBVIEW2_PROCESS_FAILED_KIND kind =
                 COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED;
             args->get_ProcessFailedKind(&kind);
             auto view = weak_view.lock();
             // The first view to report a browser exit clears the web views of all. A report from
             // another view that follows while the new ones are being made finds its view not
             // live, and starts no second environment.
             if (auto self = weak.lock(); self && view && self->live(*view)) {
               self->process_failed(view, kind);
             }
             return S_OK;
           });
  webview->add_ProcessFailed(failures.get(), &token);

  // Both may have changed while the controller was being made: fit() reads the parent's present
  // size, and `visible` holds what set_visible() last stored.
  fit(*view);
  view->controller->put_IsVisible(view->visible ? TRUE : FALSE);

  // The page loads once the channel's script is in place for its document.
  auto navigate =
      Callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT,
               LPCWSTR>::make(IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                              [weak, weak_view](HRESULT code, LPCWSTR) {
                                auto self = weak.lock();
                                auto view = weak_view.lock();
                                // The window may have been removed, or its browser lost, since the
                                // script was handed over.
                                if (!self || !view || !self->live(*view)) return S_OK;
                                if (FAILED(code)) {
                                  // The navigation below still goes ahead: the page appears,
                                  // though without window.__bwChannel.
                                  self->report("the window " + view->config.label +
                                               " has no command channel: " +
                                               describe("its script was refused", code));
                                }
                                const HRESULT went = view->webview->Navigate(
                                    text::widen(page_url(view->config.page)).c_str());
                                if (FAILED(went)) {
                                  self->report("the window " + view->config.label +
                                               " cannot load its page: " +
                                               describe("the navigation was refused", went));
                                }
                                return S_OK;
                              });
  // The runtime runs the script in each document created from then on, so it also reaches pages
  // after a reload.
  const HRESULT added =
      webview->AddScriptToExecuteOnDocumentCreated(kChannelScript, navigate.get());
  if (FAILED(added)) {
    // No completion will come: the page loads without its channel's script.
    report("the window " + view->config.label +
           " has no command channel: " + describe("its script was refused", added));
    webview->Navigate(text::widen(page_url(view->config.page)).c_str());
  }
}

// The app's origin from the embedded pages, with their policy; everything else 404.
void WebViews::State::serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
  Com<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args->get_Request(request.put())) || !request) return;
  LPWSTR uri = nullptr;
  const std::string address = SUCCEEDED(request->get_Uri(&uri)) ? take(uri) : std::string();
  // The answer starts as a 404 and changes just when the address is the app's and an asset is
  // found.
  int status = 404;
  std::string reason = "Not Found", body = "not found";
  std::wstring headers = L"Content-Type: text/plain";
  if (auto path = app_path(address)) {
    // The path without its query or fragment.
    std::string key = path->substr(0, path->find_first_of("?#"));
    // A path of "/index.html?v=2" is cut at index 11 to "/index.html"; without either mark
    // find_first_of gives npos and the path stays whole.
    if (auto asset = serve_asset(*context, key)) {
      status = 200;
      reason = "OK";
      body.assign(asset->body.begin(), asset->body.end());
      headers = L"Content-Type: " + text::widen(asset->mime_type);
      // Header lines are joined by a line break put before each addition, so none is left at the
      // end. An asset without a policy gets no policy line.
      if (!asset->csp.empty())
        headers += L"\r\nContent-Security-Policy: " + text::widen(asset->csp);
    }
  }
  // Added after the branches, so that the 404 carries it too.
  headers += L"\r\nX-Content-Type-Options: nosniff";
  // The stream takes its own copy of the bytes, so `body` may go when this method returns.
  auto stream = Com<IStream>::adopt(SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()),
                                                      static_cast<UINT>(body.size())));
  Com<ICoreWebView2WebResourceResponse> response;
  // The environment makes the response objects, and it is null between the loss of a browser
  // process and the arrival of the new environment.
  if (!environment ||
      FAILED(environment->CreateWebResourceResponse(
          stream.get(), status, text::widen(reason).c_str(), headers.c_str(), response.put())) ||
      !response) {
    report("no answer could be made for " + address);
    return;
  }
  args->put_Response(response.get());
}

namespace {

// Names for the kinds that process_failed() leaves to its default branch. A number without a name
// is shown as it is: 9 gives "unknown (kind 9)".
std::string process_kind_name(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
      return "unresponsive renderer";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED:
      return "utility";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_SANDBOX_HELPER_PROCESS_EXITED:
      return "sandbox helper";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED:
      return "GPU";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_PLUGIN_PROCESS_EXITED:
      return "plug-in";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_BROKER_PROCESS_EXITED:
      return "plug-in broker";
    default:
      return "unknown (kind " + std::to_string(static_cast<int>(kind)) + ")";
  }
}

}  // namespace

void WebViews::State::process_failed(const std::shared_ptr<View>& view,
                                     COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
      // Every view went with the browser: a new environment, then new views. Until each page is
      // in place in its new view, what is sent to it waits, as for a page on its way.
      report("the web view's browser process ended; the pages are made again");
      if (events.page_state) {
        // The handler is called while the map is walked, so it must not remove a window from
        // inside this call.
        for (const auto& [label, each] : views) {
          if (!each->removed) events.page_state(label, false);
        }
      }
      // The records stay in the map with their pointers cleared, which is what environment_ready()
      // makes the new views from.
      close_views();
      // Cleared before the new request, so that a window added meanwhile is just recorded instead
      // of being made in the dead environment.
      environment.reset();
      // Set before the request, as environment_ready() reads it to name the reason if the new
      // environment fails.
      rebuilding = true;
      if (auto asked = request_environment(); !asked) report(asked.error(), NoPages::BrowserLost);
      return;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
    case COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED:
      // The page went with its renderer.
      report("the page of " + view->config.label + " lost its process; it is loaded again");
      if (events.page_state) events.page_state(view->config.label, false);
      // The web view object outlives its renderer, and its handlers and registered script with it,
      // so a reload is enough. Its navigation then reports the page ready again when it completes.
      view->webview->Reload();
      return;
    default:
      // A process the page does not live in (GPU, utility, plug-in...), or one that hangs: the
      // runtime starts it again or the page carries on, so the page is not reloaded, which in a
      // game would blank the overlays.
      report("the web view of " + view->config.label + " reported a failed " +
             process_kind_name(kind) + " process; its page carries on");
      return;
  }
}

// Takes the controllers and web views away but leaves the map alone: after a lost browser process
// the records are used again, while close() clears them itself.
void WebViews::State::close_views() {
  for (auto& [label, view] : views) {
    // Close() ends the view on the browser's side; it comes before the references are dropped, as
    // nothing could call it afterwards.
    if (view->controller) view->controller->Close();
    view->webview.reset();
    view->controller.reset();
  }
}

void WebViews::State::fit(View& view) {
  // Without a controller there is nothing to size yet; wire() calls this again once there is one.
  if (!view.controller || !view.parent) return;
  RECT bounds{};
  GetClientRect(view.parent, &bounds);
  // The view fills the parent's client area, whose rectangle starts at 0,0: a client area of 800
  // by 600 gives 0, 0, 800, 600.
  view.controller->put_Bounds(bounds);
}

void WebViews::remove(const std::string& label) {
  auto found = state_->views.find(label);
  if (found == state_->views.end()) return;
  // A reference of our own, as the erase drops the map's and the record is still needed below.
  auto view = found->second;
  state_->views.erase(found);
  // For a controller still being made: controller_ready() sees this and closes it on arrival.
  view->removed = true;
  if (view->controller) view->controller->Close();
  view->webview.reset();
  view->controller.reset();
}

// A web view counts as live from the moment it is made, before its page has loaded. Success
// therefore means that the message was handed over, not that a script received it; the page_state
// event tells when the page is there.
Result<void> WebViews::post_json(const std::string& label, const std::string& json_text) {
  auto found = state_->views.find(label);
  if (found == state_->views.end() || !state_->live(*found->second)) {
    return Err{"the window " + label + " has no page"};
  }
  const HRESULT posted =
      found->second->webview->PostWebMessageAsJson(text::widen(json_text).c_str());
  if (FAILED(posted)) return Err{describe("the message was not posted", posted)};
  return {};
}

Result<void> WebViews::execute(const std::string& label, const std::string& script) {
  auto found = state_->views.find(label);
  if (found == state_->views.end() || !state_->live(*found->second)) {
    return Err{"the window " + label + " has no page"};
  }
  // No completion handler is given, so the script's result and any exception it throws are not
  // seen here; an error means that the call itself was refused.
  const HRESULT ran = found->second->webview->ExecuteScript(text::widen(script).c_str(), nullptr);
  if (FAILED(ran)) return Err{describe("the script was not run", ran)};
  return {};
}

// For the owner of the window to call when its size changes; an unknown label is ignored.
void WebViews::fit(const std::string& label) {
  if (auto found = state_->views.find(label); found != state_->views.end()) {
    state_->fit(*found->second);
  }
}

void WebViews::set_visible(const std::string& label, bool visible) {
  auto found = state_->views.find(label);
  if (found == state_->views.end()) return;
  // Stored even without a controller: wire() applies it when one arrives, also after a lost
  // browser process.
  found->second->visible = visible;
  if (found->second->controller) found->second->controller->put_IsVisible(visible ? TRUE : FALSE);
}

void WebViews::close() {
  // A second call does nothing, so the destructor can follow an explicit close().
  if (state_->closed) return;
  // The controllers are closed while the environment that made them is still held; then the
  // records and the environment are let go.
  state_->close_views();
  state_->views.clear();
  state_->environment.reset();
  // From here on live() is false for all views, and a completion that still finds the state makes
  // no new view.
  state_->closed = true;
}

WebViews::~WebViews() { close(); }

}  // namespace bw::shell::win32
