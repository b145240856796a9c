#include "shell/win32/backend.h"

#include <objbase.h>

#include <utility>

#include "shell/core/bridge.h"
#include "shell/core/loop_answer.h"
#include "shell/core/page_events.h"
#include "shell/win32/window.h"

namespace bw::shell::win32 {

class Win32Backend::Win : public NativeWindow, public std::enable_shared_from_this<Win> {
 public:
  Win(Win32Backend& backend, std::string label) : backend_(backend), label_(std::move(label)) {}

  const std::string& label() const { return label_; }
  const WindowConfig& config() const { return config_; }

  // Creates the native window, hidden; on the loop thread.
  Result<void> create(const WindowConfig& config) {
    config_ = config;
    auto made = Win32Window::create(config, [this](WindowEvent& event) { on_event(event); });
    if (!made) return Err{made.error()};
    native_ = std::move(*made);
    return {};
  }
  // From now on its events reach the application (none while it is being made).
  void attach() { attached_ = true; }
  // Destroys the native window without reporting it; on the loop thread.
  void destroy() {
    attached_ = false;
    native_.reset();
  }
  // On the loop thread, while it exists.
  Win32Window* native() const { return alive() ? native_.get() : nullptr; }
  // The events for its page, on the loop thread.
  PageEvents page_events;

  Result<void> show() override {
    return shown([](Win32Window& w) { return w.show(); });
  }
  Result<void> hide() override {
    return shown([](Win32Window& w) { return w.hide(); });
  }
  Result<void> unminimize() override {
    return shown([](Win32Window& w) { return w.unminimize(); });
  }
  Result<void> minimize() override {
    return shown([](Win32Window& w) { return w.minimize(); });
  }
  Result<void> toggle_maximize() override {
    return act([](Win32Window& w) { return w.toggle_maximize(); });
  }
  Result<void> set_focus() override {
    return act([](Win32Window& w) { return w.set_focus(); });
  }
  Result<void> close() override {
    return act([](Win32Window& w) { return w.close(); });
  }
  Result<void> start_dragging() override {
    return act([](Win32Window& w) { return w.start_dragging(); });
  }
  Result<void> set_size(Size size) override {
    return act([size](Win32Window& w) { return w.set_size(size); });
  }
  Result<void> set_position(Point position) override {
    return act([position](Win32Window& w) { return w.set_position(position); });
  }
  Result<void> set_ignore_cursor_events(bool ignore) override {
    return act([ignore](Win32Window& w) { return w.set_ignore_cursor_events(ignore); });
  }
  Result<void> set_no_activate(bool no_activate) override {
    return act([no_activate](Win32Window& w) { return w.set_no_activate(no_activate); });
  }
  Result<void> show_no_activate() override {
    return shown([](Win32Window& w) { return w.show_no_activate(); });
  }
  Result<Point> outer_position() const override {
    return query<Point>([](const Win32Window& w) { return w.outer_position(); });
  }
  Result<Size> outer_size() const override {
    return query<Size>([](const Win32Window& w) { return w.outer_size(); });
  }
  Result<Size> inner_size() const override {
    return query<Size>([](const Win32Window& w) { return w.inner_size(); });
  }
  Result<bool> is_visible() const override {
    return query<bool>([](const Win32Window& w) { return w.is_visible(); });
  }
  Result<bool> is_maximized() const override {
    return query<bool>([](const Win32Window& w) { return w.is_maximized(); });
  }
  Result<bool> is_minimized() const override {
    return query<bool>([](const Win32Window& w) { return w.is_minimized(); });
  }
  Result<double> scale_factor() const override {
    return query<double>([](const Win32Window& w) { return w.scale_factor(); });
  }
  Result<std::optional<Monitor>> current_monitor() const override {
    return query<std::optional<Monitor>>([](const Win32Window& w) { return w.current_monitor(); });
  }

 private:
  bool alive() const { return native_ && native_->exists(); }

  // On the loop thread the operation runs now and answers; from another thread it is queued in
  // call order and answers at once, as on the other backends.
  Result<void> act(std::function<Result<void>(Win32Window&)> op) {
    if (backend_.on_loop_thread()) {
      return alive() ? op(*native_) : Result<void>(window_not_found(label_));
    }
    backend_.calls_.post([self = shared_from_this(), op = std::move(op)](bool on_loop) {
      if (on_loop && self->alive()) (void)op(*self->native_);
    });
    return {};
  }

  // An operation after which the view follows the window's visibility.
  Result<void> shown(std::function<Result<void>(Win32Window&)> op) {
    return act([this, op = std::move(op)](Win32Window& w) {
      auto done = op(w);
      if (backend_.views_) {
        backend_.views_->set_visible(label_, IsWindowVisible(w.hwnd()) && !IsIconic(w.hwnd()));
      }
      return done;
    });
  }

  template <typename T>
  Result<T> query(std::function<Result<T>(const Win32Window&)> op) const {
    auto self = shared_from_this();
    return backend_.call_on_loop<T>([self, op = std::move(op)]() -> Result<T> {
      return self->alive() ? op(*self->native_) : Result<T>(window_not_found(self->label_));
    });
  }

  void on_event(WindowEvent& event) {
    if (!attached_) return;
    if (event.kind == WindowEvent::Kind::Destroyed) {
      attached_ = false;
      backend_.window_destroyed(*this);
      return;
    }
    if (event.kind == WindowEvent::Kind::Resized && backend_.views_) backend_.views_->fit(label_);
    backend_.window_event(label_, event);
  }

  Win32Backend& backend_;
  const std::string label_;
  // On the loop thread only:
  std::unique_ptr<Win32Window> native_;
  WindowConfig config_;
  bool attached_ = false;
};

Win32Backend::Win32Backend(std::filesystem::path loader) : loader_(std::move(loader)) {}

Win32Backend::~Win32Backend() {
  // Whoever still waits on a call hears that the loop is over.
  calls_.close();
}

// ----- loop -----------------------------------------------------------------------------------

bool Win32Backend::on_loop_thread() const { return loop_thread_.load() == GetCurrentThreadId(); }

template <typename T>
Result<T> Win32Backend::call_on_loop(std::function<Result<T>()> fn) const {
  if (on_loop_thread()) return fn();
  return wait_for_loop(calls_, std::move(fn));
}

// The windows (hidden), the setup hook, then the messages until a quit. Calls made before the
// loop wait and run once it does (after the setup hook); calls made after it are failed.
Result<void> Win32Backend::run_impl(const AppContext& context) {
  loop_thread_ = GetCurrentThreadId();
  // WebView2 runs in the loop thread's single-threaded apartment.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (auto opened = calls_.open(); !opened) {
    stop();
    return opened;
  }
  for (const auto& config : context.config.windows) {
    auto win = std::make_shared<Win>(*this, config.label);
    if (auto made = win->create(config); !made) {
      stop();
      return made;
    }
    created_.push_back(win);
    add_window(config.label, win);
    win->attach();
  }
  context_ = &context;
  start_pages(context);
  if (auto started = ready(); !started) {
    stop();
    if (SUCCEEDED(com)) CoUninitialize();
    return started;
  }
  setup_done_ = true;
  for (const auto& line : std::exchange(held_lines_, {})) write_log(line);
  // An exit asked for before or during the setup hook ends the run here.
  if (!exit_code()) {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  stop();
  if (SUCCEEDED(com)) CoUninitialize();
  return {};
}

void Win32Backend::stop() {
  calls_.close();
  context_ = nullptr;
  no_pages_.reset();
  tray_.reset();
  if (views_) views_->close();
  views_.reset();
  for (auto& win : created_) {
    remove_window(win->label());
    win->destroy();
  }
  created_.clear();
  loop_thread_ = 0;
}

void Win32Backend::quit_impl() {
  // In the queue, behind the calls made before it. Asked for before the loop runs, the run looks
  // at the exit code instead.
  calls_.post([](bool on_loop) {
    if (on_loop) PostQuitMessage(0);
  });
}

void Win32Backend::post_impl(std::function<void()> fn) {
  calls_.post([fn = std::move(fn)](bool on_loop) {
    if (on_loop) fn();
  });
}

// ----- windows, monitors, tray, input ---------------------------------------------------------

void Win32Backend::window_destroyed(Win& win) {
  const std::string label = win.label();
  if (views_) views_->remove(label);
  remove_window(label);
  WindowEvent event{WindowEvent::Kind::Destroyed};
  window_event(label, event);
}

Result<void> Win32Backend::emit_impl(const std::string&, const std::string& event,
                                     const Json& payload) {
  // Every page listens for any target, so every window gets every event, hidden ones too; a page
  // that is not in place yet gets it once it is.
  std::string script = dispatch_script(event, payload);
  calls_.post([this, script](bool on_loop) {
    if (!on_loop || !views_) return;
    for (const auto& win : created_) {
      if (!win->native() || win->page_events.hold(script)) continue;
      (void)views_->execute(win->label(), script);
    }
  });
  return {};
}

// ----- pages ------------------------------------------------------------------------------------

void Win32Backend::log_error(const std::string& text) {
  if (!setup_done_) {
    held_lines_.push_back(text);
    return;
  }
  write_log(text);
}

void Win32Backend::write_log(const std::string& text) {
  if (app_log("ERROR", text)) return;
  if (!logger_) logger_ = log::Logger::create(log_dir_);
  logger_->write("ERROR", text);
}

Win32Backend::Win* Win32Backend::find(const std::string& label) const {
  for (const auto& win : created_) {
    if (win->label() == label && win->native()) return win.get();
  }
  return nullptr;
}

void Win32Backend::start_pages(const AppContext& context) {
  if (auto logs = app_log_folder(context.config.identifier)) log_dir_ = std::move(*logs);
  WebViewOptions options;
  options.loader = loader_.empty() ? default_loader_path() : loader_;
  if (auto base = xdg_data_home())
    options.user_data = *base / context.config.identifier / "webview";
  WebViewEvents events;
  events.message = [this](const std::string& label, const std::string& source,
                          const std::string& json) { page_message(label, source, json); };
  events.page_state = [this](const std::string& label, bool in_place) {
    page_state(label, in_place);
  };
  events.error = [this](const std::string& text, std::optional<NoPages> none) {
    if (none) {
      no_pages(text, *none);
    } else {
      log_error(text);
    }
  };
  NoPages why = NoPages::RuntimeMissing;
  auto views = WebViews::start(context, std::move(options), std::move(events), why);
  if (!views) {
    no_pages(views.error(), why);
    return;
  }
  views_ = std::move(*views);
  for (const auto& win : created_) {
    if (auto* native = win->native()) {
      const HWND hwnd = native->hwnd();
      views_->add(win->config(), hwnd, IsWindowVisible(hwnd) && !IsIconic(hwnd));
    }
  }
}

void Win32Backend::no_pages(const std::string& why, NoPages reason) {
  log_error(why);
  no_pages_ = reason;
  Win* main = find("main");
  if (!main) return;
  main->native()->show_message(no_pages_text(reason), [this](Win32Window::MessageAction action) {
    if (action == Win32Window::MessageAction::Quit) {
      request_exit(0);
    } else {
      retry_pages();
    }
  });
}

void Win32Backend::later_launch() { retry_pages(); }

void Win32Backend::retry_pages() {
  if (!no_pages_ || !context_) return;
  no_pages_.reset();
  if (views_) views_->close();
  views_.reset();
  start_pages(*context_);
}

void Win32Backend::page_state(const std::string& label, bool in_place) {
  Win* win = find(label);
  if (!win) return;
  if (!in_place) {
    win->page_events.loading();
    return;
  }
  // The page is there: the words that stood in its place go.
  if (win->native()->shows_message()) {
    win->native()->clear_message();
    if (views_) views_->fit(label);
  }
  for (const auto& script : win->page_events.in_place()) (void)views_->execute(label, script);
}

void Win32Backend::page_message(const std::string& label, const std::string& source,
                                const std::string& json) {
  auto read = read_channel_message(json);
  if (auto* refused = std::get_if<ChannelRefusal>(&read)) {
    answer(label, refused->id, refused->refusal.status, answer_text(Json(refused->refusal.error)));
    return;
  }
  auto& call = std::get<ChannelCall>(read);
  if (auto refusal = refuse_channel(source, call.command)) {
    answer(label, call.id, refusal->status, answer_text(Json(refusal->error)));
    return;
  }
  if (call.command == kListenCommand) page_state(label, true);
  auto invocation =
      page_invocation(call.command, call.body, label,
                      [this, label, id = call.id](int status, const std::string& json_text) {
                        calls_.post([this, label, id, status, json_text](bool on_loop) {
                          if (on_loop) answer(label, id, status, json_text);
                        });
                      });
  if (!invocation) {
    answer(label, call.id, 400, answer_text(Json(invocation.error())));
    return;
  }
  call_command(std::move(*invocation));
}

// An answer for a window that is gone, or whose page is gone, is dropped.
void Win32Backend::answer(const std::string& label, const Json& id, int status,
                          const std::string& json_text) {
  if (views_ && find(label)) (void)views_->post_json(label, channel_answer(id, status, json_text));
}

Result<std::optional<Monitor>> Win32Backend::primary_monitor_impl() const {
  return win32::primary_monitor();
}

Result<std::vector<Monitor>> Win32Backend::available_monitors_impl() const {
  return win32::available_monitors();
}

Result<void> Win32Backend::create_tray_impl(TraySpec spec) {
  auto shared = std::make_shared<TraySpec>(std::move(spec));
  // The icon's window belongs to the loop thread, which hears its messages.
  return call_on_loop<void>([this, shared]() -> Result<void> {
    tray_.reset();
    auto tray = TrayIcon::create(std::move(*shared));
    if (!tray) return Err{tray.error()};
    tray_ = std::move(*tray);
    return {};
  });
}

const InputState& Win32Backend::input_impl() const { return input_; }

}  // namespace bw::shell::win32
