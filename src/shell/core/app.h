// The running application behind AppHandle: backend, context, states, hooks and the task pool.
#pragma once

#include <asio/thread_pool.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"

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
  std::optional<Autostart> autostart;
  CommandHandler handler = nullptr;
  std::vector<WindowEventHandler> window_handlers;
  SecondInstanceHandler on_second_instance = nullptr;

  // Routes one page call: the program's dispatcher first, then the shell's own commands.
  void route(Invocation call);
  void spawn(std::function<void()> task);

 private:
  std::optional<asio::thread_pool> pool_;
  std::mutex pool_mu_;
};

template <typename T>
std::shared_ptr<T> AppHandle::state() const {
  return app_->states->get<T>();
}

template <typename T>
std::shared_ptr<T> AppHandle::try_state() const {
  return app_->states->try_get<T>();
}

// The shell's own commands ("plugin:<family>|<command>"), checked against the permissions.
// Answers the call in every case.
void route_shell_command(const AppHandle& app, Invocation& call);

}  // namespace bw::shell
