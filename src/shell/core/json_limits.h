// JSON text from outside (page calls, the League client, the game), parsed with a bound on its
// nesting, so that no later copy, comparison or serialisation of the value runs out of stack.
#pragma once

#include <string>
#include <string_view>

#include "shell/result.h"
#include "shell/shell.h"

namespace bw::shell {

// Arrays and objects nest at most this deep; no page argument or reply comes near it.
inline constexpr int kMaxJsonDepth = 512;

struct BoundedJson {
  Json value;  // with every array or object deeper than the bound left out
  bool too_deep = false;
};

// One JSON value, white space around it allowed. Fails with the reader's error text (without the
// library's "[json.exception...] " prefix) on malformed text or a number beyond a double.
Result<BoundedJson> parse_json_bounded(std::string_view text, int max_depth = kMaxJsonDepth);

// "nested deeper than 512 levels"
std::string too_deep_text(int max_depth = kMaxJsonDepth);

// The refusal of a command call whose arguments nest too deep.
std::string too_deep_args(std::string_view command);

}  // namespace bw::shell
