// JSON readers with exact error texts: value descriptions and the command-argument readers.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace bw::json {

using Json = shell::Json;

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

// "invalid args `{key}` for command `{command}`: {reason}".
std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);

// The JSON value a page sent under `key`: nullptr when the key is absent and `optional` is set.
// Fails (with the bare reason) on a bytes payload or a missing required key.
Result<const Json*> page_value(const shell::Invocation& call, std::string_view key,
                               bool optional = false);

// A page argument converted by `reader`; every failure comes wrapped as invalid_args.
template <typename T, typename Reader>
Result<T> page_arg(const shell::Invocation& call, std::string_view key, Reader reader) {
  auto value = page_value(call, key);
  if (!value) return Err{invalid_args(key, call.command, value.error())};
  Result<T> converted = reader(**value);
  if (!converted) return Err{invalid_args(key, call.command, converted.error())};
  return converted;
}

inline Result<std::string> string_arg(const shell::Invocation& call, std::string_view key) {
  return page_arg<std::string>(call, key, read_string);
}

// An optional JSON argument: absent or null is no value. The value is moved out of the call.
Result<std::optional<Json>> optional_json_arg(shell::Invocation& call, std::string_view key);

// A shared state argument, looked up by type.
template <typename T>
Result<std::shared_ptr<T>> state_arg(const shell::AppHandle& app, std::string_view key,
                                     std::string_view command) {
  if (auto state = app.try_state<T>()) return state;
  return Err{"state not managed for field `" + std::string(key) + "` on command `" +
             std::string(command) + "`. You must register the state with the application before using it (" +
             shell::StateRegistry::type_name<T>() + ")"};
}

}  // namespace bw::json
