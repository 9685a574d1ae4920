// The little COM the WebView2 backend needs, since mingw-w64 has no WRL: each interface's IID
// found by its type, an owning interface pointer, event handlers made from lambdas, and the
// SDK's CoTaskMem strings as UTF-8.
#pragma once
#include <objbase.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>

#include "WebView2.h"

namespace kiosk::host::com {

// Each interface's IID, written once: handlers, queries and our objects find it by the type.
namespace detail {
template <typename Interface>
struct Iid;  // only the interfaces listed below: any other is a compile error where it is used
#define KIOSK_COM_IID(Interface)                         \
  template <>                                            \
  struct Iid<Interface> {                                \
    static constexpr const IID& value = IID_##Interface; \
  };
// Ours, and what our objects answer for.
KIOSK_COM_IID(IStream)
KIOSK_COM_IID(ICoreWebView2CustomSchemeRegistration)
KIOSK_COM_IID(ICoreWebView2EnvironmentOptions)
KIOSK_COM_IID(ICoreWebView2EnvironmentOptions4)
// The handlers the window gives the SDK.
KIOSK_COM_IID(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler)
KIOSK_COM_IID(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler)
KIOSK_COM_IID(ICoreWebView2BrowserProcessExitedEventHandler)
KIOSK_COM_IID(ICoreWebView2WebResourceRequestedEventHandler)
KIOSK_COM_IID(ICoreWebView2WebMessageReceivedEventHandler)
KIOSK_COM_IID(ICoreWebView2NavigationStartingEventHandler)
KIOSK_COM_IID(ICoreWebView2NavigationCompletedEventHandler)
KIOSK_COM_IID(ICoreWebView2NewWindowRequestedEventHandler)
KIOSK_COM_IID(ICoreWebView2PermissionRequestedEventHandler)
KIOSK_COM_IID(ICoreWebView2ScriptDialogOpeningEventHandler)
KIOSK_COM_IID(ICoreWebView2ProcessFailedEventHandler)
KIOSK_COM_IID(ICoreWebView2DownloadStartingEventHandler)
KIOSK_COM_IID(ICoreWebView2LaunchingExternalUriSchemeEventHandler)
// The newer interfaces the window asks the runtime for.
KIOSK_COM_IID(ICoreWebView2_4)
KIOSK_COM_IID(ICoreWebView2_18)
KIOSK_COM_IID(ICoreWebView2Controller4)
KIOSK_COM_IID(ICoreWebView2Environment5)
KIOSK_COM_IID(ICoreWebView2Settings3)
KIOSK_COM_IID(ICoreWebView2Settings4)
KIOSK_COM_IID(ICoreWebView2Settings5)
KIOSK_COM_IID(ICoreWebView2Settings6)
#undef KIOSK_COM_IID
}  // namespace detail

template <typename Interface>
inline constexpr const IID& iid_of = detail::Iid<Interface>::value;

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

// The interface T of `from`, or nothing (an older runtime lacks the newer interfaces).
template <typename T, typename From>
Ptr<T> query(From* from) {
  Ptr<T> out;
  if (from) from->QueryInterface(iid_of<T>, reinterpret_cast<void**>(out.put()));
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
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, iid_of<Interface>)) {
      *out = static_cast<Interface*>(this);
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
};

namespace detail {
template <typename Interface, typename Method>
class Handler;
// Every WebView2 handler interface has one method, Invoke; the lambda takes its arguments.
template <typename Interface, typename... Args>
class Handler<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final : public Object<Interface> {
 public:
  explicit Handler(std::function<HRESULT(Args...)> invoke) : invoke_(std::move(invoke)) {}
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return invoke_(args...); }

 private:
  std::function<HRESULT(Args...)> invoke_;
};
}  // namespace detail

// The one way to make a handler: the SDK's handler interface, and a lambda taking its Invoke's
// arguments.
template <typename Interface, typename F>
Ptr<Interface> handler(F invoke) {
  return Ptr<Interface>::adopt(new detail::Handler<Interface, decltype(&Interface::Invoke)>(std::move(invoke)));
}

// Registers for the event whose SDK method is `add` (ICoreWebView2::add_WebMessageReceived, ...)
// a handler made from `invoke`, of the handler interface that method takes.
template <typename Source, typename Interface, typename Handler, typename F>
HRESULT listen(Source* source, HRESULT (STDMETHODCALLTYPE Interface::*add)(Handler*, EventRegistrationToken*),
               EventRegistrationToken* token, F invoke) {
  return (source->*add)(handler<Handler>(std::move(invoke)).get(), token);
}

// A string the SDK handed over (CoTaskMemAlloc'd), as UTF-8; freed here.
std::string take_string(LPWSTR text);

// A copy of `text` the SDK may take and free (CoTaskMemAlloc'd), for get_ methods of ours.
LPWSTR give_string(const std::wstring& text);

}  // namespace kiosk::host::com
