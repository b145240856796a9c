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
#include <set>
#include <thread>
#include <vector>

#include "shell/core/assets.h"
#include "shell/gtk/loop_calls.h"
#include "shell/gtk/tray.h"
#include "shell/gtk/x11_input.h"
#include "shell/shell.h"

namespace bw::shell::gtk {

class GtkBackend : public Backend {
 public:
  // What answers the app's custom scheme; the embedded pages unless a test brings its own.
  using AssetServer = std::function<Result<AssetResponse>(const AppContext&, std::string_view)>;
  explicit GtkBackend(AssetServer serve = serve_asset);
  ~GtkBackend() override;

  Result<int> run(const AppContext& context, Hooks hooks) override;
  void request_exit(int code) override;
  void post(std::function<void()> fn) override;
  Result<void> emit(const std::string& target, const std::string& event,
                    const Json& payload) override;

  bool has_window(const std::string& label) const override;
  Result<void> show(const std::string& label) override;
  Result<void> hide(const std::string& label) override;
  Result<void> unminimize(const std::string& label) override;
  Result<void> minimize(const std::string& label) override;
  Result<void> toggle_maximize(const std::string& label) override;
  Result<void> set_focus(const std::string& label) override;
  Result<void> close(const std::string& label) override;
  Result<void> start_dragging(const std::string& label) override;
  Result<void> set_size(const std::string& label, Size size) override;
  Result<void> set_position(const std::string& label, Point position) override;
  Result<void> set_ignore_cursor_events(const std::string& label, bool ignore) override;
  Result<void> set_no_activate(const std::string& label, bool no_activate) override;
  Result<void> show_no_activate(const std::string& label) override;
  Result<Point> outer_position(const std::string& label) const override;
  Result<Size> outer_size(const std::string& label) const override;
  Result<Size> inner_size(const std::string& label) const override;
  Result<bool> is_visible(const std::string& label) const override;
  Result<bool> is_maximized(const std::string& label) const override;
  Result<bool> is_minimized(const std::string& label) const override;
  Result<double> scale_factor(const std::string& label) const override;
  Result<std::optional<Monitor>> current_monitor(const std::string& label) const override;
  Result<std::optional<Monitor>> primary_monitor() const override;
  Result<std::vector<Monitor>> available_monitors() const override;
  Result<void> create_tray(TraySpec spec) override;
  const InputState& input() const override;

  // One window with its web view. Touched on the loop thread only.
  struct Win {
    GtkBackend* backend = nullptr;
    WindowConfig config;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    bool ignore_cursor = false;
    bool minimized = false;
    // Events wait here until the page can receive them (see web.cpp).
    bool page_ready = false;
    std::vector<std::string> pending_scripts;
  };

 private:
  // ----- loop (backend.cpp) -----
  static gboolean start_cb(gpointer self);
  void start();
  bool on_loop_thread() const;
  // Runs `fn` on the loop thread and waits for its result.
  template <typename T>
  Result<T> call_on_loop(std::function<Result<T>()> fn) const;
  // Runs `op` with the window on the loop thread and waits for its result.
  template <typename T>
  Result<T> query(const std::string& label, std::function<Result<T>(Win&)> op) const;
  // Runs `op` with the window on the loop thread without waiting (in call order).
  Result<void> act(const std::string& label, std::function<void(Win&)> op);
  Win* find(const std::string& label) const;

  // ----- windows (backend.cpp) -----
  void create_window(const WindowConfig& config, WebKitWebView* related);
  void window_closed(Win& win);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer win);
  static void on_destroy(GtkWidget*, gpointer win);
  static gboolean on_map(GtkWidget*, GdkEvent*, gpointer win);
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer win);
  static gboolean on_focus(GtkWidget*, GdkEventFocus* event, gpointer win);
  static gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer);
  static void apply_input_shape(Win& win);
  static void set_size_hints(Win& win, int width, int height);
  int scale_of(const Win& win) const;
  Monitor monitor_info(GdkMonitor* monitor) const;

  // ----- web (web.cpp) -----
  void create_web_context();
  WebKitWebView* create_view(Win& win, WebKitWebView* related);
  static void on_app_scheme(WebKitURISchemeRequest* request, gpointer self);
  static void on_ipc_scheme(WebKitURISchemeRequest* request, gpointer self);
  void serve_page(WebKitURISchemeRequest* request);
  void serve_command(WebKitURISchemeRequest* request);
  Win* window_of_view(WebKitWebView* view) const;
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer win);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                        gpointer win);
  static void page_ready(Win& win);
  void dispatch(Win& win, const std::string& script);

  AssetServer serve_;
  const AppContext* context_ = nullptr;
  Hooks hooks_;
  GMainLoop* loop_ = nullptr;
  std::thread::id loop_thread_;
  mutable LoopCalls calls_;
  std::unique_ptr<X11Input> input_;
  std::unique_ptr<Tray> tray_;
  WebKitWebContext* web_context_ = nullptr;
  WebKitSettings* web_settings_ = nullptr;
  std::map<std::string, std::unique_ptr<Win>> windows_;  // loop thread only
  std::optional<std::string> start_error_;

  mutable std::mutex mu_;         // guards the two fields below
  std::set<std::string> labels_;  // the windows that exist, for checks from any thread
  std::optional<int> exit_code_;
};

}  // namespace bw::shell::gtk
