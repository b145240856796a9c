#include "json/json.h"

#include <gtest/gtest.h>

namespace bw::json {
namespace {

TEST(Describe, UsesTheReadersWording) {
  struct Case {
    const char* json;
    const char* text;
  } cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"5", "integer `5`"},
      {"-5", "integer `-5`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"1.5", "floating point `1.5`"},
      {"1.0", "floating point `1.0`"},
      {R"("yes")", R"(string "yes")"},
      {R"("a\"b")", R"(string "a\"b")"},
      {"[1]", "sequence"},
      {"{}", "map"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(Json::parse(c.json)), c.text) << c.json;
}

shell::Invocation call_with(std::variant<Json, shell::Bytes> payload) {
  shell::Invocation call;
  call.command = "write_log";
  call.payload = std::move(payload);
  return call;
}

TEST(PageArgs, ErrorTexts) {
  EXPECT_EQ(string_arg(call_with(Json{{"level", 5}}), "level").error(),
            "invalid args `level` for command `write_log`: invalid type: integer `5`, expected a string");
  EXPECT_EQ(string_arg(call_with(Json::object()), "message").error(),
            "invalid args `message` for command `write_log`: command write_log missing required key message");
  EXPECT_EQ(string_arg(call_with(Json::array()), "message").error(),
            "invalid args `message` for command `write_log`: command write_log missing required key message");
  EXPECT_EQ(string_arg(call_with(shell::Bytes{1, 2}), "level").error(),
            "invalid args `level` for command `write_log`: command write_log expected a value for key "
            "level but the IPC call used a bytes payload");
  EXPECT_EQ(*string_arg(call_with(Json{{"level", "INFO"}, {"extra", 1}}), "level"), "INFO");
}

TEST(PageArgs, OptionalJson) {
  EXPECT_FALSE(optional_json_arg(call_with(Json::object()), "body")->has_value());
  EXPECT_FALSE(optional_json_arg(call_with(Json{{"body", nullptr}}), "body")->has_value());
  EXPECT_EQ(**optional_json_arg(call_with(Json{{"body", {{"a", 1}}}}), "body"), (Json{{"a", 1}}));
  EXPECT_FALSE(optional_json_arg(call_with(shell::Bytes{}), "body").ok());
}

}  // namespace
}  // namespace bw::json
