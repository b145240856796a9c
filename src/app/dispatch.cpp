// The command dispatcher: the program's own commands, routed by name.
#include "app/app.h"

namespace bw::app {

bool dispatch_command(shell::Invocation&, const shell::AppHandle&) { return false; }

}  // namespace bw::app
