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

TEST(Utf8Lossy, ReplacesEachMaximalIllFormedPart) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"/home/ana/logs", "/home/ana/logs"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a\xFF\x62", "a" + r + "b"},
      {"\xC3", r},      // cut two-byte sequence
      {"\xE2\x82", r},  // cut three-byte sequence: one replacement
      {"\xE2\x82x", r + "x"},
      {"\xC0\xAF", r + r},                  // overlong: lead never valid
      {"\xE0\x80\x80", r + r + r},          // overlong three-byte form
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"\x80\x80", r + r},                  // stray continuation bytes
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_lossy(c.in), c.out) << Json(c.out).dump();
    EXPECT_NO_THROW((void)Json(utf8_lossy(c.in)).dump());
  }
}

TEST(ParseText, ErrorTextsAreValidUtf8) {
  // The reader quotes the bytes it read last, which here end inside the two bytes of "é".
  for (std::string_view text : {"{\"a\":1}\xC3\xA9", "\xC3\xA9", "[\"\xC3"}) {
    auto parsed = parse_text(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_TRUE(parsed.error().starts_with("parse error at line 1, column ")) << parsed.error();
    EXPECT_EQ(utf8_lossy(parsed.error()), parsed.error());
  }
}

TEST(ParseText, NumbersBeyondADoubleAreAnError) {
  for (std::string_view text : {"{\"x\":1e400}", "-1e999", "[1,2e308]"}) {
    auto parsed = parse_text(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_TRUE(parsed.error().starts_with("number overflow parsing")) << parsed.error();
  }
  EXPECT_EQ(*parse_text("1e308"), Json(1e308));
}

TEST(ParseText, NestingIsBounded) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(parse_text(nested(512)).ok());
  for (int depth : {513, 100'000}) {
    auto parsed = parse_text(nested(depth));
    ASSERT_FALSE(parsed.ok()) << depth;
    EXPECT_EQ(parsed.error(), "recursion limit exceeded: nested deeper than 512 levels");
  }
  EXPECT_FALSE(parse_text("{\"a\":" + nested(600) + "}").ok());
}

}  // namespace
}  // namespace bw::json
