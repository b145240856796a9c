// JSON readers with exact error texts, value descriptions, and records read by a table of their
// fields.
#pragma once

#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace bw::json {

using Json = nlohmann::json;

// The reader's standard wording for a given value: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"text\"", "sequence" or "map".
std::string describe(const Json& value);

// Arrays and objects nest at most this deep in JSON text from outside (page calls, the League
// client, the game), so that no later copy, comparison or serialisation of a value runs out of
// stack; no page argument or reply comes near it.
inline constexpr int kMaxJsonDepth = 512;

struct BoundedJson {
  Json value;  // with every array or object deeper than the bound left out
  bool too_deep = false;
};

// One JSON value, white space around it allowed, parsed with a bound on its nesting, in time
// linear in the text. The escape of half a surrogate pair without its other half reads as U+FFFD.
// Fails with the reader's error text (without the library's "[json.exception...] " prefix) on
// malformed text or a number beyond a double.
Result<BoundedJson> parse_json_bounded(std::string_view text, int max_depth = kMaxJsonDepth);

// The part of a value that a reader of a few of its members needs, so that only that part of a
// large text is built: an object keeps the members named here, each pruned by its own `Keep`,
// and drops every other; an array keeps every element, each pruned by this same `Keep`; any other
// value is kept as it is. No members named: the whole value.
struct Keep {
  struct Member;
  std::vector<Member> members;
};
struct Keep::Member {
  std::string name;
  Keep keep;
};

// `parse_text` building only what `keep` names. The text is still read whole, so it fails as
// `parse_text` does; a container nested too deep fails it only where it would be kept.
Result<Json> parse_text_kept(std::string_view text, const Keep& keep);

// Whether `text` is exactly one JSON value that `parse_json_bounded` reads whole as it stands:
// nested within the bound, numbers within a double, no escape of half a surrogate pair. Such text
// can be handed on as it is, for it reads the same as the value's own text would; the check
// builds no value.
bool reads_as_is(std::string_view text, int max_depth = kMaxJsonDepth);

// "nested deeper than 512 levels"
std::string too_deep_text(int max_depth = kMaxJsonDepth);

// Exactly one JSON value, white space around it allowed; else the reader's error text, which
// names the line and column ("parse error at line 1, column 6: ...").
Result<Json> parse_text(std::string_view text);

// "invalid type: {description}, expected {expected}".
std::string invalid_type(const Json& value, std::string_view expected);

Result<std::string> read_string(const Json& value);  // expected a string
Result<bool> read_bool(const Json& value);           // expected a boolean

// ----- Records --------------------------------------------------------------------------------

// One field of a record: its name, and how its value lands in the record.
template <typename Record>
struct RecordField {
  std::string_view name;
  Result<void> (*read)(const Json& value, Record& record);
};

template <typename Member>
struct MemberOf;
template <typename Record, typename Value>
struct MemberOf<Value Record::*> {
  using type = Record;
};

// A field read by one of the readers (read_bool, read_string, ...) into the member.
template <auto Member, auto Reader>
Result<void> read_member(const Json& value, typename MemberOf<decltype(Member)>::type& record) {
  auto read = Reader(value);
  if (!read) return Err{read.error()};
  record.*Member = std::move(*read);
  return {};
}

// "missing field `{name}`"
std::string missing_field(std::string_view name);

// "invalid length {length}, expected {type} with {fields} elements", or "expected fewer elements
// in array" when the array is longer.
std::string invalid_length(std::size_t length, std::string_view type, std::size_t fields);

// A record sent as an object, with every field of the table (other keys are ignored), or as an
// array of exactly its fields in the table's order. An object's keys are read in ascending byte
// order (the parsed object's order), an array's elements in order, and the first value that fails
// gives the error; a missing field or a wrong length is reported only after every value present
// was read. `type` names the record in the texts ("struct Prefs").
template <typename Record, std::size_t N>
Result<Record> read_record(const Json& value, std::string_view type,
                           const std::array<RecordField<Record>, N>& fields) {
  Record record{};
  if (value.is_object()) {
    std::array<bool, N> seen{};
    for (const auto& [key, field_value] : value.items()) {
      for (std::size_t i = 0; i < N; ++i) {
        if (fields[i].name != key) continue;
        if (auto read = fields[i].read(field_value, record); !read) return Err{read.error()};
        seen[i] = true;
      }
    }
    for (std::size_t i = 0; i < N; ++i) {
      if (!seen[i]) return Err{missing_field(fields[i].name)};
    }
    return record;
  }
  if (value.is_array()) {
    for (std::size_t i = 0; i < N && i < value.size(); ++i) {
      if (auto read = fields[i].read(value[i], record); !read) return Err{read.error()};
    }
    if (value.size() != N) return Err{invalid_length(value.size(), type, N)};
    return record;
  }
  return Err{invalid_type(value, type)};
}

}  // namespace bw::json
