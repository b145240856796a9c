// JSON text from outside read by the shell (page calls, the headless driver's lines): the bounded
// reader of the json module, and the refusal of a command whose arguments nest too deep.
#pragma once

#include <string>
#include <string_view>

#include "json/json.h"

namespace bw::shell {

using json::BoundedJson;
using json::kMaxJsonDepth;
using json::parse_json_bounded;
using json::too_deep_text;

// The refusal of a command call whose arguments nest too deep.
std::string too_deep_args(std::string_view command);

}  // namespace bw::shell
