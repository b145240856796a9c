/*
 * Builds command lines that split back into the same arguments, and finds the running executable's
 * path. Each argument is quoted on its own before being joined with single spaces, so a blank
 * inside one never splits it.
 */
#include "shell/core/command_line_win32.h"

#include <windows.h>

namespace bw::shell::win32 {

std::wstring quote_arg(std::wstring_view arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    return std::wstring(arg);
  }
  // Backslashes are literal except before a quote: there each one is doubled, and so are those
  // before the closing quote.
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // Doubled backslashes stand for themselves and the extra one escapes the quote: one
      // backslash before a quote becomes three.
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

std::wstring command_line(const std::vector<std::wstring>& args) {
  std::wstring out;
  for (const auto& arg : args) {
    if (!out.empty()) out += L' ';
    out += quote_arg(arg);
  }
  return out;
}

std::wstring executable_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A cut path returns the full buffer size, so only a smaller length is a whole path; otherwise
    // the buffer doubles and the call is repeated.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace bw::shell::win32
