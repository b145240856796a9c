#include "json/json.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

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

namespace {

// Builds the value from the reader's events, one container at a time, counting how deep the
// text nests: a container that would be deeper than the bound is skipped with all it holds, so
// its contents are never built, and the key it stood under is left out too. Every event costs
// the same whatever came before it, so a parse is linear in the text.
class BoundedBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // `keep`: what of the value to build (nothing: all of it).
  explicit BoundedBuilder(int max_depth, const Keep* keep = nullptr)
      : max_depth_(max_depth), next_keep_(whole_or(keep)) {}

  bool null() { return add(Json(nullptr)); }
  bool boolean(bool value) { return add(Json(value)); }
  bool number_integer(number_integer_t value) { return add(Json(value)); }
  bool number_unsigned(number_unsigned_t value) { return add(Json(value)); }
  bool number_float(number_float_t value, const string_t&) { return add(Json(value)); }
  bool string(string_t& value) { return add(Json(std::move(value))); }
  bool binary(binary_t& value) { return add(Json::binary(std::move(value))); }

  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(string_t& name) {
    if (skipped_ > 0) return true;
    const Keep* parent = keeps_.back();
    next_keep_ = nullptr;
    if (parent) {
      const auto member = std::find_if(parent->members.begin(), parent->members.end(),
                                       [&](const Keep::Member& m) { return m.name == name; });
      if (member == parent->members.end()) {
        drop_next_ = true;
        return true;
      }
      next_keep_ = whole_or(&member->keep);
    }
    key_ = std::move(name);
    return true;
  }

  template <typename Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    error_ = error.what();
    return false;
  }

  Json& value() { return root_; }
  bool too_deep() const { return too_deep_; }
  const std::string& error() const { return error_; }

 private:
  // Places a value in the innermost open container (or as the whole value) and returns where
  // it landed; nothing while inside a skipped container.
  Json* place(Json&& value) {
    if (skipped_ > 0) return nullptr;
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.get_ref<Json::array_t&>().push_back(std::move(value));
      return &parent.get_ref<Json::array_t&>().back();
    }
    Json& slot = parent.get_ref<Json::object_t&>()[key_];
    slot = std::move(value);
    return &slot;
  }

  static const Keep* whole_or(const Keep* keep) {
    return keep && !keep->members.empty() ? keep : nullptr;
  }

  // Whether the value that starts now is one that `keep` drops.
  bool dropped() {
    if (!drop_next_) return false;
    drop_next_ = false;
    return true;
  }

  bool add(Json&& value) {
    if (!dropped()) place(std::move(value));
    return true;
  }

  bool open(Json::value_t type) {
    if (skipped_ == 0 && dropped()) {
      ++skipped_;
      return true;
    }
    if (skipped_ > 0 || std::cmp_greater_equal(open_.size(), max_depth_)) {
      if (skipped_ == 0) too_deep_ = true;
      ++skipped_;
      return true;
    }
    // An array's elements are pruned as the array is; an object's members by their own.
    const Keep* keep = !open_.empty() && open_.back()->is_array() ? keeps_.back() : next_keep_;
    open_.push_back(place(Json(type)));
    keeps_.push_back(keep);
    return true;
  }

  bool close() {
    if (skipped_ > 0) {
      --skipped_;
    } else {
      open_.pop_back();
      keeps_.pop_back();
    }
    return true;
  }

  int max_depth_;
  Json root_;
  std::vector<Json*> open_;         // the containers being filled, outermost first
  std::vector<const Keep*> keeps_;  // what each of them keeps (nothing: all)
  const Keep* next_keep_;           // what the next value keeps, as its key or the root says
  bool drop_next_ = false;          // the next value's key is one its object drops
  std::size_t skipped_ = 0;         // how deep inside a skipped container the reader is
  bool too_deep_ = false;
  string_t key_;
  std::string error_;
};

// Follows the reader's events without building anything, only counting how deep the text nests:
// it stops the reader at the first container beyond the bound.
class DepthCheck {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit DepthCheck(int max_depth) : max_depth_(max_depth) {}

  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(number_integer_t) { return true; }
  bool number_unsigned(number_unsigned_t) { return true; }
  bool number_float(number_float_t, const string_t&) { return true; }
  bool string(string_t&) { return true; }
  bool binary(binary_t&) { return true; }
  bool key(string_t&) { return true; }
  bool start_object(std::size_t) { return ++depth_ <= max_depth_; }
  bool start_array(std::size_t) { return ++depth_ <= max_depth_; }
  bool end_object() { return --depth_, true; }
  bool end_array() { return --depth_, true; }

  template <typename Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    return false;
  }

 private:
  int max_depth_;
  int depth_ = 0;
};

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of the four hex digits of a "\u" escape that starts at `at`, if it is one.
std::optional<unsigned> escape_at(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    if (!is_hex(text[i])) return std::nullopt;
    const char c = text[i];
    value = value * 16 + static_cast<unsigned>(c <= '9'   ? c - '0'
                                               : c <= 'F' ? c - 'A' + 10
                                                          : c - 'a' + 10);
  }
  return value;
}

// The reader refuses a string that escapes half of a surrogate pair alone (U+D800 to U+DFFF
// without its other half), which is what a page's JSON.stringify writes for a lone surrogate of
// its text. Each such escape is read as U+FFFD, as the text module reads every other ill-formed
// part, by writing the escape of U+FFFD in its place: as long as the one it replaces, so that the
// reader's positions in its error texts stay those of the text.
// Nothing when the text holds no lone surrogate.
std::optional<std::string> mend_lone_surrogates(std::string_view text) {
  std::optional<std::string> mended;
  for (std::size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at)) {
    const auto unit = escape_at(text, at);
    if (!unit) {
      at += 2;  // any other escape: the escaped character is skipped with it
      continue;
    }
    if (*unit >= 0xD800 && *unit <= 0xDBFF) {
      const auto next = escape_at(text, at + 6);
      if (next && *next >= 0xDC00 && *next <= 0xDFFF) {
        at += 12;
        continue;
      }
    }
    if (*unit >= 0xD800 && *unit <= 0xDFFF) {
      if (!mended) mended.emplace(text);
      mended->replace(at, 6, "\\ufffd");
    }
    at += 6;
  }
  return mended;
}

Result<BoundedJson> parse_bounded_kept(std::string_view text, int max_depth, const Keep* keep) {
  const auto mended = mend_lone_surrogates(text);
  if (mended) text = *mended;
  BoundedBuilder builder(max_depth, keep);
  if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
    std::string_view what = builder.error();
    if (auto end = what.find("] "); what.starts_with("[") && end != std::string_view::npos) {
      what.remove_prefix(end + 2);
    }
    return Err{std::string(what)};
  }
  return BoundedJson{std::move(builder.value()), builder.too_deep()};
}

// The reader's text of a failed parse, or the value, as `parse_text` gives them.
Result<Json> parsed_text(Result<BoundedJson> parsed) {
  // The reader's text quotes the bytes it read last, which may end inside a UTF-8 sequence, so
  // it is made valid before it travels.
  if (!parsed) return Err{text::utf8_lossy(parsed.error())};
  if (parsed->too_deep) return Err{"recursion limit exceeded: " + too_deep_text()};
  return std::move(parsed->value);
}

}  // namespace

Result<BoundedJson> parse_json_bounded(std::string_view text, int max_depth) {
  return parse_bounded_kept(text, max_depth, nullptr);
}

bool reads_as_is(std::string_view text, int max_depth) {
  // The reader refuses the escape of a lone surrogate, which parse_json_bounded mends: such text
  // fails here and goes through the mending read.
  DepthCheck check(max_depth);
  return Json::sax_parse(text.begin(), text.end(), &check);
}

std::string too_deep_text(int max_depth) {
  return "nested deeper than " + std::to_string(max_depth) + " levels";
}

Result<Json> parse_text(std::string_view text) { return parsed_text(parse_json_bounded(text)); }

Result<Json> parse_text_kept(std::string_view text, const Keep& keep) {
  return parsed_text(parse_bounded_kept(text, kMaxJsonDepth, &keep));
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
