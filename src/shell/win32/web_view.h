// The web view inside a native window: what the Windows backend needs of one. Its implementation
// over WebView2 is not part of this build: the WebView2 SDK comes only through NuGet, and neither
// Debian nor npm carries it. Nothing stands in for it, so the Windows build shows no pages yet.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "shell/shell.h"

namespace bw::shell::win32 {

class WebView {
 public:
  virtual ~WebView() = default;
  // Loads a page of the embedded pages ("index.html"), served from the program's own origin
  // with the content security policy and its script hashes.
  virtual Result<void> navigate(const std::string& page) = 0;
  // Hands a message of the command bridge (JSON text) to the page.
  virtual Result<void> post_message(const std::string& json_text) = 0;
  // Fills the window's client area, in physical pixels.
  virtual void set_bounds(Size size) = 0;
};

// Makes the web view of a window; `on_message` receives what its page sends to the bridge (JSON
// text), on the window's thread.
using WebViewFactory = std::function<Result<std::unique_ptr<WebView>>(
    HWND parent, const WindowConfig& config, std::function<void(std::string)> on_message)>;

}  // namespace bw::shell::win32
