/*
 * Converts text between UTF-8 and UTF-16, puts system error codes into words, builds command lines
 * and finds the executable's path. Error messages arrive as UTF-16 and pass through narrow;
 * command_line joins what quote_arg returns. The functions share no state, apart from the thread's
 * last error that last_error_text reads.
 */
#include "shell/win32/text.h"

namespace bw::shell::win32 {

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // The first call only measures. With an explicit length no terminator is counted, so count is
  // the exact size of the result.
  const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), count);
  return out;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int count =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), count, nullptr, nullptr);
  return out;
}

std::string error_text(std::string_view what, DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message(buffer ? buffer : L"", length);
  if (buffer) LocalFree(buffer);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  std::string out(what);
  out += ": ";
  out += message.empty() ? "error" : narrow(message);
  out += " (" + std::to_string(code) + ")";
  return out;
}

// Call this straight after the failed call, since another API call in between can replace the
// code.
std::string last_error_text(std::string_view what) { return error_text(what, GetLastError()); }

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
    // A run of n backslashes becomes 2n, plus one to escape the quote itself: one backslash before
    // a quote comes out as three.
    if (c == L'"') {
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
    // An empty argument is written as two quotes, so out is empty only before the first one.
    if (!out.empty()) out += L' ';
    out += quote_arg(arg);
  }
  return out;
}

std::wstring executable_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A length equal to the buffer size means the path was cut off, so the buffer doubles, 260 to
    // 520 and on. A failed call returns 0 and yields an empty path.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace bw::shell::win32
