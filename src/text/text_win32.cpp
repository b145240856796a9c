// UTF-16 and the system's error texts through the Windows API (the Windows build).
#include "text/text_win32.h"

namespace bw::text {

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // The first call only counts the units, the second fills a string of that size. As the input
  // length is passed, the count includes no terminator. Without MB_ERR_INVALID_CHARS a bad
  // sequence is replaced and does not fail the call.
  const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (count <= 0) return {};
  std::wstring out(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), count);
  return out;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int count =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return {};
  std::string out(static_cast<std::size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), count, nullptr, nullptr);
  return out;
}

std::string system_message(DWORD code, HMODULE source) {
  wchar_t* buffer = nullptr;
  // No insert arguments are passed, so placeholders such as %1 must stay as text.
  DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  if (source) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through this
  // argument, hence the cast; LocalFree releases it below. A failed lookup leaves buffer null and
  // the message empty.
  const DWORD length =
      FormatMessageW(flags, source, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message(buffer ? buffer : L"", buffer ? length : 0);
  if (buffer) LocalFree(buffer);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  return narrow(message);
}

std::string error_text(std::string_view what, DWORD code) {
  const std::string message = system_message(code);
  return std::string(what) + ": " + (message.empty() ? "error" : message) + " (" +
         std::to_string(code) + ")";
}

// GetLastError is read as an argument, before error_text makes calls that could overwrite the
// code.
std::string last_error_text(std::string_view what) { return error_text(what, GetLastError()); }

}  // namespace bw::text
