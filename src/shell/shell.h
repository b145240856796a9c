// The desktop shell layer: windows, tray, commands, events and states that the program codes against.
//
// The program assembles an application with a Builder (plug-ins, shared states, hooks), then runs
// it on a Backend (gtk for users, headless for tests). Everything the rest of the native side needs
// of the desktop goes through the types declared here; no OS call lives outside a backend.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "shell/result.h"

namespace bw::shell {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------------------------
// Application context: what the shell is built from (identity, windows, pages, permissions).

struct WindowConfig {
  std::string label;
  std::string page;  // a path inside the embedded pages, e.g. "index.html"
  std::string title;
  double width = 800;  // logical pixels
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  bool resizable = true;
  bool focus = true;  // takes the keyboard focus when created
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool shadow = true;
  std::string backdrop;  // "" for none; "micaDark" for the main window
  bool visible = false;
  bool decorations = false;
  bool transparent = true;
};

struct Version {
  int major = 0;
  int minor = 0;
  int patch = 0;
  std::string pre;    // pre-release, without the "-"
  std::string build;  // build metadata, without the "+"
  std::string to_string() const;
  // Semantic-versioning precedence (build metadata ignored). Negative, zero or positive.
  int compare(const Version& other) const;
};
// Parses "MAJOR.MINOR.PATCH[-pre][+build]" strictly; fails on anything else.
Result<Version> parse_version(std::string_view text);

struct PackageInfo {
  std::string name;
  Version version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct Icon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Bytes rgba;  // width * height * 4 bytes
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  std::string csp;          // the content security policy as configured
  std::string dev_url;      // development server address
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
  Json plugins = Json::object();  // plug-in name -> settings (the updater's)
};

struct CspHash {
  enum class Kind { Script, Style };
  Kind kind = Kind::Script;
  std::string source;  // "'sha256-...'"
};

// The embedded pages, as the shell reads them when serving its custom origin.
class Assets {
 public:
  virtual ~Assets() = default;
  // The uncompressed file for a path key ("/index.html"); nothing when missing or damaged.
  virtual std::optional<Bytes> get(std::string_view key) const = 0;
  // Every path key of the file table.
  virtual std::vector<std::string> keys() const = 0;
  // The page's own hashes followed by the global ones.
  virtual std::vector<CspHash> csp_hashes(std::string_view key) const = 0;
};

// Which of the shell's own commands a page may call.
class Permissions {
 public:
  virtual ~Permissions() = default;
  virtual bool allows(std::string_view family, std::string_view command,
                      std::string_view window_label, bool local_origin) const = 0;
};

struct AppContext {
  AppConfig config;
  std::shared_ptr<const Assets> assets;
  std::optional<Icon> default_icon;
  PackageInfo package_info;
  std::shared_ptr<const Permissions> permissions;
};

// ---------------------------------------------------------------------------------------------
// Geometry, in physical pixels unless a name says otherwise.

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Size&) const = default;
};

struct Monitor {
  std::string name;
  Point position;
  Size size;
  double scale_factor = 1.0;
};

// ---------------------------------------------------------------------------------------------
// Input state, read by the overlay loops.

enum class Key { Tab, Control, Shift, S, LeftButton };

class InputState {
 public:
  virtual ~InputState() = default;
  virtual bool key_down(Key key) const = 0;
  // Title of the foreground window; nothing when there is none or it cannot be read.
  virtual std::optional<std::string> foreground_title() const = 0;
  virtual std::optional<Point> cursor() const = 0;
};

// ---------------------------------------------------------------------------------------------
// Commands from the pages.

// The one-shot answer channel of a command call. The first answer wins; later ones are dropped.
// Copies share the channel, so a call can move into a task and still be answered once.
class Responder {
 public:
  using Sink = std::function<void(bool ok, const std::string& json_text)>;
  Responder() = default;
  explicit Responder(Sink sink);

  // Answers with a JSON value.
  void resolve(const Json& value) const;
  // Answers with an error text (sent to the page as a JSON string).
  void reject(const std::string& error) const;
  bool answered() const;

 private:
  struct State {
    std::atomic<bool> answered{false};
    Sink sink;
  };
  std::shared_ptr<State> state_;
};

class AppHandle;

struct Invocation {
  std::string command;
  std::variant<Json, Bytes> payload = Json::object();  // JSON arguments, or a raw byte payload
  std::string window;                                   // the calling window's label
  bool local_origin = true;                             // the caller is the app's own origin
  Responder responder;
};

// ---------------------------------------------------------------------------------------------
// Tray and window events.

struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<std::string> accelerator;
};

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Down, Up };

struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Leave, Move };
  Kind kind = Kind::Click;
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Up;
};

struct TraySpec {
  std::string id;
  std::string tooltip;
  std::optional<Icon> image;
  std::vector<MenuItem> menu;
  bool menu_on_left_click = true;
  // The menu item that the icon's own activation runs where the tray has no clicks to report (a
  // StatusNotifier host, whose item offers a secondary activation, the middle click); the host
  // itself decides what a left click does there, and most open the menu.
  std::optional<std::string> activate_item;
  // Handlers run on the loop thread; they capture the application handle they need.
  std::function<void(const std::string& item_id)> on_menu;
  std::function<void(const TrayIconEvent&)> on_icon;
};

struct WindowEvent {
  enum class Kind { CloseRequested, Destroyed, Focused, Unfocused, Moved, Resized };
  Kind kind = Kind::CloseRequested;
  // For CloseRequested: set by a listener to keep the window open.
  bool prevent_close = false;
};

// ---------------------------------------------------------------------------------------------
// The backend: one per process, owning the event loop and the real windows.

class Backend {
 public:
  virtual ~Backend() = default;

  struct Hooks {
    // Called on the loop thread once the windows exist. An error is fatal.
    std::function<Result<void>()> ready;
    // A page called a command.
    std::function<void(Invocation)> command;
    // A window event; the listener may prevent a close.
    std::function<void(const std::string& label, WindowEvent&)> window_event;
  };

  // Creates the configured windows (hidden), calls hooks.ready, runs the loop until an exit is
  // requested, and returns the exit code.
  virtual Result<int> run(const AppContext& context, Hooks hooks) = 0;
  // Ends the loop with a code; callable from any thread.
  virtual void request_exit(int code) = 0;
  // Runs a function on the loop thread; callable from any thread.
  virtual void post(std::function<void()> fn) = 0;

  // Emits an event to the pages: listeners of that target and listeners of any target. The
  // program's own events carry no payload (null); the shell's (updater progress) may.
  virtual Result<void> emit(const std::string& target, const std::string& event,
                            const Json& payload) = 0;

  // Window operations, callable from any thread.
  virtual bool has_window(const std::string& label) const = 0;
  virtual Result<void> show(const std::string& label) = 0;
  virtual Result<void> hide(const std::string& label) = 0;
  virtual Result<void> unminimize(const std::string& label) = 0;
  virtual Result<void> minimize(const std::string& label) = 0;
  virtual Result<void> toggle_maximize(const std::string& label) = 0;
  virtual Result<void> set_focus(const std::string& label) = 0;
  virtual Result<void> close(const std::string& label) = 0;
  virtual Result<void> start_dragging(const std::string& label) = 0;
  virtual Result<void> set_size(const std::string& label, Size size) = 0;
  virtual Result<void> set_position(const std::string& label, Point position) = 0;
  virtual Result<void> set_ignore_cursor_events(const std::string& label, bool ignore) = 0;
  // Marks the window so that showing or clicking it never activates it.
  virtual Result<void> set_no_activate(const std::string& label, bool no_activate) = 0;
  // Shows the window on top of the others without activating it.
  virtual Result<void> show_no_activate(const std::string& label) = 0;
  virtual Result<Point> outer_position(const std::string& label) const = 0;
  virtual Result<Size> outer_size(const std::string& label) const = 0;
  virtual Result<Size> inner_size(const std::string& label) const = 0;
  virtual Result<bool> is_visible(const std::string& label) const = 0;
  virtual Result<bool> is_maximized(const std::string& label) const = 0;
  virtual Result<bool> is_minimized(const std::string& label) const = 0;
  virtual Result<double> scale_factor(const std::string& label) const = 0;
  virtual Result<std::optional<Monitor>> current_monitor(const std::string& label) const = 0;
  virtual Result<std::optional<Monitor>> primary_monitor() const = 0;
  virtual Result<std::vector<Monitor>> available_monitors() const = 0;

  virtual Result<void> create_tray(TraySpec spec) = 0;
  virtual const InputState& input() const = 0;
};

// ---------------------------------------------------------------------------------------------
// Shared states, registered once by type.

class StateRegistry {
 public:
  // Registers a state; false when the type already has one (the new value is dropped).
  template <typename T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mu_);
    auto name = type_name<T>();
    if (!states_.emplace(std::type_index(typeid(T)), Entry{std::move(value), name}).second) {
      return false;
    }
    order_.push_back(std::move(name));
    return true;
  }
  // The registered state, or nullptr.
  template <typename T>
  std::shared_ptr<T> try_get() const {
    std::lock_guard lock(mu_);
    auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second.value);
  }
  // The registered state; a missing type is a programming error that ends the process.
  template <typename T>
  std::shared_ptr<T> get() const {
    if (auto value = try_get<T>()) return value;
    fatal_missing(type_name<T>());
  }
  template <typename T>
  static std::string type_name() {
    return demangle(typeid(T).name());
  }
  // Registered type names, in registration order.
  std::vector<std::string> registration_order() const;

 private:
  struct Entry {
    std::shared_ptr<void> value;
    std::string name;
  };
  [[noreturn]] static void fatal_missing(const std::string& name);
  static std::string demangle(const char* mangled);

  mutable std::mutex mu_;
  std::map<std::type_index, Entry> states_;
  std::vector<std::string> order_;
};

// ---------------------------------------------------------------------------------------------
// Plug-ins.

// Start at login: an XDG autostart entry on Linux.
class Autostart {
 public:
  Autostart(std::string name, std::vector<std::string> args);
  Result<bool> is_enabled() const;
  Result<void> enable() const;
  Result<void> disable() const;
  const std::string& name() const { return name_; }
  const std::vector<std::string>& args() const { return args_; }
  // The entry's file: $XDG_CONFIG_HOME/autostart/<name>.desktop.
  Result<std::filesystem::path> entry_path() const;
  // One argument of the entry's Exec line, quoted and escaped as a desktop entry value.
  static std::string exec_arg(const std::string& arg);

 private:
  std::string name_;
  std::vector<std::string> args_;
};

struct PluginSpec {
  enum class Kind { SingleInstance, Updater, Process, Autostart };
  Kind kind;
  std::string name() const;
};

// ---------------------------------------------------------------------------------------------
// The running application.

class App;

// A cloneable handle to the running application, usable from any thread.
class AppHandle {
 public:
  AppHandle() = default;
  explicit AppHandle(std::shared_ptr<App> app) : app_(std::move(app)) {}

  // The window of that label, or nothing.
  std::optional<class Window> window(const std::string& label) const;
  Result<void> emit(const std::string& target, const std::string& event,
                    const Json& payload = nullptr) const;
  void exit(int code) const;
  // Runs a function on the asynchronous task pool.
  void spawn(std::function<void()> task) const;

  template <typename T>
  std::shared_ptr<T> state() const;
  template <typename T>
  std::shared_ptr<T> try_state() const;
  StateRegistry& states() const;

  // $XDG_DATA_HOME/<identifier>/logs: the local application-data folder's log folder.
  Result<std::filesystem::path> app_log_dir() const;
  // $XDG_CONFIG_HOME/<identifier>: the roaming application-data folder.
  Result<std::filesystem::path> app_data_dir() const;

  const AppContext& context() const;
  const PackageInfo& package_info() const;
  const std::optional<Icon>& default_icon() const;
  const std::vector<std::string>& args() const;
  const InputState& input() const;
  Backend& backend() const;
  const Autostart* autostart() const;
  Result<void> create_tray(TraySpec spec) const;

  explicit operator bool() const { return app_ != nullptr; }

 private:
  std::shared_ptr<App> app_;
};

// A window by label. Operations may be called from any thread; the backend runs them on the
// loop thread.
class Window {
 public:
  Window(std::shared_ptr<App> app, std::string label);
  const std::string& label() const { return label_; }
  AppHandle app() const;

  Result<void> show() const;
  Result<void> hide() const;
  Result<void> unminimize() const;
  Result<void> set_focus() const;
  Result<void> set_size(Size size) const;
  Result<void> set_position(Point position) const;
  Result<void> set_ignore_cursor_events(bool ignore) const;
  Result<void> set_no_activate(bool no_activate) const;
  Result<void> show_no_activate() const;
  Result<Point> outer_position() const;
  Result<Size> outer_size() const;
  Result<bool> is_visible() const;
  Result<double> scale_factor() const;
  Result<std::optional<Monitor>> current_monitor() const;
  Result<std::optional<Monitor>> primary_monitor() const;
  Result<void> emit(const std::string& event) const;

 private:
  std::shared_ptr<App> app_;
  std::string label_;
};

using SetupHook = Result<void> (*)(const AppHandle& app);
// Returns false when the call is not one of the program's commands; the shell then answers it.
using CommandHandler = bool (*)(Invocation& call, const AppHandle& app);
using WindowEventHandler = void (*)(const Window& window, WindowEvent& event);
using SecondInstanceHandler = void (*)(const AppHandle& app, const std::vector<std::string>& args,
                                       const std::string& cwd);

// Assembles an application: plug-ins, shared states and hooks, then runs it.
class Builder {
 public:
  Builder();
  Builder& single_instance(SecondInstanceHandler on_second_instance);
  Builder& updater();
  Builder& process();
  Builder& autostart(std::string name, std::vector<std::string> args);

  template <typename T>
  Builder& manage(std::shared_ptr<T> value) {
    states_->manage(std::move(value));
    return *this;
  }
  Builder& setup(SetupHook hook);
  Builder& invoke_handler(CommandHandler handler);
  Builder& on_window_event(WindowEventHandler handler);
  // Command-line arguments, the program path first.
  Builder& args(std::vector<std::string> args);

  const std::vector<PluginSpec>& plugins() const { return plugins_; }
  const StateRegistry& states() const { return *states_; }

  // Starts the plug-ins, then runs the backend's loop; returns the exit code.
  Result<int> run(AppContext context, std::unique_ptr<Backend> backend);

 private:
  std::vector<PluginSpec> plugins_;
  std::shared_ptr<StateRegistry> states_;
  SetupHook setup_ = nullptr;
  CommandHandler handler_ = nullptr;
  std::vector<WindowEventHandler> window_handlers_;
  SecondInstanceHandler on_second_instance_ = nullptr;
  std::optional<Autostart> autostart_;
  std::vector<std::string> args_;
};

// The backend that this executable was linked with (gtk or headless).
std::unique_ptr<Backend> make_default_backend(const std::vector<std::string>& args);

// Ends the process at once with a message on standard error: the fatal stop of start-up.
[[noreturn]] void fatal(const std::string& message, int code = 101);

// Per-user folders following the XDG base-directory rules.
Result<std::filesystem::path> xdg_data_home();
Result<std::filesystem::path> xdg_config_home();

}  // namespace bw::shell

#include "shell/core/app.h"  // IWYU pragma: export (template definitions of AppHandle)
