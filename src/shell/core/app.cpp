// The application core: builder, handles, windows, the state registry and command routing.
#include "shell/core/app.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "base/thread_name.h"
#include "log/log.h"
#include "shell/core/instance.h"
#include "shell/system.h"

namespace bw::shell {

// ----- StateRegistry --------------------------------------------------------------------------

std::vector<std::string> StateRegistry::registration_order() const {
  // The copy is made while the lock is still held, so a caller can walk the list freely while
  // another thread registers more types.
  std::lock_guard lock(mu_);
  return order_;
}

// Does not return: `fatal` ends the process, and the death test sees exit code 101 with the type's
// name on stderr.
void StateRegistry::fatal_missing(const std::string& name) {
  fatal("state not managed for type " + name + "; register it with the state registry first");
}

std::string StateRegistry::demangle(const char* mangled) {
  int status = 0;
  // Given a null buffer, `__cxa_demangle` allocates the text with malloc, so the owner must
  // release it with `std::free` and not with delete.
  std::unique_ptr<char, void (*)(void*)> out(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  // A name that cannot be demangled is passed on as it came, so the message still names the type
  // in some form.
  return status == 0 && out ? std::string(out.get()) : std::string(mangled);
}

// ----- Plug-ins -------------------------------------------------------------------------------

namespace {
// Both `Builder::single_instance` and `Builder::run` use this name: the first puts it in the
// plug-in list, the second looks for it there to decide whether to claim the instance.
constexpr const char* kSingleInstance = "single-instance";
}  // namespace

// ----- App ------------------------------------------------------------------------------------

App::App(AppContext ctx, std::unique_ptr<Backend> be, std::shared_ptr<StateRegistry> st,
         std::vector<std::string> a)
    : context(std::move(ctx)), backend(std::move(be)), states(std::move(st)), args(std::move(a)) {}

// The pool is ended in the body, while the other members are still alive for the queued tasks.
// Left to member destruction, `pool_mu_` would go before the pool, because it is declared after
// it. No shared_ptr to the App is left by now, so a task that holds a weak_ptr finds it empty.
App::~App() {
  // The tasks still queued run to their end before the threads do.
  pool_.reset();
}

// The command's prefix decides first. A "plugin:" call goes to `route_shell_command` whatever its
// origin, together with the flag that tells the origin; the other calls must be local and then go
// to the program's handler.
void App::route(Invocation call) {
  AppHandle handle(shared_from_this());
  if (call.command.rfind("plugin:", 0) == 0) {
    route_shell_command(handle, plugins, window(call.window), call);
    return;
  }
  // Refused before the handler is asked, so the handler gets no call from a foreign origin.
  if (!call.local_origin) {
    call.responder.reject("Command " + call.command + " not allowed by ACL");
    return;
  }
  // True from the handler means that it took the call. It may answer later from a task, because
  // copies of the Responder share one channel. False, or no handler at all, leads to the "not
  // found" answer, which is dropped if the handler had already answered.
  if (handler && handler(call, handle)) return;
  call.responder.reject("Command " + call.command + " not found");
}

// The pool is created on the first call, so an app that spawns nothing has no worker threads. On
// false the task was neither queued nor run, and the caller has to deal with that.
bool App::spawn(std::function<void()> task) {
  {
    // The lock covers the creation alone, so that two first calls cannot start two pools. Once
    // set, `pool_` stays the same until `~App`, which is why the post below can read it without
    // the lock.
    std::lock_guard lock(pool_mu_);
    if (!pool_) {
      // Not every thread could be started (the process's limit): the next call tries again.
      auto started = TaskPool::start(4);
      if (!started) return false;
      pool_ = std::move(*started);
    }
  }
  // A task that throws must not take the worker, and with it the program, down.
  pool_->post([task = std::move(task)] {
    // A thread_local is initialised once per thread, so each worker names itself on its first task
    // and skips the step on later ones. The comma expression merely gives the variable a value.
    thread_local const bool named = (base::name_this_thread("bw-pool"), true);
    (void)named;
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "a background task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "a background task failed\n");
    }
  });
  return true;
}

// ----- AppHandle ------------------------------------------------------------------------------

std::optional<Window> AppHandle::window(const std::string& label) const {
  // The check holds for this moment only. A Window keeps the label, not the window itself, and
  // passes it to the backend again on each call. `App::window` makes the same object without this
  // check.
  if (!app_->backend->has_window(label)) return std::nullopt;
  return Window(app_, label);
}

Result<void> AppHandle::emit(const std::string& target, const std::string& event,
                             const Json& payload) const {
  return app_->backend->emit(target, event, payload);
}

void AppHandle::exit(int code) const { app_->backend->request_exit(code); }

bool AppHandle::spawn(std::function<void()> task) const { return app_->spawn(std::move(task)); }

StateRegistry& AppHandle::states() const { return *app_->states; }

// Needs just the identifier, not a running App: with a data home of /home/u/.local/share and the
// identifier "a.b", the result is /home/u/.local/share/a.b/logs.
Result<std::filesystem::path> app_log_folder(const std::string& identifier) {
  auto base = xdg_data_home();
  if (!base) return Err{base.error()};
  return *base / identifier / "logs";
}

Result<std::filesystem::path> AppHandle::app_log_dir() const {
  return app_log_folder(app_->context.config.identifier);
}

// Built on the configuration home, while the logs go under the data home, so the two folders lie
// in different trees unless both homes are set to the same place.
Result<std::filesystem::path> AppHandle::app_data_dir() const {
  auto base = xdg_config_home();
  if (!base) return Err{base.error()};
  return *base / app_->context.config.identifier;
}

// The references returned here and below point into the App. They stay valid as long as some
// handle or Window keeps it alive.
const AppContext& AppHandle::context() const { return app_->context; }
const PackageInfo& AppHandle::package_info() const { return app_->context.package_info; }
const std::optional<Icon>& AppHandle::default_icon() const { return app_->context.default_icon; }
const std::vector<std::string>& AppHandle::args() const { return app_->args; }
const InputState& AppHandle::input() const { return app_->backend->input(); }
Clock& AppHandle::clock() const { return *app_->clock; }
// Null when the builder was not given an autostart entry; otherwise a pointer into the App, which
// the caller must not delete.
const Autostart* AppHandle::autostart() const {
  return app_->autostart ? &*app_->autostart : nullptr;
}
Result<void> AppHandle::create_tray(TraySpec spec) const {
  return app_->backend->create_tray(std::move(spec));
}

// ----- Window ---------------------------------------------------------------------------------

Window::Window(std::shared_ptr<App> app, std::string label)
    : app_(std::move(app)), label_(std::move(label)) {}

// A Window holds no state beyond the shared App and its label. It keeps the App alive, and the
// methods below return the backend's result unchanged.
AppHandle Window::app() const { return AppHandle(app_); }
Result<void> Window::show() const { return app_->backend->show(label_); }
Result<void> Window::hide() const { return app_->backend->hide(label_); }
Result<void> Window::unminimize() const { return app_->backend->unminimize(label_); }
Result<void> Window::minimize() const { return app_->backend->minimize(label_); }
Result<void> Window::toggle_maximize() const { return app_->backend->toggle_maximize(label_); }
Result<void> Window::set_focus() const { return app_->backend->set_focus(label_); }
Result<void> Window::close() const { return app_->backend->close(label_); }
Result<void> Window::start_dragging() const { return app_->backend->start_dragging(label_); }
Result<void> Window::set_size(Size size) const { return app_->backend->set_size(label_, size); }
Result<void> Window::set_position(Point p) const { return app_->backend->set_position(label_, p); }
Result<void> Window::set_ignore_cursor_events(bool ignore) const {
  return app_->backend->set_ignore_cursor_events(label_, ignore);
}
Result<void> Window::set_no_activate(bool no_activate) const {
  return app_->backend->set_no_activate(label_, no_activate);
}
Result<void> Window::show_no_activate() const { return app_->backend->show_no_activate(label_); }
Result<Point> Window::outer_position() const { return app_->backend->outer_position(label_); }
Result<Size> Window::outer_size() const { return app_->backend->outer_size(label_); }
Result<Size> Window::inner_size() const { return app_->backend->inner_size(label_); }
Result<bool> Window::is_visible() const { return app_->backend->is_visible(label_); }
Result<bool> Window::is_maximized() const { return app_->backend->is_maximized(label_); }
Result<double> Window::scale_factor() const { return app_->backend->scale_factor(label_); }
Result<std::optional<Monitor>> Window::current_monitor() const {
  return app_->backend->current_monitor(label_);
}
// The label plays no part here: the answer concerns the desktop, not this window.
Result<std::optional<Monitor>> Window::primary_monitor() const {
  return app_->backend->primary_monitor();
}
// Addressed to this window's own label, with JSON null as the payload.
Result<void> Window::emit(const std::string& event) const {
  return app_->backend->emit(label_, event, nullptr);
}

// ----- Builder --------------------------------------------------------------------------------

Builder::Builder() : states_(std::make_shared<StateRegistry>()) {}

Builder& Builder::single_instance(SecondInstanceHandler on_second_instance) {
  // This entry, not the callback, is what makes `run` claim the instance. With a null callback
  // later launches are still handed over, but no program code hears of them.
  plugins_.push_back({kSingleInstance, {}});
  on_second_instance_ = on_second_instance;
  return *this;
}

Builder& Builder::plugin(PluginSpec plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

// Stored twice: the list entry is what `route_shell_command` receives, and the object is what the
// handle gives out. A second call replaces the object but adds another entry.
Builder& Builder::autostart(std::string name, std::vector<std::string> args) {
  plugins_.push_back({"autostart", {}});
  autostart_.emplace(std::move(name), std::move(args));
  return *this;
}

// A later call replaces the hook, as with `invoke_handler`; window event handlers add up instead.
Builder& Builder::setup(SetupHook hook) {
  setup_ = hook;
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  handler_ = handler;
  return *this;
}

Builder& Builder::on_window_event(WindowEventHandler handler) {
  window_handlers_.push_back(handler);
  return *this;
}

Builder& Builder::args(std::vector<std::string> args) {
  args_ = std::move(args);
  return *this;
}

// Just the address is kept, so the clock must outlive the app that is built with it.
Builder& Builder::clock(Clock& clock) {
  clock_ = &clock;
  return *this;
}

namespace {

// Claims the single instance for the app. Launches handed to this instance reach the app's
// callback on the loop thread, but for the end request, which ends the program.
Result<single_instance::AppInstance> claim_single_instance(const std::shared_ptr<App>& app) {
  // With an error code, `current_path` returns an empty path instead of throwing, so a launch from
  // a deleted folder still goes through, with "" as its folder.
  std::error_code ec;
  single_instance::Launch launch{app->args, std::filesystem::current_path(ec).string()};
  // A shared_ptr in the callback would keep the App alive for as long as the callback exists.
  std::weak_ptr<App> weak = app;
  auto on_launch = [weak](single_instance::Launch later) {
    auto app = weak.lock();
    if (!app) return;
    // The App is looked up again inside the posted function, because it may have gone between the
    // arrival of the launch and its turn on the loop.
    app->backend->post([weak, later = std::move(later)] {
      auto app = weak.lock();
      if (!app) return;
      // Tested first, so that a request to end reaches neither `later_launch` nor the program's
      // callback.
      if (single_instance::is_end_request(later.args)) {
        app->backend->request_exit(0);
        return;
      }
      app->backend->later_launch();
      if (app->on_second_instance) app->on_second_instance(app->handle(), later.args, later.cwd);
    });
  };
  auto claimed =
      single_instance::claim_app(app->context.config.identifier, launch, std::move(on_launch));
  if (!claimed) return Err{"single instance: " + claimed.error()};
  return claimed;
}

bool has_plugin(const std::vector<PluginSpec>& plugins, std::string_view name) {
  return std::any_of(plugins.begin(), plugins.end(),
                     [name](const PluginSpec& plugin) { return plugin.name == name; });
}

}  // namespace

// The settings are copied, so the builder stays usable afterwards. The state registry is shared
// instead: apps built from one Builder see the same states.
AppHandle Builder::build(AppContext context, std::unique_ptr<Backend> backend) const {
  auto app = std::make_shared<App>(std::move(context), std::move(backend), states_, args_);
  app->plugins = plugins_;
  app->autostart = autostart_;
  if (app->autostart) {
    // The icon installed under the application identifier, as the desktop entry names it.
    app->autostart->set_shown_as(app->context.config.product_name, app->context.config.identifier);
  }
  app->clock = clock_;
  app->setup = setup_;
  app->handler = handler_;
  app->window_handlers = window_handlers_;
  app->on_second_instance = on_second_instance_;
  return AppHandle(std::move(app));
}

// The order matters: claim the instance, set up the hooks, then enter the backend. The result is
// the exit code, or the error of the step that failed.
Result<int> Builder::run(const AppHandle& handle) {
  std::shared_ptr<App> app = handle.app_;
  // Decided before the backend starts: a later launch hands over and ends with code 0.
  single_instance::AppInstance instance;
  if (has_plugin(app->plugins, kSingleInstance)) {
    auto claimed = claim_single_instance(app);
    if (!claimed) return Err{claimed.error()};
    // Leaves before any hook exists, so a launch that was handed over never runs the setup.
    if (claimed->handed_over) return 0;
    // Moved to function scope so that it lives until the backend's run has ended, not just to the
    // end of this block.
    instance = std::move(*claimed);
  }

  // The App owns the backend, so hooks that held a shared_ptr to the App could form a cycle and
  // keep both alive for good. Each hook locks the weak_ptr for the length of its own call.
  std::weak_ptr<App> weak = app;
  Backend::Hooks hooks;
  hooks.ready = [weak]() -> Result<void> {
    auto app = weak.lock();
    // Having no setup hook counts as success. An error from the hook goes back to the backend,
    // whose `run` can return it.
    if (!app || !app->setup) return {};
    return app->setup(app->handle());
  };
  hooks.command = [weak](Invocation call) {
    if (auto app = weak.lock()) app->route(std::move(call));
  };
  hooks.window_event = [weak](const std::string& label, WindowEvent& event) {
    auto app = weak.lock();
    if (!app) return;
    Window window = app->window(label);
    // Handlers run in the order they were added and share one event by reference, so a later one
    // sees what an earlier one changed.
    for (auto* handler : app->window_handlers) handler(window, event);
  };
  // The log file has one logger: the one the application registered.
  hooks.log = [weak](std::string_view level, std::string_view message) {
    // The logger is looked up on each message, so one registered after the start is picked up too.
    // False tells the backend that nothing was written.
    auto app = weak.lock();
    auto logger = app ? app->states->try_get<log::Logger>() : nullptr;
    if (!logger) return false;
    logger->write(level, message);
    return true;
  };
  return app->backend->run(app->context, std::move(hooks));
}

// ----- Free functions -------------------------------------------------------------------------

void fatal(const std::string& message, int code) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::fflush(stdout);
  // `_Exit` runs no destructors and no atexit handlers, so other threads cannot trip over objects
  // being torn down. It need not flush the streams either, hence the explicit flushes above.
  std::_Exit(code);
}

}  // namespace bw::shell
