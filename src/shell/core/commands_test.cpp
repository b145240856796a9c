/*
 * Checks how command arguments are read from a call's payload: the exact error texts for a wrong
 * type, a missing key and a bytes payload, and which inputs count as an absent optional value.
 * Every call is built by call_with, whose fixed command name write_log shows up in the expected
 * texts.
 */
#include "shell/commands.h"

#include <gtest/gtest.h>

namespace bw::shell {
namespace {

Invocation call_with(std::variant<Json, Bytes> payload) {
  Invocation call;
  call.command = "write_log";
  call.payload = std::move(payload);
  return call;
}

TEST(PageArgs, ErrorTexts) {
  EXPECT_EQ(
      string_arg(call_with(Json{{"level", 5}}), "level").error(),
      "invalid args `level` for command `write_log`: invalid type: integer `5`, expected a string");
  EXPECT_EQ(string_arg(call_with(Json::object()), "message").error(),
            "invalid args `message` for command `write_log`: command write_log missing required "
            "key message");
  // An array payload has no keys, so it reads as a missing key and not as a wrong type.
  EXPECT_EQ(string_arg(call_with(Json::array()), "message").error(),
            "invalid args `message` for command `write_log`: command write_log missing required "
            "key message");
  EXPECT_EQ(
      string_arg(call_with(Bytes{1, 2}), "level").error(),
      "invalid args `level` for command `write_log`: command write_log expected a value for key "
      "level but the IPC call used a bytes payload");
  EXPECT_EQ(*string_arg(call_with(Json{{"level", "INFO"}, {"extra", 1}}), "level"), "INFO");
}

TEST(PageArgs, OptionalJson) {
  auto body_of = [](std::variant<Json, Bytes> payload) {
    // Needs a named call, because optional_json_arg may move the value out of it.
    auto call = call_with(std::move(payload));
    return optional_json_arg(call, "body");
  };
  EXPECT_FALSE(body_of(Json::object())->has_value());
  EXPECT_FALSE(body_of(Json{{"body", nullptr}})->has_value());
  // The first star opens the Result, the second the optional.
  EXPECT_EQ(**body_of(Json{{"body", {{"a", 1}}}}), (Json{{"a", 1}}));
  EXPECT_FALSE(body_of(Bytes{}).ok());
}

}  // namespace
}  // namespace bw::shell
