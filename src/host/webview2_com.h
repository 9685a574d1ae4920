// The little COM the WebView2 backend needs, since mingw-w64 has no WRL: an owning interface
// pointer, event handlers made from lambdas, and the SDK's CoTaskMem strings as UTF-8.
#pragma once
#include <objbase.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>

namespace kiosk::host::com {

// Owns one reference to a COM interface.
template <typename T>
class Ptr {
 public:
  Ptr() = default;
  Ptr(std::nullptr_t) {}
  // Takes a reference the caller already holds.
  static Ptr adopt(T* p) {
    Ptr out;
    out.p_ = p;
    return out;
  }
  explicit Ptr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  Ptr(const Ptr& other) : Ptr(other.p_) {}
  Ptr(Ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  Ptr& operator=(Ptr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~Ptr() {
    if (p_) p_->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out-parameters: releases what is held first.
  T** put() {
    *this = nullptr;
    return &p_;
  }

 private:
  T* p_ = nullptr;
};

// The interface `iid` of `from`, or nothing (an older runtime lacks the newer interfaces).
template <typename T, typename From>
Ptr<T> query(From* from, const IID& iid) {
  Ptr<T> out;
  if (from) from->QueryInterface(iid, reinterpret_cast<void**>(out.put()));
  return out;
}

// Reference counting for an object of ours implementing the interfaces `Base` derives from
// (one AddRef and Release serve them all); freed with its last reference.
template <typename Base>
class RefCounted : public Base {
 public:
  virtual ~RefCounted() = default;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> references_{1};
};

// Reference counting and QueryInterface for one object of ours implementing `Interface`.
template <typename Interface>
class Object : public RefCounted<Interface> {
 public:
  explicit Object(const IID& iid) : iid_(iid) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, iid_)) {
      *out = static_cast<Interface*>(this);
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }

 private:
  const IID& iid_;
};

namespace detail {
template <typename Interface, typename Method>
class Handler;
// Every WebView2 handler interface has one method, Invoke; the lambda takes its arguments.
template <typename Interface, typename... Args>
class Handler<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final : public Object<Interface> {
 public:
  Handler(const IID& iid, std::function<HRESULT(Args...)> invoke)
      : Object<Interface>(iid), invoke_(std::move(invoke)) {}
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return invoke_(args...); }

 private:
  std::function<HRESULT(Args...)> invoke_;
};
}  // namespace detail

template <typename Interface, typename F>
Ptr<Interface> handler(const IID& iid, F invoke) {
  return Ptr<Interface>::adopt(new detail::Handler<Interface, decltype(&Interface::Invoke)>(iid, std::move(invoke)));
}

// A string the SDK handed over (CoTaskMemAlloc'd), as UTF-8; freed here.
std::string take_string(LPWSTR text);

// A copy of `text` the SDK may take and free (CoTaskMemAlloc'd), for get_ methods of ours.
LPWSTR give_string(const std::wstring& text);

}  // namespace kiosk::host::com
