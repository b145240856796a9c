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

}  // namespace bw::json
