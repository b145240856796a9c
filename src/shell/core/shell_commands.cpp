// The shell's own commands that pages call directly ("plugin:<family>|<command>").
#include "shell/core/app.h"

namespace bw::shell {

void route_shell_command(const AppHandle& app, Invocation& call) {
  std::string_view name(call.command);
  name.remove_prefix(std::string_view("plugin:").size());
  auto bar = name.find('|');
  if (bar == std::string_view::npos) {
    call.responder.reject("Command " + call.command + " not found");
    return;
  }
  auto family = name.substr(0, bar);
  auto command = name.substr(bar + 1);
  const auto& permissions = app.context().permissions;
  if (!permissions || !permissions->allows(family, command, call.window, call.local_origin)) {
    call.responder.reject("Command " + std::string(command) + " not allowed by ACL");
    return;
  }
  call.responder.reject("Command " + call.command + " is not supported on this platform");
}

}  // namespace bw::shell
