// The GTK backend: six GTK windows with related WebKit views on one web context, the app's
// custom scheme and the command channel, events into the pages, the tray and X11 input.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/backend.h"
#include "shell/core/assets.h"
#include "shell/core/page_events.h"
#include "shell/gtk/c_allocator.h"
#include "shell/gtk/loop_calls.h"
#include "shell/gtk/tray.h"
#include "shell/gtk/x11_input.h"

namespace bw::shell::gtk {

class GtkBackend : public Backend {
 public:
  // What answers the app's custom scheme; the embedded pages unless a test brings its own.
  using AssetServer = std::function<Result<AssetResponse>(const AppContext&, std::string_view)>;
  explicit GtkBackend(AssetServer serve = serve_asset);
  ~GtkBackend() override;

  // One window with its web view. Its fields are touched on the loop thread only; its
  // operations may be called from any thread and run on the loop thread.
  class Win : public NativeWindow, public std::enable_shared_from_this<Win> {
   public:
    Result<void> show() override;
    Result<void> hide() override;
    Result<void> unminimize() override;
    Result<void> minimize() override;
    Result<void> toggle_maximize() override;
    Result<void> set_focus() override;
    Result<void> close() override;
    Result<void> start_dragging() override;
    Result<void> set_size(Size size) override;
    Result<void> set_position(Point position) override;
    Result<void> set_ignore_cursor_events(bool ignore) override;
    Result<void> set_no_activate(bool no_activate) override;
    Result<void> show_no_activate() override;
    Result<Point> outer_position() const override;
    Result<Size> outer_size() const override;
    Result<Size> inner_size() const override;
    Result<bool> is_visible() const override;
    Result<bool> is_maximized() const override;
    Result<bool> is_minimized() const override;
    Result<double> scale_factor() const override;
    Result<std::optional<Monitor>> current_monitor() const override;

    GtkBackend* backend = nullptr;
    WindowConfig config;
    GtkWindow* window = nullptr;  // null once the window is destroyed
    WebKitWebView* view = nullptr;
    bool ignore_cursor = false;
    bool minimized = false;
    // Events wait here until the page can receive them (see web.cpp).
    PageEvents page_events;

   private:
    // Runs `op` on the loop thread without waiting (in call order), while the window lives.
    Result<void> act(std::function<void(Win&)> op);
    // Runs `op` on the loop thread and waits for its result.
    template <typename T>
    Result<T> query(std::function<Result<T>(Win&)> op) const;
  };

 private:
  // ----- loop (backend.cpp) -----
  static gboolean start_cb(gpointer self);
  void start();
  bool on_loop_thread() const;
  // Runs `fn` on the loop thread and waits for its result.
  template <typename T>
  Result<T> call_on_loop(std::function<Result<T>()> fn) const;
  // The windows that exist; on the loop thread.
  std::vector<std::shared_ptr<Win>> gtk_windows() const;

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

  // ----- windows (backend.cpp) -----
  Win& create_window(const WindowConfig& config, WebKitWebView* related);
  void window_closed(Win& win);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer win);
  static void on_destroy(GtkWidget*, gpointer win);
  static gboolean on_map(GtkWidget*, GdkEvent*, gpointer win);
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer win);
  static gboolean on_focus(GtkWidget*, GdkEventFocus* event, gpointer win);
  static gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer);
  static void apply_input_shape(Win& win);
  static void set_size_hints(Win& win, int width, int height);
  static int scale_of(const Win& win);
  static Monitor monitor_info(GdkMonitor* monitor);

  // ----- web (web.cpp) -----
  void create_web_context();
  WebKitWebView* create_view(Win& win, WebKitWebView* related);
  static void on_app_scheme(WebKitURISchemeRequest* request, gpointer self);
  static void on_ipc_scheme(WebKitURISchemeRequest* request, gpointer self);
  void serve_page(WebKitURISchemeRequest* request);
  void serve_command(WebKitURISchemeRequest* request);
  // A page's answer: whether the loop still runs (nothing may be sent otherwise), the status
  // and the JSON text. Called once, on the loop thread.
  using PageAnswer = std::function<void(bool on_loop, int status, const std::string& json_text)>;
  // Runs a command that a page of `win` called through either door: the command channel's
  // scheme or the web extension's direct channel.
  void run_page_command(Win& win, const std::string& command, const Bytes& body,
                        const PageAnswer& answer);
  static gboolean on_view_message(WebKitWebView*, WebKitUserMessage* message, gpointer win);
  Win* window_of_view(WebKitWebView* view) const;
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer win);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                        gpointer win);
  static void page_ready(Win& win);
  void dispatch(Win& win, const std::string& script);
  static gboolean on_extension_message(WebKitWebContext*, WebKitUserMessage* message,
                                       gpointer self);

  AssetServer serve_;
  const AppContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread::id loop_thread_;
  mutable LoopCalls calls_;
  std::unique_ptr<X11Input> input_;
  std::unique_ptr<Tray> tray_;
  WebKitWebContext* web_context_ = nullptr;
  WebKitSettings* web_settings_ = nullptr;
  // Whether the web process has the program's web extension, which runs an event in several
  // pages at once; without it each view evaluates the event's script on its own.
  bool extension_ready_ = false;
  // The allocator's free memory goes back to the system once the pages' loads are over, and then
  // every minute.
  TrimWhenQuiet trim_{kTrimAfterLoadsMs, kTrimEveryMs};
  std::optional<std::string> start_error_;
};

}  // namespace bw::shell::gtk
