#include "shell/core/json_limits.h"

namespace bw::shell {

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

std::string too_deep_args(std::string_view command) {
  return "the arguments of command " + std::string(command) + " are " + too_deep_text();
}

}  // namespace bw::shell
