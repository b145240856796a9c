/*
 * Checks the conversions between UTF-8 and UTF-16, and the shape of error texts. The system's own
 * wording is not compared, since it depends on the system's language; only what surrounds it is.
 */
#include "text/text_win32.h"

#include <gtest/gtest.h>

namespace bw::text {
namespace {

TEST(WindowsText, Utf8AndUtf16RoundTrip) {
  const std::string text = "League of Legends (TM) Client · Zoë 日本 🐉";
  EXPECT_EQ(narrow(widen(text)), text);
  EXPECT_EQ(widen("\xff"), L"\xfffd");
  EXPECT_EQ(narrow(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");  // a lone surrogate
  EXPECT_EQ(widen(""), L"");
  EXPECT_EQ(narrow(L""), "");
}

TEST(WindowsText, ErrorTextsNameTheFailureAndTheCode) {
  const std::string text = error_text("cannot open x", ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(text.starts_with("cannot open x: ")) << text;
  EXPECT_TRUE(text.ends_with(" (2)")) << text;
  // Longer than the same text with an empty message, so some wording stands in between.
  EXPECT_GT(text.size(), std::string("cannot open x:  (2)").size()) << text;
  EXPECT_FALSE(text.ends_with(". (2)")) << text;

  // A code the system has no words for still names the failure.
  EXPECT_EQ(system_message(0x2FFFFFFF), "");
  // The code is printed in decimal: 0x2FFFFFFF is 805306367.
  EXPECT_EQ(error_text("cannot open x", 0x2FFFFFFF), "cannot open x: error (805306367)");

  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_TRUE(last_error_text("cannot write y").ends_with(" (5)"));
}

}  // namespace
}  // namespace bw::text
