#include <windows.h>

#include <string>

#include "base/thread_name.h"

namespace bw::base {

void name_this_thread(const char* name) noexcept {
  // SetThreadDescription came with Windows 10 1607 and the cross headers do not declare it: it is
  // looked up, and an older system leaves the thread unnamed.
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto set = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (!set) return;
  try {
    std::wstring wide;
    for (const char* c = name; *c; ++c) wide.push_back(static_cast<unsigned char>(*c));
    set(GetCurrentThread(), wide.c_str());
  } catch (...) {
    // Out of memory: the thread stays unnamed.
  }
}

}  // namespace bw::base
