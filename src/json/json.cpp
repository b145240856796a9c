#include "json/json.h"

namespace bw::json {

std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "unknown value";
  }
}

Result<Json> parse_text(std::string_view text) {
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    // Drop the library's "[json.exception.parse_error.101] " prefix.
    std::string_view what = e.what();
    if (auto end = what.find("] "); what.starts_with("[") && end != std::string_view::npos) {
      what.remove_prefix(end + 2);
    }
    return Err{std::string(what)};
  }
}

std::string invalid_type(const Json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

Result<std::string> read_string(const Json& value) {
  if (!value.is_string()) return Err{invalid_type(value, "a string")};
  return value.get<std::string>();
}

Result<bool> read_bool(const Json& value) {
  if (!value.is_boolean()) return Err{invalid_type(value, "a boolean")};
  return value.get<bool>();
}

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

Result<const Json*> page_value(const shell::Invocation& call, std::string_view key, bool optional) {
  const auto* args = std::get_if<Json>(&call.payload);
  if (!args) {
    return Err{"command " + call.command + " expected a value for key " + std::string(key) +
               " but the IPC call used a bytes payload"};
  }
  if (args->is_object()) {
    auto it = args->find(std::string(key));
    if (it != args->end()) return &*it;
  }
  if (optional) return static_cast<const Json*>(nullptr);
  return Err{"command " + call.command + " missing required key " + std::string(key)};
}

Result<std::optional<Json>> optional_json_arg(const shell::Invocation& call, std::string_view key) {
  auto value = page_value(call, key, true);
  if (!value) return Err{invalid_args(key, call.command, value.error())};
  if (!*value || (*value)->is_null()) return std::optional<Json>();
  return std::optional<Json>(**value);
}

}  // namespace bw::json
