// The text module's Windows half: UTF-8 inside the program, UTF-16 for the Windows API, and the
// system's own wording of an error code.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace bw::text {

// UTF-16 for a Windows call; invalid UTF-8 becomes U+FFFD.
std::wstring widen(std::string_view utf8);
// UTF-8 from Windows text; a lone surrogate becomes U+FFFD.
std::string narrow(std::wstring_view utf16);

// The system's wording of an error code without its closing full stop and line break; empty when
// it has none. `source`, when given, is a module whose message table holds the code (WinHTTP's
// codes live in winhttp.dll), searched before the system's.
std::string system_message(DWORD code, HMODULE source = nullptr);

// "<what>: <the system's message> (<code>)", for an error code from GetLastError, a registry
// call or WinHTTP.
std::string error_text(std::string_view what, DWORD code);
// The same for GetLastError().
std::string last_error_text(std::string_view what);

}  // namespace bw::text
