// A WinHTTP handle (a session, a connection or a request) that is closed when its owner goes: the
// one owner of those handles for the HTTP client and the updater on Windows.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <winhttp.h>

#include <utility>

namespace bw::net {

class WinHttpHandle {
 public:
  explicit WinHttpHandle(HINTERNET handle = nullptr) : handle_(handle) {}
  WinHttpHandle(WinHttpHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  WinHttpHandle& operator=(WinHttpHandle&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  WinHttpHandle(const WinHttpHandle&) = delete;
  WinHttpHandle& operator=(const WinHttpHandle&) = delete;
  ~WinHttpHandle() {
    if (handle_) WinHttpCloseHandle(handle_);
  }
  HINTERNET get() const { return handle_; }

 private:
  HINTERNET handle_;
};

}  // namespace bw::net
