// Text at the edge of the Windows API: UTF-8 inside the program, UTF-16 for Windows, and the
// system's own wording of an error code.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace bw::shell::win32 {

// UTF-16 for a Windows call; invalid UTF-8 becomes U+FFFD.
std::wstring widen(std::string_view utf8);
// UTF-8 from Windows text; a lone surrogate becomes U+FFFD.
std::string narrow(std::wstring_view utf16);

// "<what>: <the system's message> (<code>)", for an error code from GetLastError or a registry
// call.
std::string error_text(std::string_view what, DWORD code);
// The same for GetLastError().
std::string last_error_text(std::string_view what);

// One argument of a command line, quoted so that CommandLineToArgvW (and the C run time) give it
// back unchanged: left bare when it has no blank, tab, newline or quote and is not empty.
std::wstring quote_arg(std::wstring_view arg);
// The program and its arguments as one command line.
std::wstring command_line(const std::vector<std::wstring>& args);

// The full path of this process's executable.
std::wstring executable_path();

}  // namespace bw::shell::win32
