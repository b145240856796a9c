// Assembling an application: plug-ins, shared states and hooks, then running it on a backend.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/app_handle.h"
#include "shell/autostart.h"
#include "shell/backend.h"
#include "shell/clock.h"
#include "shell/commands.h"
#include "shell/context.h"
#include "shell/events.h"
#include "shell/states.h"
#include "shell/window.h"

namespace bw::shell {

// One of a plug-in's page commands ("plugin:<plug-in>|<command>"), acting on the calling window;
// it answers the call in every case.
using PluginCommand = void (*)(const AppHandle& app, const Window& window, Invocation& call);

// A plug-in of the application: one of the shell's own (single instance, start at login), or one
// that brings page commands of its own, which the shell hands it once the permissions allow them.
struct PluginSpec {
  std::string name;
  std::map<std::string, PluginCommand, std::less<>> commands;  // by command name
};

using SetupHook = Result<void> (*)(const AppHandle& app);
// Returns false when the call is not one of the program's commands; the shell then answers it.
using CommandHandler = bool (*)(Invocation& call, const AppHandle& app);
using WindowEventHandler = void (*)(const Window& window, WindowEvent& event);
using SecondInstanceHandler = void (*)(const AppHandle& app, const std::vector<std::string>& args,
                                       const std::string& cwd);

class Builder {
 public:
  Builder();
  Builder& single_instance(SecondInstanceHandler on_second_instance);
  // A plug-in that brings page commands of its own.
  Builder& plugin(PluginSpec plugin);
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
  // The clock every long-lived loop of the application waits on (AppHandle::clock); the real
  // clock unless set. It must outlive the loops, which may run until the process ends.
  Builder& clock(Clock& clock);

  const std::vector<PluginSpec>& plugins() const { return plugins_; }
  const StateRegistry& states() const { return *states_; }

  // The application on its backend, not started: its states and commands answer at once, its
  // windows exist once it runs. Tests hold it to drive the program's parts.
  AppHandle build(AppContext context, std::unique_ptr<Backend> backend) const;
  // Starts the plug-ins of a built application, then runs the backend's loop; returns the exit
  // code. Run it once per application.
  static Result<int> run(const AppHandle& app);
  // build() and run() at once.
  Result<int> run(AppContext context, std::unique_ptr<Backend> backend) const {
    return run(build(std::move(context), std::move(backend)));
  }

 private:
  std::vector<PluginSpec> plugins_;
  std::shared_ptr<StateRegistry> states_;
  SetupHook setup_ = nullptr;
  CommandHandler handler_ = nullptr;
  std::vector<WindowEventHandler> window_handlers_;
  SecondInstanceHandler on_second_instance_ = nullptr;
  std::optional<Autostart> autostart_;
  std::vector<std::string> args_;
  Clock* clock_ = &steady_clock();
};

// The backend that this executable was linked with (gtk or headless).
std::unique_ptr<Backend> make_default_backend(const std::vector<std::string>& args);

}  // namespace bw::shell
