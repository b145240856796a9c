// Waits until its standard input closes or a minute has passed, then ends: a process for the
// tests to find by name.
#include <windows.h>

int wmain() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input && input != INVALID_HANDLE_VALUE) {
    char byte;
    DWORD read = 0;
    // Blocks until the parent closes its end of the pipe.
    if (GetFileType(input) == FILE_TYPE_PIPE) {
      ReadFile(input, &byte, 1, &read, nullptr);
      return 0;
    }
  }
  Sleep(60000);
  return 0;
}
