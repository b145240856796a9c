// The pages of the Windows backend: one WebView2 environment for every window, one controller and
// web view per window, on the loop thread (which must be in a single-threaded COM apartment).
//
// The pages come from the app's own origin (brindleway://localhost, a custom scheme registered
// with the environment) and are served from the embedded pages with their content security
// policy; nothing else is served. Each page gets the direct channel for its commands over
// chrome.webview.postMessage; the window's label comes from the view that raised the message,
// never from the message. Navigation off the app's origin, new windows and every permission are
// refused; developer tools, the context menu, zoom and the browser's keys are off.
//
// WebView2Loader.dll is loaded by its full path at run time. Without a runtime its calls fail at
// once and no callback follows: `start` answers that error, and nothing waits.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "shell/shell.h"

namespace bw::shell::win32 {

// Why no page can be shown, each with its own words and remedy for the player.
enum class NoPages {
  LoaderMissing,       // WebView2Loader.dll is missing or damaged: a damaged install
  RuntimeMissing,      // no WebView2 Runtime is installed
  RuntimeCannotStart,  // a runtime is there but its environment could not be made
  BrowserLost,         // the runtime's browser process ended and could not be started again
};

// What the web views tell their owner, always on the loop thread.
struct WebViewEvents {
  // A message on a page's direct channel: the window, the page's address, the message (JSON text).
  std::function<void(const std::string& label, const std::string& source, const std::string& json)>
      message;
  // A window's page is in place (loaded), or a new document is on its way (not in place).
  std::function<void(const std::string& label, bool in_place)> page_state;
  // Something the owner should log: a view that could not be made, a crashed process; with
  // `no_pages` when no page will come at all, and why.
  std::function<void(const std::string& text, std::optional<NoPages> no_pages)> error;
};

struct WebViewOptions {
  std::filesystem::path loader;     // WebView2Loader.dll
  std::filesystem::path user_data;  // the environment's data folder
};

class WebViews {
 public:
  // Loads the loader and asks for the environment; the views come once it is there. An error
  // here means that no view will come (no runtime, no loader), and `why` says which.
  static Result<std::unique_ptr<WebViews>> start(const AppContext& context, WebViewOptions options,
                                                 WebViewEvents events, NoPages& why);
  ~WebViews();
  WebViews(const WebViews&) = delete;
  WebViews& operator=(const WebViews&) = delete;

  // The view of a window, filling its client area and loading its page; made as soon as the
  // environment is there. `visible` is the window's state now.
  void add(const WindowConfig& config, HWND parent, bool visible);
  // The window is gone: its view is closed, and what it still had to receive is dropped.
  void remove(const std::string& label);
  // Hands a JSON message to the window's page (the direct channel's answers).
  Result<void> post_json(const std::string& label, const std::string& json_text);
  // Runs a script in the window's page (the events).
  Result<void> execute(const std::string& label, const std::string& script);
  // The view follows its window's client area and visibility.
  void fit(const std::string& label);
  void set_visible(const std::string& label, bool visible);
  // Every view and the environment closed and released; the loader stays loaded.
  void close();

  struct State;

 private:
  explicit WebViews(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// The words of the main window when no page can be shown, one text and remedy for each reason.
inline constexpr const wchar_t* kNoRuntimeText =
    L"Brindleway cannot show its pages: the Microsoft Edge WebView2 Runtime is missing on this "
    L"computer.\r\n\r\nInstall the WebView2 Runtime from Microsoft, then start Brindleway again.";
inline constexpr const wchar_t* kNoLoaderText =
    L"Brindleway cannot show its pages: WebView2Loader.dll, one of Brindleway's own files, is "
    L"missing or damaged.\r\n\r\nReinstall Brindleway, then start it again.";
inline constexpr const wchar_t* kRuntimeCannotStartText =
    L"Brindleway cannot show its pages: the Microsoft Edge WebView2 Runtime is installed but did "
    L"not start.\r\n\r\nRestart the computer, then start Brindleway again. If that does not "
    L"help, repair the WebView2 Runtime in Windows Settings, under Apps.";
inline constexpr const wchar_t* kBrowserLostText =
    L"Brindleway's pages stopped: the Microsoft Edge WebView2 Runtime ended and could not start "
    L"again.\r\n\r\nTry again, or quit Brindleway and start it again. If it keeps happening, "
    L"restart the computer.";
const wchar_t* no_pages_text(NoPages why);

// The loader beside the running executable.
std::filesystem::path default_loader_path();

}  // namespace bw::shell::win32
