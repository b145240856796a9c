#include "json/json.h"

#include "text/text.h"

namespace bw::json {

std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "unknown value";
  }
}

Result<BoundedJson> parse_json_bounded(std::string_view text, int max_depth) {
  bool too_deep = false;
  // The callback sees each container with the depth of its parent; one that would be deeper
  // than the bound is dropped while parsing, so its contents are never built.
  auto bound = [&](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= max_depth) {
      too_deep = true;
      return false;
    }
    return true;
  };
  try {
    Json value = Json::parse(text.begin(), text.end(), bound);
    return BoundedJson{std::move(value), too_deep};
  } catch (const Json::exception& e) {
    std::string_view what = e.what();
    if (auto end = what.find("] "); what.starts_with("[") && end != std::string_view::npos) {
      what.remove_prefix(end + 2);
    }
    return Err{std::string(what)};
  }
}

std::string too_deep_text(int max_depth) {
  return "nested deeper than " + std::to_string(max_depth) + " levels";
}

Result<Json> parse_text(std::string_view text) {
  auto parsed = parse_json_bounded(text);
  // The reader's text quotes the bytes it read last, which may end inside a UTF-8 sequence, so
  // it is made valid before it travels.
  if (!parsed) return Err{text::utf8_lossy(parsed.error())};
  if (parsed->too_deep) return Err{"recursion limit exceeded: " + too_deep_text()};
  return std::move(parsed->value);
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

std::string missing_field(std::string_view name) {
  return "missing field `" + std::string(name) + "`";
}

std::string invalid_length(std::size_t length, std::string_view type, std::size_t fields) {
  const std::string head = "invalid length " + std::to_string(length) + ", expected ";
  if (length > fields) return head + "fewer elements in array";
  return head + std::string(type) + " with " + std::to_string(fields) +
         (fields == 1 ? " element" : " elements");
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

Result<std::optional<Json>> optional_json_arg(shell::Invocation& call, std::string_view key) {
  auto value = page_value(call, key, true);
  if (!value) return Err{invalid_args(key, call.command, value.error())};
  if (!*value || (*value)->is_null()) return std::optional<Json>();
  // page_value only looks; the call itself is ours to take from.
  return std::optional<Json>(std::move(*const_cast<Json*>(*value)));
}

}  // namespace bw::json
