// The Windows backend: the message loop of the thread that runs it, the configured windows
// (created hidden, with their styles), the tray and the input reads.
//
// Every native operation runs on the loop thread, whichever thread asks: an operation that waits
// for nothing (show, move, close...) is queued and returns at once, a read waits for the loop's
// answer. No other thread ever touches a window, so a thread that Windows would otherwise make
// wait on the loop thread (SendMessage, SetWindowPos of another thread's window) cannot hold it.
//
// Each window shows its page through WebView2 (web_view.h); without a runtime the windows stay,
// the main window says what is missing, and the tray and the single instance work as ever.
#pragma once

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "log/log.h"
#include "shell/backend.h"
#include "shell/win32/input.h"
#include "shell/win32/loop_calls.h"
#include "shell/win32/tray.h"
#include "shell/win32/web_view.h"

namespace bw::shell::win32 {

class Win32Backend : public Backend {
 public:
  // `loader`: the WebView2Loader.dll to load, the one beside the executable if empty.
  explicit Win32Backend(std::filesystem::path loader = {});
  ~Win32Backend() override;
  // Tries the pages again when none could be shown.
  void later_launch() override;

  // One configured window over its native window (window.h).
  class Win;

 private:
  // Runs `fn` on the loop thread and waits for its answer: at once on the loop thread, "the
  // event loop has ended" once the loop is over.
  template <typename T>
  Result<T> call_on_loop(std::function<Result<T>()> fn) const;
  bool on_loop_thread() const;
  // A window that Windows destroyed: out of the set, then its listeners hear of it.
  void window_destroyed(Win& win);
  // After the loop (or a failed start): no calls, no tray, no views, no windows.
  void stop();

  // ----- pages -----
  void start_pages(const AppContext& context);
  // No page can be shown: the log says why, the main window says it in plain words, with "Try
  // again" and "Quit".
  void no_pages(const std::string& why, NoPages reason);
  // A new environment and new views, when no page could be shown.
  void retry_pages();
  // Through the application's logger once its setup hook has run (so the start line comes
  // first); held until then. A logger of the backend's own only for an application without one.
  void log_error(const std::string& text);
  void write_log(const std::string& text);
  Win* find(const std::string& label) const;
  void page_state(const std::string& label, bool in_place);
  void page_message(const std::string& label, const std::string& source, const std::string& json);
  void answer(const std::string& label, const Json& id, int status, const std::string& json_text);

  // ----- the native operations -----
  Result<void> run_impl(const AppContext& context) override;
  void quit_impl() override;
  void post_impl(std::function<void()> fn) override;
  Result<void> emit_impl(const std::string& target, const std::string& event,
                         const Json& payload) override;
  Result<std::optional<Monitor>> primary_monitor_impl() const override;
  Result<std::vector<Monitor>> available_monitors_impl() const override;
  Result<void> create_tray_impl(TraySpec spec) override;
  const InputState& input_impl() const override;

  mutable LoopCalls calls_;
  std::atomic<DWORD> loop_thread_{0};  // 0 while no loop runs
  Win32Input input_;
  // On the loop thread only:
  std::unique_ptr<TrayIcon> tray_;
  std::filesystem::path loader_;
  std::shared_ptr<log::Logger> logger_;  // only when the application keeps no log
  std::optional<std::filesystem::path> log_dir_;
  bool setup_done_ = false;
  std::vector<std::string> held_lines_;  // written once the setup hook has run
  const AppContext* context_ = nullptr;
  std::optional<NoPages> no_pages_;  // why no page can be shown, while none can
  std::unique_ptr<WebViews> views_;
  // Every window of this run, destroyed ones too: a window that Windows destroys is still inside
  // its own window procedure when it reports its end.
  std::vector<std::shared_ptr<Win>> created_;
};

}  // namespace bw::shell::win32
