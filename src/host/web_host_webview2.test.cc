// The WebView2 window against a fake environment of ours implementing the SDK's interfaces
// (WebView2.h), put where the loader's CreateCoreWebView2EnvironmentWithOptions is called:
// settings, the scheme, the page's files, commands and replies, the lock-down and each failure.
#include "host/web_host_webview2.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "host/asset_table_test_support.h"
#include "host/page_fit.h"
#include "host/webview2_com.h"
#include "platform/error_log.h"
#include "platform/text_win32.h"
#include "webview2_stubs.h"

namespace kiosk::host::fake {
namespace {

using com::Ptr;
using platform::narrow;
using platform::widen;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// IUnknown for a fake: one object answers every interface of its stub's chain.
template <typename Stub>
class Fake : public com::RefCounted<Stub> {
 public:
  // Each stub lists in kIids the interfaces of its chain, and a request for another IID is
  // refused. The chain is a line of single inheritance, so the same address serves whichever
  // listed interface was asked for.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    bool known = IsEqualIID(iid, IID_IUnknown);
    for (const IID* id : Stub::kIids) known = known || IsEqualIID(iid, *id);
    // COM wants the out pointer nulled on failure, so a caller that tests the pointer rather than
    // the status also sees that it got nothing.
    if (!known) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<Stub*>(this);
    // The pointer handed out carries its own reference, which the caller releases. Without this
    // the fake would be freed while a test still looks at it.
    this->AddRef();
    return S_OK;
  }
};

// Uses adopt because `new` already yields an object with a reference to hand over. The plain Ptr
// constructor, as in Event::add, is for pointers that someone else owns.
template <typename T>
Ptr<T> make() {
  return Ptr<T>::adopt(new T);
}

// By the COM rule the receiver of a string out parameter frees it, so each call hands out a fresh
// wide copy instead of a pointer into `text`.
HRESULT give(const std::string& text, LPWSTR* out) {
  *out = com::give_string(widen(text));
  return S_OK;
}

// An event the window registered a handler for; the test raises it.
template <typename Handler>
struct Event {
  // Holds one handler: a second registration replaces the first. The reference keeps the handler
  // alive after the window has let go of its own.
  Ptr<Handler> handler;
  HRESULT add(Handler* h, EventRegistrationToken* token) {
    handler = Ptr<Handler>(h);
    // The value is the same for each event, so a token says nothing about which registration it
    // came from. The fakes' remove methods ignore it.
    token->value = 1;
    return S_OK;
  }
};

// Keeps what the window sets, keyed by the setter's name without `put_`. The test compares the
// whole map, so a setting newly made by the window needs both a KIOSK_SETTING line here and an
// entry in the expected map.
struct Settings : Fake<Stub_ICoreWebView2Settings6> {
  std::map<std::string, BOOL> values;
// KIOSK_SETTING(IsScriptEnabled), for example, defines put_IsScriptEnabled, which stores its
// argument under "IsScriptEnabled". Setting a value twice leaves the last one.
#define KIOSK_SETTING(name)                                   \
  HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override { \
    values[#name] = value;                                    \
    return S_OK;                                              \
  }
  KIOSK_SETTING(IsScriptEnabled)
  KIOSK_SETTING(IsWebMessageEnabled)
  KIOSK_SETTING(AreDefaultScriptDialogsEnabled)
  KIOSK_SETTING(IsStatusBarEnabled)
  KIOSK_SETTING(AreDevToolsEnabled)
  KIOSK_SETTING(AreDefaultContextMenusEnabled)
  KIOSK_SETTING(AreHostObjectsAllowed)
  KIOSK_SETTING(IsZoomControlEnabled)
  KIOSK_SETTING(IsBuiltInErrorPageEnabled)
  KIOSK_SETTING(AreBrowserAcceleratorKeysEnabled)
  KIOSK_SETTING(IsPasswordAutosaveEnabled)
  KIOSK_SETTING(IsGeneralAutofillEnabled)
  KIOSK_SETTING(IsPinchZoomEnabled)
  KIOSK_SETTING(IsSwipeNavigationEnabled)
#undef KIOSK_SETTING
};

// A recorder with no behaviour of its own: calls are appended as narrow text in the order they
// come, and handlers wait in their Event until a test raises them. Navigate in particular loads
// nothing and raises neither NavigationStarting nor NavigationCompleted.
struct WebView : Fake<Stub_ICoreWebView2_18> {
  Ptr<Settings> settings = make<Settings>();
  std::vector<std::string> scripts, filters, navigations, posted, executed;
  Event<ICoreWebView2WebResourceRequestedEventHandler> resource_requested;
  Event<ICoreWebView2WebMessageReceivedEventHandler> message_received;
  Event<ICoreWebView2NavigationStartingEventHandler> navigation_starting, frame_navigation_starting;
  Event<ICoreWebView2NavigationCompletedEventHandler> navigation_completed;
  Event<ICoreWebView2NewWindowRequestedEventHandler> new_window_requested;
  Event<ICoreWebView2PermissionRequestedEventHandler> permission_requested;
  Event<ICoreWebView2ScriptDialogOpeningEventHandler> script_dialog_opening;
  Event<ICoreWebView2ProcessFailedEventHandler> process_failed;
  Event<ICoreWebView2DownloadStartingEventHandler> download_starting;
  Event<ICoreWebView2LaunchingExternalUriSchemeEventHandler> launching_external_uri_scheme;

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** out) override {
    *out = settings.get();
    settings->AddRef();
    return S_OK;
  }
  // The completion handler is left uncalled. Window code that waited for it before going on to
  // Navigate would never navigate in these tests.
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler*) override {
    scripts.push_back(narrow(script));
    return S_OK;
  }
  // The resource context is dropped, so the tests check which addresses are filtered but not for
  // which kinds of resource.
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
    filters.push_back(narrow(uri));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    navigations.push_back(narrow(uri));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override {
    posted.push_back(narrow(text));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler*) override {
    executed.push_back(narrow(script));
    return S_OK;
  }
// One line per event gives the add and remove pair. Removal leaves the handler in place, so a
// non-null handler here shows that one was registered, not that it still is.
#define KIOSK_EVENT(Name, member, Handler)                                                   \
  HRESULT STDMETHODCALLTYPE add_##Name(Handler* h, EventRegistrationToken* token) override { \
    return member.add(h, token);                                                             \
  }                                                                                          \
  HRESULT STDMETHODCALLTYPE remove_##Name(EventRegistrationToken) override { return S_OK; }
  KIOSK_EVENT(WebResourceRequested, resource_requested, ICoreWebView2WebResourceRequestedEventHandler)
  KIOSK_EVENT(WebMessageReceived, message_received, ICoreWebView2WebMessageReceivedEventHandler)
  KIOSK_EVENT(NavigationStarting, navigation_starting, ICoreWebView2NavigationStartingEventHandler)
  KIOSK_EVENT(FrameNavigationStarting, frame_navigation_starting, ICoreWebView2NavigationStartingEventHandler)
  KIOSK_EVENT(NavigationCompleted, navigation_completed, ICoreWebView2NavigationCompletedEventHandler)
  KIOSK_EVENT(NewWindowRequested, new_window_requested, ICoreWebView2NewWindowRequestedEventHandler)
  KIOSK_EVENT(PermissionRequested, permission_requested, ICoreWebView2PermissionRequestedEventHandler)
  KIOSK_EVENT(ScriptDialogOpening, script_dialog_opening, ICoreWebView2ScriptDialogOpeningEventHandler)
  KIOSK_EVENT(ProcessFailed, process_failed, ICoreWebView2ProcessFailedEventHandler)
  KIOSK_EVENT(DownloadStarting, download_starting, ICoreWebView2DownloadStartingEventHandler)
  KIOSK_EVENT(LaunchingExternalUriScheme, launching_external_uri_scheme,
              ICoreWebView2LaunchingExternalUriSchemeEventHandler)
#undef KIOSK_EVENT
};

// Stands for the control that ties a web view to its parent window. It owns the view, and since
// tests read `view` directly they can still examine it after Close.
struct Controller : Fake<Stub_ICoreWebView2Controller4> {
  Ptr<WebView> view = make<WebView>();
  HWND parent = nullptr;
  RECT bounds{};
  // Both start at the opposite of what the tests expect, so a passing check proves that the window
  // made the call.
  BOOL visible = FALSE, external_drop = TRUE;
  int focus_moves = 0;
  bool closed = false;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** out) override {
    // A closed controller no longer gives out its web view, so window code that reaches for it
    // after closing gets a failure to deal with.
    if (closed) return E_FAIL;
    *out = view.get();
    view->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT value) override {
    bounds = value;
    return S_OK;
  }
  double zoom = 1.0;
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double value) override {
    zoom = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL value) override {
    visible = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) override {
    external_drop = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override {
    ++focus_moves;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    closed = true;
    return S_OK;
  }
};

// Filled by Environment::CreateWebResourceResponse and then read as plain fields. The body is
// whatever was read from the content stream.
struct Response : Fake<Stub_ICoreWebView2WebResourceResponse> {
  int status = 0;
  std::string reason, headers, body;
};

// Keeps a reference to each controller it made, so a test can look at one after the window has
// dropped it.
struct Environment : Fake<Stub_ICoreWebView2Environment5> {
  std::vector<Ptr<Controller>> controllers;
  Event<ICoreWebView2BrowserProcessExitedEventHandler> browser_exited;
  HRESULT STDMETHODCALLTYPE
  CreateCoreWebView2Controller(HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override {
    auto controller = make<Controller>();
    controller->parent = parent;
    controllers.push_back(controller);
    // The completion runs inside the call, whereas WebView2 itself reports back later through the
    // message loop. Window code must therefore cope with the handler running before
    // CreateCoreWebView2Controller has returned.
    return done->Invoke(S_OK, controller.get());
  }
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** out) override {
    auto response = make<Response>();
    response->status = status;
    response->reason = narrow(reason);
    response->headers = narrow(headers);
    char buffer[4096];
    ULONG read = 0;
    // Reads in pieces of at most 4096 bytes. The stream may report success with zero bytes at its
    // end, so the `read > 0` test is what ends the loop. A null content skips it and leaves the
    // body empty.
    while (content && SUCCEEDED(content->Read(buffer, sizeof buffer, &read)) && read > 0)
      response->body.append(buffer, read);
    *out = response.get();
    response->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* h,
                                                     EventRegistrationToken* token) override {
    return browser_exited.add(h, token);
  }
  HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventRegistrationToken) override {
    // Here removal does drop the handler, unlike in WebView, so its presence shows that the window
    // is still waiting for the browser process to end.
    browser_exited.handler = nullptr;
    return S_OK;
  }
};

// What the window gave the loader, and the environments it got.
struct Loader {
  // Set to a failure by a test before the window is made, to act as a machine without a runtime.
  HRESULT version_status = S_OK;
  // One entry is added to both lists for each environment requested, so the same index in each
  // belongs to the same request.
  std::vector<std::string> data_folders, arguments;
  std::vector<std::string> schemes;  // "name secure authority origins..."
  // Old environments stay in the list beside their successors, which lets a test raise an event on
  // one that the window has already given up.
  std::vector<Ptr<Environment>> environments;
};
// The loader's entry points are plain function pointers with no context argument, so this is how
// they reach the running test's Loader. It is set in SetUp and cleared in TearDown once the window
// is gone.
Loader* loader = nullptr;

HRESULT STDMETHODCALLTYPE available_version(PCWSTR, LPWSTR* version) {
  // Fails before the out parameter is written, so `version` keeps whatever the caller put in it.
  if (FAILED(loader->version_status)) return loader->version_status;
  return give("131.0.2903.40", version);
}

// Takes the options apart through the SDK's own getters, as the loader would, and notes them as
// text that a test can compare. It then completes at once with a new Environment.
HRESULT STDMETHODCALLTYPE create_environment(PCWSTR, PCWSTR data_folder, ICoreWebView2EnvironmentOptions* options,
                                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  loader->data_folders.push_back(narrow(data_folder));
  LPWSTR arguments = nullptr;
  options->get_AdditionalBrowserArguments(&arguments);
  loader->arguments.push_back(com::take_string(arguments));
  // Custom schemes belong to a later options interface than the one passed in, hence the query. If
  // it is not offered, count stays 0 and list null: the loop is skipped, freeing null does
  // nothing, and the missing entry in `schemes` fails the test.
  auto with_schemes = com::query<ICoreWebView2EnvironmentOptions4>(options);
  UINT32 count = 0;
  ICoreWebView2CustomSchemeRegistration** list = nullptr;
  if (with_schemes) with_schemes->GetCustomSchemeRegistrations(&count, &list);
  for (UINT32 i = 0; i < count; ++i) {
    LPWSTR name = nullptr;
    BOOL secure = FALSE, authority = FALSE;
    UINT32 origins_count = 0;
    LPWSTR* origins = nullptr;
    list[i]->get_SchemeName(&name);
    list[i]->get_TreatAsSecure(&secure);
    list[i]->get_HasAuthorityComponent(&authority);
    list[i]->GetAllowedOrigins(&origins_count, &origins);
    std::string text = com::take_string(name) + (secure ? " secure" : "") + (authority ? " authority" : "");
    for (UINT32 j = 0; j < origins_count; ++j) text += " " + com::take_string(origins[j]);
    // The array is an allocation apart from the strings in it, which the loop has already taken
    // one by one.
    CoTaskMemFree(origins);
    // The getter hands out a reference with each registration, and the receiver must give it back.
    list[i]->Release();
    loader->schemes.push_back(text);
  }
  CoTaskMemFree(list);
  auto environment = make<Environment>();
  // Recorded before the handler runs, because the window goes on to create its controller from
  // inside that handler.
  loader->environments.push_back(environment);
  return done->Invoke(S_OK, environment.get());
}

// ---- event arguments the test raises

struct Request : Fake<Stub_ICoreWebView2WebResourceRequest> {
  std::string uri;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return give(uri, out); }
};

// The test fills in the request and the window's handler supplies the response. The response stays
// null when the handler leaves the request unanswered.
struct ResourceArgs : Fake<Stub_ICoreWebView2WebResourceRequestedEventArgs> {
  Ptr<Request> request = make<Request>();
  Ptr<ICoreWebView2WebResourceResponse> response;
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** out) override {
    *out = request.get();
    request->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* value) override {
    // Takes a reference of its own, since the handler may release the response as soon as this
    // returns.
    response = Ptr<ICoreWebView2WebResourceResponse>(value);
    return S_OK;
  }
};

// `source` is the address of the document that posted the message, which the window has to check
// because other origins could post too.
struct MessageArgs : Fake<Stub_ICoreWebView2WebMessageReceivedEventArgs> {
  std::string source, text;
  bool is_string = true;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override { return give(source, out); }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* out) override {
    // As in WebView2, a message posted as something other than a string has no string form, and
    // the call fails instead of converting it.
    if (!is_string) return E_INVALIDARG;
    return give(text, out);
  }
};

// The arguments of the events a handler answers by cancelling, handling or denying.
// Event arguments whose handler may cancel what they announce.
template <typename Stub>
struct Cancellable : Fake<Stub> {
  // Starts as FALSE, meaning that the announced thing goes ahead unless the handler says
  // otherwise. A TRUE seen by a test was put there by the window.
  BOOL cancel = FALSE;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel = value;
    return S_OK;
  }
};

// Used for both the page's own navigations and those of frames inside it, as the two events share
// one argument type.
struct NavigationArgs : Cancellable<Stub_ICoreWebView2NavigationStartingEventArgs> {
  std::string uri;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return give(uri, out); }
};

struct CompletedArgs : Fake<Stub_ICoreWebView2NavigationCompletedEventArgs> {
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* out) override {
    *out = TRUE;
    return S_OK;
  }
};

// Handled without a new window given means that nothing opens. The test therefore needs both
// fields: the first must turn true and the second must stay false.
struct NewWindowArgs : Fake<Stub_ICoreWebView2NewWindowRequestedEventArgs> {
  BOOL handled = FALSE;
  bool window_given = false;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return give("https://example.com/", out); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2*) override {
    window_given = true;
    return S_OK;
  }
};

// Starts at DEFAULT, which would leave the decision to WebView2's own prompt, so a DENY can only
// come from the handler.
struct PermissionArgs : Fake<Stub_ICoreWebView2PermissionRequestedEventArgs> {
  COREWEBVIEW2_PERMISSION_STATE state = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE value) override {
    state = value;
    return S_OK;
  }
};

// Accepts put_Handled without noting it. What decides whether the file is fetched is `cancel`.
struct DownloadArgs : Cancellable<Stub_ICoreWebView2DownloadStartingEventArgs> {
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL) override { return S_OK; }
};

using ExternalSchemeArgs = Cancellable<Stub_ICoreWebView2LaunchingExternalUriSchemeEventArgs>;

// Script dialogs reach this event when the default ones are switched off. One that is not accepted
// ends as if the user had dismissed it.
struct DialogArgs : Fake<Stub_ICoreWebView2ScriptDialogOpeningEventArgs> {
  bool accepted = false;
  HRESULT STDMETHODCALLTYPE Accept() override {
    accepted = true;
    return S_OK;
  }
};

struct FailedArgs : Fake<Stub_ICoreWebView2ProcessFailedEventArgs> {
  // Zero is a real kind in the SDK, the browser process's exit, so a test must set the kind it
  // means. The fixture's fail() does so.
  COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* out) override {
    *out = kind;
    return S_OK;
  }
};

// ---- the fixture: a window with two commands, on a fake environment

class WebView2Window : public testing::Test {
 protected:
  void SetUp() override {
    loader = &fake_loader;
    // The line is only a view, so it is copied into a string before the logger's buffer can go
    // away.
    previous_sink = platform::set_log_sink([this](std::string_view line) { logged.emplace_back(line); });
  }
  void TearDown() override {
    // The window goes first, while the log sink and `loader` it may still use are in place. The
    // sink captures this fixture, so the previous one must be back before the fixture is
    // destroyed.
    host.reset();
    platform::set_log_sink(previous_sink);
    loader = nullptr;
  }

  // Makes the window and checks that environment and controller already exist. No message loop is
  // run for that, because both fakes complete inside the call. The options point at members of the
  // fixture, which must outlive `host`.
  void start() {
    HostOptions options;
    options.assets = assets;
    options.dispatcher = &dispatcher;
    options.application_id = "org.kioskadmin.Administration";
    options.content_policy = "default-src 'self'";
    options.window.full_screen = false;
    host = make_webview2_host(std::move(options), {&available_version, &create_environment, L"C:\\wv2-data"});
    ASSERT_EQ(fake_loader.environments.size(), 1u);
    ASSERT_EQ(environment()->controllers.size(), 1u);
  }

  // The newest environment is meant, and controller() and view() build on it. After a restart of
  // the browser all three refer to the new objects, so a test that still needs the old ones must
  // save a pointer first.
  Environment* environment() { return fake_loader.environments.back().get(); }
  Controller* controller() { return environment()->controllers.back().get(); }
  WebView* view() { return controller()->view.get(); }

  // Calls the handler directly on the test's thread, so whatever it decided can be read from the
  // returned arguments at once. With no handler registered it reports a failure instead of calling
  // through null.
  template <typename Args, typename Handler>
  Ptr<Args> raise(Event<Handler>& event, Ptr<Args> args) {
    EXPECT_TRUE(event.handler);
    if (event.handler) event.handler->Invoke(view(), args.get());
    return args;
  }

  Ptr<Response> request(const std::string& uri) {
    auto args = make<ResourceArgs>();
    args->request->uri = uri;
    raise(view()->resource_requested, args);
    // The cast holds because the responses come from Environment::CreateWebResourceResponse, which
    // makes nothing but Response. An unanswered request gives a null pointer, so callers assert
    // before reading it.
    return Ptr<Response>(static_cast<Response*>(args->response.get()));
  }

  // Posts a message as the page does; the window takes it up from its loop.
  void post(const std::string& text, const std::string& source = "kiosk://localhost/index.html") {
    // The text is a tag, a newline and the call as JSON. A reply shows up in `posted` only after
    // pump() or pump_until() has run the loop.
    auto args = make<MessageArgs>();
    args->text = text;
    args->source = source;
    raise(view()->message_received, args);
  }

  // Runs the window's loop until nothing is left to do now.
  static void pump() {
    // Takes the thread's messages until the queue is empty and does not wait for a worker still
    // busy. A WM_QUIT would be removed here too, and a loop run afterwards would not see it.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  // Announces a navigation as if the page had started it. It adds nothing to `navigations`, which
  // lists those the window asked for itself.
  Ptr<NavigationArgs> navigate(const std::string& uri) {
    auto args = make<NavigationArgs>();
    args->uri = uri;
    return raise(view()->navigation_starting, args);
  }

  void fail(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    auto args = make<FailedArgs>();
    args->kind = kind;
    raise(view()->process_failed, args);
  }

  // Runs the window's loop until `done` holds or a few seconds pass.
  static void pump_until(const std::function<bool()>& done) {
    // Gives up after 10 seconds without reporting a failure, so the caller has to check its
    // condition afterwards.
    auto end = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < end) {
      pump();
      Sleep(5);
    }
  }

  static HWND window() { return FindWindowW(kWindowClass, nullptr); }

  std::string html = "<!doctype html><div id=\"root\"></div>";
  // The asset entry below points into this buffer and also states both sizes, so `html`, `packed`
  // and `assets` must stay in this order and unchanged while a window exists.
  std::vector<uint8_t> packed = pack(html);
  Asset assets[1] = {{"/index.html", packed.data(), packed.size(), html.size()}};
  // Opened by the test to let "slow" end (a promise: mingw's std::latch can miss its wake-up).
  std::promise<void> gate;
  // Shared so that any number of "slow" calls can wait on it. Once the gate has been opened, a
  // wait returns immediately.
  std::shared_future<void> gate_opened = gate.get_future().share();
  // "echo" answers straight away with its argument, while "slow" blocks until the gate opens. It
  // has to run on a worker: on the window's thread it would hold up pump(), and the test could
  // never get to opening the gate.
  Dispatcher dispatcher{CommandTable{
      {"echo", {{"text", ArgType::Text}}, [](const Args& args) { return Outcome::text(args.text("text")); }},
      {"slow", {}, [this](const Args&) { return gate_opened.wait(), Outcome::text("late"); }, true, Runs::Worker},
  }};
  Loader fake_loader;
  std::vector<std::string> logged;
  platform::LogSink previous_sink;
  std::unique_ptr<WebHost> host;
};

TEST_F(WebView2Window, NoRuntimeNoWindow) {
  // ERROR_FILE_NOT_FOUND is 2, which the macro turns into 0x80070002, the number looked for in the
  // message below.
  fake_loader.version_status = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  HostOptions options;
  options.dispatcher = &dispatcher;
  try {
    make_webview2_host(std::move(options), {&available_version, &create_environment, L""});
    FAIL() << "a window without a runtime";
  } catch (const StartupError& error) {
    EXPECT_THAT(error.what(), HasSubstr("no WebView2 runtime on this machine"));
    EXPECT_THAT(error.what(), HasSubstr("(HRESULT 0x80070002)"));
    // Windows' own message texts usually end in a line break, which must not reach the exception's
    // text.
    EXPECT_EQ(std::string(error.what()).find_first_of("\r\n"), std::string::npos) << "one line on standard error";
  }
  // The runtime is looked for before anything is created, so a failure leaves neither an
  // environment nor a window behind.
  EXPECT_THAT(fake_loader.environments, IsEmpty());
  EXPECT_EQ(window(), nullptr);
}

TEST_F(WebView2Window, EnvironmentSchemeSettingsAndPage) {
  start();
  EXPECT_THAT(fake_loader.data_folders, ElementsAre("C:\\wv2-data"));
  EXPECT_THAT(fake_loader.arguments, ElementsAre(""));
  EXPECT_THAT(fake_loader.schemes, ElementsAre("kiosk secure authority kiosk://localhost"));

  const std::map<std::string, BOOL> expected = {
      {"IsScriptEnabled", TRUE},
      {"IsWebMessageEnabled", TRUE},
      {"AreDefaultScriptDialogsEnabled", FALSE},
      {"IsStatusBarEnabled", FALSE},
      {"AreDevToolsEnabled", FALSE},
      {"AreDefaultContextMenusEnabled", FALSE},
      {"AreHostObjectsAllowed", FALSE},
      {"IsZoomControlEnabled", FALSE},
      {"IsBuiltInErrorPageEnabled", FALSE},
      {"AreBrowserAcceleratorKeysEnabled", FALSE},
      {"IsPasswordAutosaveEnabled", FALSE},
      {"IsGeneralAutofillEnabled", FALSE},
      {"IsPinchZoomEnabled", FALSE},
      {"IsSwipeNavigationEnabled", FALSE},
  };
  // Comparing whole maps catches a setting that was left out as well as one with the wrong value.
  EXPECT_EQ(view()->settings->values, expected);

  HWND main = window();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(controller()->parent, main);
  wchar_t title[128] = L"";
  GetWindowTextW(main, title, 128);
  EXPECT_EQ(narrow(title), "Administration de la borne");
  // The page where it fits the window as made (which the system may have made smaller than asked).
  RECT client;
  GetClientRect(main, &client);
  // The expected place is computed from the client area actually obtained, because the frame and
  // the size of the screen both affect it.
  const PageFit fit = fit_page(client.right, client.bottom, 1080, 1920);
  // A RECT holds edges, not sizes, so the width and height are added to the corner.
  const RECT fitted{fit.x, fit.y, fit.x + fit.width, fit.y + fit.height};
  EXPECT_TRUE(EqualRect(&fitted, &controller()->bounds));
  // Exact equality is right here, as the same function is given the same input on both sides.
  EXPECT_EQ(controller()->zoom, fit.scale);
  EXPECT_TRUE(controller()->visible);
  EXPECT_FALSE(controller()->external_drop);
  EXPECT_GE(controller()->focus_moves, 1);

  ASSERT_EQ(view()->scripts.size(), 1u);
  EXPECT_THAT(view()->scripts[0], HasSubstr("chrome.webview"));
  // The filter covers the whole scheme and not just the page's host, so requests for other hosts
  // under it also come to the handler and have to be refused there.
  EXPECT_THAT(view()->filters, ElementsAre("kiosk:*"));
  EXPECT_THAT(view()->navigations, ElementsAre("kiosk://localhost/index.html"));
}

// On any screen the page keeps its 1080 x 1920 layout, drawn at the largest scale at which all of
// it shows, centred; on the kiosk's own screen it is drawn as it is.
TEST_F(WebView2Window, ThePageFitsTheWindowCentred) {
  start();
  HWND main = window();
  // Frameless, as in full screen (the system then sizes the window as asked, even beyond the screen).
  SetWindowLongPtrW(main, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  // The scale is the smaller of width/1080 and height/1920. For 1024 x 768 that is 0.4, so the
  // page is 432 wide and starts at (1024 - 432) / 2 = 296. For 540 x 600 it is 0.3125: the width
  // of 337.5 becomes 338, starting at 101. For 300 x 700 the height of 533.3 becomes 534, starting
  // at 83.
  struct {
    int width, height;
    RECT bounds;
    double zoom;
  } cases[] = {
      {1080, 1920, {0, 0, 1080, 1920}, 1.0},  // the kiosk's screen: the page as it is
      {432, 768, {0, 0, 432, 768}, 0.4},
      {1024, 768, {296, 0, 728, 768}, 0.4},  // landscape: a column in the middle
      {540, 600, {101, 0, 439, 600}, 0.3125},
      {300, 700, {0, 83, 300, 617}, 300.0 / 1080},  // narrower: bands above and below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    // SWP_FRAMECHANGED makes the new frameless style count. The size message is delivered within
    // this call, so the bounds can be checked without pumping.
    SetWindowPos(main, nullptr, 0, 0, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    RECT client;
    GetClientRect(main, &client);
    // The table's numbers hold for exactly this client size, so the case stops here if the system
    // gave another.
    ASSERT_EQ(client.right, c.width);
    ASSERT_EQ(client.bottom, c.height);
    const RECT& bounds = controller()->bounds;
    EXPECT_EQ(bounds.left, c.bounds.left);
    EXPECT_EQ(bounds.top, c.bounds.top);
    EXPECT_EQ(bounds.right, c.bounds.right);
    EXPECT_EQ(bounds.bottom, c.bounds.bottom);
    EXPECT_DOUBLE_EQ(controller()->zoom, c.zoom);
  }
  SetWindowPos(main, nullptr, 0, 0, 1080, 1920, SWP_NOZORDER | SWP_NOACTIVATE);  // back at the kiosk's size
  // After fractional scales the zoom must come back to 1.0 itself, which would fail if each scale
  // were worked out from the previous one.
  EXPECT_EQ(controller()->zoom, 1.0);                                            // exactly
}

TEST_F(WebView2Window, ServesThePageFromTheAssetTableOnly) {
  start();
  Ptr<Response> page = request("kiosk://localhost/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  // The table holds the packed bytes, so equality with the original text shows that they were
  // unpacked on the way.
  EXPECT_EQ(page->body, html);
  EXPECT_EQ(page->headers,
            "Content-Type: text/html; charset=utf-8\r\nContent-Security-Policy: default-src 'self'\r\n"
            "X-Content-Type-Options: nosniff");
  // This host merely begins with the page's own, so a check by prefix would let it through. It
  // must get a real 404 response, not be left unanswered.
  Ptr<Response> foreign = request("kiosk://localhost.evil/index.html");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 404);
}

TEST_F(WebView2Window, APostedCallIsAnsweredToItsTag) {
  start();
  post("d1.1\n{\"cmd\":\"echo\",\"callback\":7,\"error\":8,\"text\":\"é\"}");
  post("d1.2\n{\"cmd\":\"missing\",\"callback\":9,\"error\":10}");
  EXPECT_THAT(view()->posted, IsEmpty());  // not inside WebView2's event
  pump();
  // A reply is the call's tag, a newline, the chosen id, a colon and the value as JSON. The first
  // call succeeds and uses its callback id 7; the second names an unknown command and uses its
  // error id 10.
  EXPECT_THAT(view()->posted, ElementsAre("d1.1\n7:\"é\"", "d1.2\n10:\"command missing not found\""));

  // Text that does not parse has no ids to answer to, so the error goes to the page's console and
  // the reply is the bare tag.
  post("d1.3\nnot json");
  pump();
  ASSERT_EQ(view()->executed.size(), 1u);
  EXPECT_THAT(view()->executed[0], HasSubstr("console.error("));
  EXPECT_EQ(view()->posted.back(), "d1.3\n");  // the call settles with nothing

  // Only the page's own origin calls commands.
  post("d1.4\n{\"cmd\":\"echo\",\"callback\":1,\"error\":2,\"text\":\"x\"}", "https://evil.example/");
  post("d1.5\n{\"cmd\":\"echo\",\"callback\":1,\"error\":2,\"text\":\"x\"}", "kiosk://localhost.evil/");
  pump();
  // Still the two replies and the bare tag from above: calls from foreign sources get no answer at
  // all, not even an error.
  EXPECT_EQ(view()->posted.size(), 3u);
}

TEST_F(WebView2Window, AReplyToACallOfTheOldDocumentIsDropped) {
  start();
  post("old.1\n{\"cmd\":\"slow\",\"callback\":1,\"error\":2}");
  // Lets the window start "slow" before the reload, so that its result belongs to the document
  // being left.
  pump();
  EXPECT_FALSE(navigate("kiosk://localhost/index.html")->cancel);  // a reload
  post("new.1\n{\"cmd\":\"echo\",\"callback\":3,\"error\":4,\"text\":\"now\"}");
  // Opened only after the reload and the new document's call, so the late result is sure to find
  // its document gone.
  gate.set_value();
  pump_until([&] { return !view()->posted.empty(); });
  EXPECT_THAT(view()->posted, ElementsAre("new.1\n3:\"now\""));
}

TEST_F(WebView2Window, NothingLeavesThePage) {
  start();
  // Another scheme, a host that merely begins with the page's, and a local file. Each must be
  // stopped both in the page itself and in a frame.
  for (const char* uri : {"https://example.com/", "kiosk://localhost.evil/", "file:///C:/images/a.png"}) {
    SCOPED_TRACE(uri);
    EXPECT_TRUE(navigate(uri)->cancel);
    auto frame = make<NavigationArgs>();
    frame->uri = uri;
    EXPECT_TRUE(raise(view()->frame_navigation_starting, frame)->cancel);
  }
  auto window_args = raise(view()->new_window_requested, make<NewWindowArgs>());
  EXPECT_TRUE(window_args->handled);
  EXPECT_FALSE(window_args->window_given);
  EXPECT_EQ(raise(view()->permission_requested, make<PermissionArgs>())->state, COREWEBVIEW2_PERMISSION_STATE_DENY);
  EXPECT_TRUE(raise(view()->download_starting, make<DownloadArgs>())->cancel);
  EXPECT_TRUE(raise(view()->launching_external_uri_scheme, make<ExternalSchemeArgs>())->cancel);
  EXPECT_FALSE(raise(view()->script_dialog_opening, make<DialogArgs>())->accepted);
  // The cancelled addresses were not loaded by the window in some other way either: the first page
  // is still the one navigation it asked for.
  EXPECT_THAT(view()->navigations, ElementsAre("kiosk://localhost/index.html"));
}

TEST_F(WebView2Window, EachFailureKindHasItsAnswer) {
  start();
  fail(COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED);
  fail(COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED);
  fail(COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED);
  // The end of a GPU, utility or frame process does not reload the page, so the first load is
  // still the only one.
  EXPECT_EQ(view()->navigations.size(), 1u);
  fail(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
  fail(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);  // the same hang
  EXPECT_EQ(view()->navigations.size(), 2u);
  raise(view()->navigation_completed, make<CompletedArgs>());
  // Five failures have been raised but four lines logged, since the second report of the same hang
  // counts as one with the first.
  EXPECT_EQ(logged.size(), 4u);

  // The browser went: a new environment, once the old one has let the data folder go.
  fail(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
  EXPECT_TRUE(controller()->closed);
  ASSERT_EQ(fake_loader.environments.size(), 1u);
  // Saved now because environment() will mean the new one after the restart. The Loader's list
  // keeps the old object alive.
  Environment* old = environment();
  ASSERT_TRUE(old->browser_exited.handler);
  // Only now may a second environment appear. The event arguments are null, so the handler must
  // manage without reading them.
  old->browser_exited.handler->Invoke(old, nullptr);
  ASSERT_EQ(fake_loader.environments.size(), 2u);
  // This is the new web view with an empty record, so a single entry means that the page was
  // loaded into it once.
  EXPECT_THAT(view()->navigations, ElementsAre("kiosk://localhost/index.html"));

  // The third end within a minute: the page is not loaded again, the window says so.
  fail(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  // The hang, the browser's exit and this one make three; the GPU, utility and frame failures do
  // not count. The size of 1 is the new view's first load.
  EXPECT_EQ(view()->navigations.size(), 1u);
  // The web view is hidden so that the message and the button, which are children of the same
  // window, can be seen.
  EXPECT_FALSE(controller()->visible);
  EXPECT_NE(FindWindowExW(window(), nullptr, L"BUTTON", L"Quitter"), nullptr);
  EXPECT_NE(FindWindowExW(window(), nullptr, L"STATIC",
                          widen("La page d'administration s'est arrêtée plusieurs fois.\n\nQuittez puis relancez "
                                "l'administration de la borne.")
                              .c_str()),
            nullptr);
  EXPECT_THAT(logged.back(), HasSubstr("trop souvent"));
}

TEST_F(WebView2Window, ClosingTheWindowEndsWithStatusZero) {
  start();
  // Posted rather than sent, so that the close is handled by the loop inside run() and not before
  // it starts.
  PostMessageW(window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(host->run(), 0);
  // The fake Loader still holds the controller, so its state can be read after the window has
  // closed.
  EXPECT_TRUE(controller()->closed);
}

}  // namespace
}  // namespace kiosk::host::fake
