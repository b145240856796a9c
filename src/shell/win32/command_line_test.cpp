#include <gtest/gtest.h>
#include <windows.h>

#include "shell/core/command_line_win32.h"
// After windows.h, which it needs.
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

}  // namespace
}  // namespace bw::shell::win32
