/*
 * Words the refusal for a command whose arguments nest too deep.
 */
#include "shell/core/json_limits.h"

namespace bw::shell {

std::string too_deep_args(std::string_view command) {
  return "the arguments of command " + std::string(command) + " are " + too_deep_text();
}

}  // namespace bw::shell
