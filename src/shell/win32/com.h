// The few COM pieces the WebView2 side needs, without WRL (which mingw-w64 lacks): an owning
// pointer, a reference-counted base for the program's own objects and a callback object for the
// SDK's one-method handler interfaces.
#pragma once

#include <unknwn.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <utility>

namespace bw::shell::win32 {

// Owns one reference.
template <typename T>
class Com {
 public:
  Com() = default;
  Com(std::nullptr_t) {}
  // Takes over a reference that the caller holds (an out parameter's).
  static Com adopt(T* raw) {
    Com out;
    out.ptr_ = raw;
    return out;
  }
  // Adds a reference of its own.
  static Com share(T* raw) {
    if (raw) raw->AddRef();
    return adopt(raw);
  }
  Com(const Com& other) : ptr_(other.ptr_) {
    if (ptr_) ptr_->AddRef();
  }
  Com(Com&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  Com& operator=(Com other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }
  ~Com() { reset(); }
  void reset() {
    if (T* old = std::exchange(ptr_, nullptr)) old->Release();
  }
  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  // For an out parameter: whatever it held is released first.
  T** put() {
    reset();
    return &ptr_;
  }
  // Another interface of the same object, or nothing.
  template <typename U>
  Com<U> as(const IID& iid) const {
    Com<U> out;
    if (ptr_) ptr_->QueryInterface(iid, reinterpret_cast<void**>(out.put()));
    return out;
  }

 private:
  T* ptr_ = nullptr;
};

// A handler of the SDK (one Invoke besides IUnknown) over a std::function.
template <typename Interface, typename... Args>
class Callback final : public Interface {
 public:
  using Fn = std::function<HRESULT(Args...)>;
  // The new object, holding one reference for the caller.
  static Com<Interface> make(const IID& iid, Fn fn) {
    return Com<Interface>::adopt(new Callback(iid, std::move(fn)));
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
      *out = static_cast<Interface*>(this);
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return fn_ ? fn_(args...) : S_OK; }

 private:
  Callback(const IID& iid, Fn fn) : iid_(iid), fn_(std::move(fn)) {}
  const IID& iid_;
  std::atomic<ULONG> refs_{1};
  Fn fn_;
};

}  // namespace bw::shell::win32
