// The program's command line on Windows: its arguments quoted for CreateProcessW and the Run
// key, and the path of the running executable.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bw::shell::win32 {

// One argument of a command line, quoted so that CommandLineToArgvW (and the C run time) give it
// back unchanged: left bare when it has no blank, tab, newline or quote and is not empty.
std::wstring quote_arg(std::wstring_view arg);
// The program and its arguments as one command line.
std::wstring command_line(const std::vector<std::wstring>& args);

// The full path of this process's executable.
std::wstring executable_path();

}  // namespace bw::shell::win32
