/*
 * Supplies the objects of ours that WebView2 calls back into: environment options carrying the
 * custom scheme registrations, and a read-only stream over shared bytes. The two factories at the
 * end build them and return the interface alone, so the classes stay private here. Each object
 * starts with one reference, which the factory's pointer adopts, and deletes itself when its last
 * reference goes. Text and arrays handed out through the getters are fresh CoTaskMem allocations
 * that the receiver frees, and interface pointers go out with a reference added for the receiver.
 */
#include "host/webview2_objects.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/text_win32.h"

namespace kiosk::host::com {

// Takes ownership, so `text` must not be used afterwards; the conversion has to come before the
// free. Null gives an empty string.
std::string take_string(LPWSTR text) {
  if (!text) return {};
  std::string utf8 = platform::narrow(text);
  CoTaskMemFree(text);
  return utf8;
}

// The size counts the terminator and is in bytes: five characters need 6 units, 12 bytes with
// Windows' two-byte wchar_t. Returns null when the allocation fails.
LPWSTR give_string(const std::wstring& text) {
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (copy) std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  return copy;
}

namespace {

// Empty text still allocates a terminator, so a null result can only mean that memory ran out.
HRESULT give(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = give_string(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT give(bool value, BOOL* out) {
  if (!out) return E_POINTER;
  *out = value ? TRUE : FALSE;
  return S_OK;
}

// One custom scheme as WebView2 reads it. The object holds its own settings, and the put_ and Set
// methods change only those.
class SchemeRegistration final : public Object<ICoreWebView2CustomSchemeRegistration> {
 public:
  explicit SchemeRegistration(SchemeSettings settings) : settings_(std::move(settings)) {}

  HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override { return give(settings_.name, name); }
  HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* value) override { return give(settings_.treat_as_secure, value); }
  HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL value) override {
    settings_.treat_as_secure = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
    if (!count || !origins) return E_POINTER;
    const size_t n = settings_.allowed_origins.size();
    *count = 0;
    *origins = nullptr;
    // Having no origins is a success with a zero count and a null array, both already stored
    // above.
    if (n == 0) return S_OK;
    // The array and each string in it are separate allocations, so the receiver frees every string
    // and then the array.
    auto* list = static_cast<LPWSTR*>(CoTaskMemAlloc(n * sizeof(LPWSTR)));
    if (!list) return E_OUTOFMEMORY;
    for (size_t i = 0; i < n; ++i) list[i] = give_string(settings_.allowed_origins[i]);
    *count = static_cast<UINT32>(n);
    *origins = list;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32 count, LPCWSTR* origins) override {
    // A null array is accepted with a count of zero, which empties the list.
    if (count && !origins) return E_POINTER;
    settings_.allowed_origins.assign(origins, origins + count);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* value) override {
    return give(settings_.has_authority, value);
  }
  HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL value) override {
    settings_.has_authority = value;
    return S_OK;
  }

 private:
  SchemeSettings settings_;
};

// Joins both interfaces into the single base RefCounted takes, so its one AddRef and Release
// override those of both.
struct OptionsInterfaces : ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions4 {};

// Two interfaces, one object: the loader asks for the second by QueryInterface.
class EnvironmentOptions final : public RefCounted<OptionsInterfaces> {
 public:
  explicit EnvironmentOptions(std::vector<SchemeSettings> schemes) {
    // `schemes` is this constructor's own copy, so each entry can be moved from. A new
    // registration already counts one reference; adopting it avoids a second that nobody would
    // release.
    for (auto& scheme : schemes)
      schemes_.push_back(Ptr<ICoreWebView2CustomSchemeRegistration>::adopt(new SchemeRegistration(std::move(scheme))));
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // Each base has its own IUnknown part at its own address, so the cast chooses which pointer
    // goes out. IUnknown is answered through the first interface every time, because COM compares
    // that pointer to tell whether two interfaces belong to the same object.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, iid_of<ICoreWebView2EnvironmentOptions>))
      *out = static_cast<ICoreWebView2EnvironmentOptions*>(this);
    else if (IsEqualIID(iid, iid_of<ICoreWebView2EnvironmentOptions4>))
      *out = static_cast<ICoreWebView2EnvironmentOptions4*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override { return give(arguments_, value); }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override { return set(arguments_, value); }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return give(language_, value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return set(language_, value); }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return give(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    return set(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    return give(single_sign_on_, allow);
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    single_sign_on_ = allow;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(UINT32* count,
                                                         ICoreWebView2CustomSchemeRegistration*** out) override {
    if (!count || !out) return E_POINTER;
    *count = 0;
    *out = nullptr;
    if (schemes_.empty()) return S_OK;
    auto* list = static_cast<ICoreWebView2CustomSchemeRegistration**>(
        CoTaskMemAlloc(schemes_.size() * sizeof(ICoreWebView2CustomSchemeRegistration*)));
    if (!list) return E_OUTOFMEMORY;
    // The receiver gets its own reference to each registration, to release apart from freeing the
    // array; ours stay in `schemes_`.
    for (size_t i = 0; i < schemes_.size(); ++i) {
      list[i] = schemes_[i].get();
      list[i]->AddRef();
    }
    *count = static_cast<UINT32>(schemes_.size());
    *out = list;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(UINT32 count,
                                                         ICoreWebView2CustomSchemeRegistration** list) override {
    if (count && !list) return E_POINTER;
    schemes_.clear();
    // Builds each Ptr from the raw pointer, which adds a reference, unlike adopt: the caller keeps
    // its own.
    for (UINT32 i = 0; i < count; ++i) schemes_.emplace_back(list[i]);
    return S_OK;
  }

 private:
  // Null clears the field, since a std::wstring can't be assigned from a null pointer.
  static HRESULT set(std::wstring& field, LPCWSTR value) {
    field = value ? value : L"";
    return S_OK;
  }

  // The oldest runtime that registers custom schemes; newer interfaces are asked for, not assumed.
  std::wstring arguments_, language_, target_version_ = L"101.0.1210.39";
  bool single_sign_on_ = false;
  std::vector<Ptr<ICoreWebView2CustomSchemeRegistration>> schemes_;
};

// A read-only IStream over bytes shared with its clones. The bytes never change; only the position
// does, under the mutex.
class BodyStream final : public Object<IStream> {
 public:
  BodyStream(std::shared_ptr<const std::string> bytes, ULONGLONG position)
      : bytes_(std::move(bytes)), position_(position) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    // IStream derives from ISequentialStream, but the base class answers only for IUnknown and
    // IStream, so this one is added here. A null `out` falls through to the base, which rejects
    // it.
    if (out && IsEqualIID(iid, IID_ISequentialStream)) {
      *out = static_cast<ISequentialStream*>(this);
      AddRef();
      return S_OK;
    }
    return Object::QueryInterface(iid, out);
  }

  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG wanted, ULONG* read) override {
    if (!buffer) return STG_E_INVALIDPOINTER;
    std::lock_guard lock(mutex_);
    // Seek may leave the position beyond the end, where the unsigned subtraction would wrap to a
    // huge count; such a position has nothing left.
    const ULONGLONG left = bytes_->size() > position_ ? bytes_->size() - position_ : 0;
    const ULONG count = static_cast<ULONG>(std::min<ULONGLONG>(wanted, left));
    std::memcpy(buffer, bytes_->data() + position_, count);
    position_ += count;
    if (read) *read = count;
    // A short read is S_FALSE, still a success code. With 10 bytes and the position at 8, asking
    // for 4 copies 2, moves to 10 and returns S_FALSE; the next read copies 0.
    return count < wanted ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* result) override {
    std::lock_guard lock(mutex_);
    LONGLONG base = 0;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(position_); break;
      case STREAM_SEEK_END: base = static_cast<LONGLONG>(bytes_->size()); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    // The move is signed: with 10 bytes, STREAM_SEEK_END and -3 give 7. A target before the start
    // fails and leaves the position alone, while one past the end is accepted.
    const LONGLONG target = base + move.QuadPart;
    if (target < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<ULONGLONG>(target);
    if (result) result->QuadPart = position_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* to, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) override {
    if (!to) return STG_E_INVALIDPOINTER;
    std::lock_guard lock(mutex_);
    const ULONGLONG left = bytes_->size() > position_ ? bytes_->size() - position_ : 0;
    ULONGLONG n = std::min<ULONGLONG>(count.QuadPart, left), done = 0;
    while (done < n) {
      // Write takes a 32-bit count, so a long copy goes in pieces of at most 1 GiB: 2.5 GiB is
      // written as 1, 1 and 0.5.
      ULONG chunk = static_cast<ULONG>(std::min<ULONGLONG>(n - done, 1u << 30)), out = 0;
      HRESULT status = to->Write(bytes_->data() + position_ + done, chunk, &out);
      // Counts what the target reports as written, even when the call failed, so the position and
      // both results reflect the bytes it accepted.
      done += out;
      if (FAILED(status)) break;
    }
    position_ += done;
    if (read) read->QuadPart = done;
    if (written) written->QuadPart = done;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    // Zeroing leaves the name null and the times empty, whatever the flags ask for.
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = bytes_->size();
    stat->grfMode = STGM_READ;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    // The lock is for reading the position. The clone starts there, shares the bytes without
    // copying them, and then moves independently under its own mutex.
    std::lock_guard lock(mutex_);
    *out = new BodyStream(bytes_, position_);
    return S_OK;
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<const std::string> bytes_;
  ULONGLONG position_;
};

}  // namespace

Ptr<ICoreWebView2EnvironmentOptions> environment_options(std::vector<SchemeSettings> schemes) {
  return Ptr<ICoreWebView2EnvironmentOptions>::adopt(new EnvironmentOptions(std::move(schemes)));
}

// The stream starts at the first byte and shares ownership of `bytes`, which therefore live until
// the last stream or clone is released.
Ptr<IStream> body_stream(std::shared_ptr<const std::string> bytes) {
  return Ptr<IStream>::adopt(new BodyStream(std::move(bytes), 0));
}

}  // namespace kiosk::host::com
