// The running application behind AppHandle: backend, context, states, hooks and the task pool.
// Private to the shell: the program reaches it only through AppHandle and Window.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/app_handle.h"
#include "shell/backend.h"
#include "shell/builder.h"
#include "shell/core/task_pool.h"
#include "shell/window.h"

namespace bw::shell {

class App : public std::enable_shared_from_this<App> {
 public:
  App(AppContext context, std::unique_ptr<Backend> backend, std::shared_ptr<StateRegistry> states,
      std::vector<std::string> args);
  ~App();

  AppContext context;
  std::unique_ptr<Backend> backend;
  std::shared_ptr<StateRegistry> states;
  std::vector<std::string> args;
  std::vector<PluginSpec> plugins;
  std::optional<Autostart> autostart;
  Clock* clock = &steady_clock();
  SetupHook setup = nullptr;
  CommandHandler handler = nullptr;
  std::vector<WindowEventHandler> window_handlers;
  SecondInstanceHandler on_second_instance = nullptr;

  AppHandle handle() { return AppHandle(shared_from_this()); }
  Window window(const std::string& label) { return Window(shared_from_this(), label); }
  // Routes one page call: the program's dispatcher first, then the shell's own commands.
  void route(Invocation call);
  bool spawn(std::function<void()> task);

 private:
  std::unique_ptr<TaskPool> pool_;
  std::mutex pool_mu_;
};

// The shell's own commands and the plug-ins' ("plugin:<family>|<command>"), checked against the
// permissions and acting on the calling window. Answers the call in every case.
void route_shell_command(const AppHandle& app, const std::vector<PluginSpec>& plugins,
                         const Window& window, Invocation& call);

}  // namespace bw::shell
