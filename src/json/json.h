// JSON readers with exact error texts, and value descriptions.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace bw::json {

using Json = nlohmann::json;

// The reader's standard wording for a given value: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"text\"", "sequence" or "map".
std::string describe(const Json& value);

// Exactly one JSON value, white space around it allowed; else the reader's error text, which
// names the line and column ("parse error at line 1, column 6: ...").
Result<Json> parse_text(std::string_view text);

// "invalid type: {description}, expected {expected}".
std::string invalid_type(const Json& value, std::string_view expected);

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD (one per maximal ill-formed
// part), so that it can travel as a JSON string.
std::string utf8_lossy(std::string_view bytes);

Result<std::string> read_string(const Json& value);  // expected a string
Result<bool> read_bool(const Json& value);           // expected a boolean

}  // namespace bw::json
