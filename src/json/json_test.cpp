#include "json/json.h"

#include <gtest/gtest.h>

#include "text/text.h"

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

TEST(ParseText, ErrorTextsAreValidUtf8) {
  // The reader quotes the bytes it read last, which here end inside the two bytes of "é".
  for (std::string_view text : {"{\"a\":1}\xC3\xA9", "\xC3\xA9", "[\"\xC3"}) {
    auto parsed = parse_text(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_TRUE(parsed.error().starts_with("parse error at line 1, column ")) << parsed.error();
    EXPECT_EQ(text::utf8_lossy(parsed.error()), parsed.error());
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

TEST(ParseJsonBounded, LeavesOutWhatIsTooDeepWithItsKey) {
  struct Case {
    const char* json;
    const char* value;  // what is kept with a bound of 2
    bool too_deep;
  } cases[] = {
      {R"({"a":[[1,{"z":2}]],"b":2,"c":[3]})", R"({"a":[],"b":2,"c":[3]})", true},
      {R"({"a":{"x":{"y":1},"w":true},"b":1})", R"({"a":{"w":true},"b":1})", true},
      {R"([[],{},[{}]])", R"([[],{},[]])", true},
      {R"([[1],{"k":2}])", R"([[1],{"k":2}])", false},
  };
  for (const auto& c : cases) {
    auto parsed = parse_json_bounded(c.json, 2);
    ASSERT_TRUE(parsed.ok()) << c.json << ": " << parsed.error();
    EXPECT_EQ(parsed->value, Json::parse(c.value)) << c.json;
    EXPECT_EQ(parsed->too_deep, c.too_deep) << c.json;
  }
}

TEST(ParseTextKept, BuildsOnlyTheNamedMembers) {
  // Keeps `a` whole, and of `p` (an object, or each object of an array of them) `n` and of its
  // `items` each element's `id`.
  const Keep keep{{{"a", {}}, {"p", Keep{{{"n", {}}, {"items", Keep{{{"id", {}}}}}}}}}};
  struct Case {
    const char* json;
    const char* kept;
  } cases[] = {
      {R"({"a":{"x":[1,{"y":2}]},"b":[{"a":1}],"c":"x"})", R"({"a":{"x":[1,{"y":2}]}})"},
      {R"({"p":[{"n":"me","m":1,"items":[{"id":1,"c":2},{"c":3},7]},{"m":{"n":1}}]})",
       R"({"p":[{"n":"me","items":[{"id":1},{},7]},{}]})"},
      {R"({"p":{"n":[1,{"z":2}],"items":"none"}})", R"({"p":{"n":[1,{"z":2}],"items":"none"}})"},
      {R"({"p":[[{"n":1,"m":2}]]})", R"({"p":[[{"n":1}]]})"},  // arrays in arrays pass it on
      {R"({"b":{"p":{"n":1}},"p":5})", R"({"p":5})"},          // only where the path leads
      {R"({"a":1,"a":2})", R"({"a":2})"},
      {R"([{"a":1,"b":2}])", R"([{"a":1}])"},
      {R"("text")", R"("text")"},
      {R"({})", R"({})"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_text_kept(c.json, keep);
    ASSERT_TRUE(parsed.ok()) << c.json << ": " << parsed.error();
    EXPECT_EQ(*parsed, Json::parse(c.kept)) << c.json;
  }
  EXPECT_EQ(*parse_text_kept(R"({"a":1,"b":2})", Keep{}), Json::parse(R"({"a":1,"b":2})"));

  // The text is read whole: what is malformed past the kept members still fails, as does what
  // nests too deep where it is kept; too deep where it is dropped is no concern of the reader.
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_EQ(parse_text_kept(R"({"a":1,"b":[1,})", keep).error(),
            parse_text(R"({"a":1,"b":[1,})").error());
  EXPECT_FALSE(parse_text_kept(R"({"a":1} x)", keep).ok());
  EXPECT_FALSE(parse_text_kept("{\"a\":" + nested(600) + "}", keep).ok());
  EXPECT_EQ(*parse_text_kept("{\"a\":1,\"b\":" + nested(600) + "}", keep),
            Json::parse(R"({"a":1})"));
  // A lone surrogate's escape reads as U+FFFD, as parse_text reads it.
  EXPECT_EQ(*parse_text_kept(R"({"a":"\ud800"})", keep), *parse_text(R"({"a":"\ud800"})"));
}

TEST(ParseJsonBounded, ManySmallObjectsAreRead) {
  std::string text = "[";
  for (int i = 0; i < 400'000; ++i) text += i ? R"(,{"id":1,"x":[]})" : R"({"id":1,"x":[]})";
  text += "]";
  auto parsed = parse_json_bounded(text);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed->value.size(), 400'000u);
  EXPECT_EQ(parsed->value.back(), Json::parse(R"({"id":1,"x":[]})"));
}

TEST(ParseText, ALoneSurrogateEscapeReadsAsTheReplacementCharacter) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* json;
    std::string text;
  } cases[] = {
      {R"("\ud800")", fffd},
      {R"("a\uDC00b")", "a" + fffd + "b"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // a whole pair stays itself
      {R"("\ud83d\ud83d\ude00")", fffd + "\xF0\x9F\x98\x80"},
      {R"("\ude00\ud83d")", fffd + fffd},
      {R"("\ud83d\n")", fffd + "\n"},
      {R"("\\ud800")", "\\ud800"},  // an escaped backslash, then plain letters
      {R"("\u00e9\\\ud800")", "\xC3\xA9\\" + fffd},
  };
  for (const auto& c : cases) {
    auto parsed = parse_text(c.json);
    ASSERT_TRUE(parsed.ok()) << c.json << ": " << parsed.error();
    EXPECT_EQ(*parsed, Json(c.text)) << c.json;
  }
  auto keyed = parse_text(R"({"\udbff":{"v":["\udfff"]}})");
  ASSERT_TRUE(keyed.ok()) << keyed.error();
  EXPECT_EQ(*keyed, (Json{{fffd, {{"v", {fffd}}}}}));
  // The reader's error still points where the text is wrong.
  auto where = [](const std::string& error) { return error.substr(0, error.find(':')); };
  EXPECT_EQ(where(parse_text(R"(["\ud800",])").error()), "parse error at line 1, column 11");
  EXPECT_EQ(where(parse_text(R"(["\ud800",])").error()),
            where(parse_text(R"(["\u0041",])").error()));
}

TEST(ReadsAsIs, OnlyTextThatTheBoundedReaderTakesWholeAsItStands) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  struct Case {
    std::string json;
    bool as_is;
  } cases[] = {
      {R"({"activePlayer":{"level":3},"allPlayers":[]})", true},
      {" \n"
       R"([1, 2.5, "\u00e9", "\ud83d\ude00", null, true])"
       "\n",
       true},
      {"18446744073709552000", true},  // a bot's spell id above 2^53: a double
      {R"({"a":1,"a":2})", true},      // the later key wins in both readers
      {nested(512), true},
      {nested(513), false},
      {"{\"x\":1e400}", false},
      {R"("\ud800")", false},  // the bounded reader mends it, so its own text differs
      {"{\"a\":", false},
      {"[1] [2]", false},
      {"", false},
      {"\"\xC3\"", false},  // ill-formed UTF-8 in a string
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reads_as_is(c.json), c.as_is) << c.json.substr(0, 40);
    // What passes as it stands reads, through the bounded reader, as the same value.
    if (c.as_is) {
      auto parsed = parse_text(c.json);
      ASSERT_TRUE(parsed.ok()) << c.json.substr(0, 40);
      EXPECT_EQ(*parsed, Json::parse(c.json)) << c.json.substr(0, 40);
    }
  }
}

struct Pair {
  bool on = false;
  std::string name;
};
constexpr std::array<RecordField<Pair>, 2> kPairFields = {{
    {"on", read_member<&Pair::on, read_bool>},
    {"name", read_member<&Pair::name, read_string>},
}};
struct Single {
  bool on = false;
};
constexpr std::array<RecordField<Single>, 1> kSingleFields = {{
    {"on", read_member<&Single::on, read_bool>},
}};

TEST(ReadRecord, ObjectOrArrayWithTheReadersTexts) {
  struct Case {
    const char* json;
    const char* error;  // empty when the record reads as {true, "a"}
  } cases[] = {
      {R"({"on":true,"name":"a"})", ""},
      {R"({"name":"a","extra":[1],"on":true})", ""},
      {R"([true,"a"])", ""},
      // The keys come in ascending order, so "name" fails before "on" is looked at.
      {R"({"on":1,"name":2})", "invalid type: integer `2`, expected a string"},
      {R"({"on":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"name":"a"})", "missing field `on`"},
      {R"([true])", "invalid length 1, expected struct Pair with 2 elements"},
      {R"([1])", "invalid type: integer `1`, expected a boolean"},
      {R"([true,"a",3])", "invalid length 3, expected fewer elements in array"},
      {R"([true,5,3])", "invalid type: integer `5`, expected a string"},
      {R"("on")", "invalid type: string \"on\", expected struct Pair"},
  };
  for (const auto& c : cases) {
    auto read = read_record(Json::parse(c.json), "struct Pair", kPairFields);
    if (*c.error) {
      EXPECT_EQ(read.ok() ? "" : read.error(), c.error) << c.json;
    } else {
      ASSERT_TRUE(read.ok()) << c.json << ": " << read.error();
      EXPECT_TRUE(read->on) << c.json;
      EXPECT_EQ(read->name, "a") << c.json;
    }
  }
  EXPECT_EQ(read_record(Json::array(), "struct Single", kSingleFields).error(),
            "invalid length 0, expected struct Single with 1 element");
}

}  // namespace
}  // namespace bw::json
