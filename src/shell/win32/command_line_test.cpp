#include "shell/win32/text.h"

#include <gtest/gtest.h>
#include <shellapi.h>

namespace bw::shell::win32 {
namespace {

// What Windows makes of a command line: the words CommandLineToArgvW reads from it.
std::vector<std::wstring> split(const std::wstring& line) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::wstring> out(words, words + count);
  LocalFree(words);
  return out;
}

TEST(CommandLine, EveryArgumentComesBackUnchanged) {
  const std::vector<std::wstring> args = {
      L"C:\\Program Files\\Brindleway\\brindleway.exe",
      L"--hidden",
      L"",
      L"two words",
      L"say \"hi\"",
      L"C:\\ends in a backslash\\",
      L"\\\\server\\share\\\"quoted\\\"",
      L"tab\there",
      L"Zoë 日本",
  };
  EXPECT_EQ(split(command_line(args)), args);
}

TEST(CommandLine, PlainArgumentsStayBare) {
  EXPECT_EQ(quote_arg(L"--hidden"), L"--hidden");
  EXPECT_EQ(quote_arg(L"C:\\x\\"), L"C:\\x\\");
  EXPECT_EQ(quote_arg(L""), L"\"\"");
}

TEST(Text, Utf8AndUtf16RoundTrip) {
  const std::string text = "League of Legends (TM) Client · Zoë 日本 🐉";
  EXPECT_EQ(narrow(widen(text)), text);
  EXPECT_EQ(widen("\xff"), L"\xfffd");
}

TEST(Text, ErrorTextsNameTheFailureAndTheCode) {
  const std::string text = error_text("cannot open x", ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(text.starts_with("cannot open x: ")) << text;
  EXPECT_TRUE(text.ends_with(" (2)")) << text;
  EXPECT_GT(text.size(), std::string("cannot open x:  (2)").size()) << text;
}

}  // namespace
}  // namespace bw::shell::win32
