/*
 * Checks that versions survive parsing and printing, that malformed ones are refused, and that
 * precedence holds in both directions.
 */
#include <gtest/gtest.h>

#include "shell/shell.h"

namespace bw::shell {
namespace {

TEST(Version, ParsesAndPrints) {
  auto v = parse_version("1.6.0");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v->major, 1);
  EXPECT_EQ(v->minor, 6);
  EXPECT_EQ(v->patch, 0);
  EXPECT_EQ(v->to_string(), "1.6.0");
  EXPECT_EQ(parse_version("2.0.0-rc.1+build.5")->to_string(), "2.0.0-rc.1+build.5");
}

TEST(Version, RejectsMalformed) {
  // Among these are too few and too many numbers, a leading zero, an empty pre-release and a
  // leading "v".
  for (const char* text : {"", "1", "1.6", "1.6.0.0", "01.6.0", "1.x.0", "1.6.0-", "v1.6.0"}) {
    EXPECT_FALSE(parse_version(text).ok()) << text;
  }
}

TEST(Version, PrecedenceFollowsSemver) {
  const char* ordered[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                           "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                           "1.0.0-rc.1",  "1.0.0",         "1.6.0",
                           "1.10.0",      "2.0.0"};
  // Only neighbours are compared, so the list has to stay in strictly rising order; "beta.2"
  // before "beta.11" and "1.6.0" before "1.10.0" catch a comparison by text.
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
    auto a = *parse_version(ordered[i]);
    auto b = *parse_version(ordered[i + 1]);
    EXPECT_LT(a.compare(b), 0) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_GT(b.compare(a), 0);
  }
  EXPECT_EQ(parse_version("1.6.0+a")->compare(*parse_version("1.6.0+b")), 0);
}

}  // namespace
}  // namespace bw::shell
