// Windows backend: a Win32 window holding a WebView2 web view. Only wiring: what the window
// decides (origin, navigation, answers, replies, failures) is in the toolkit-free units.
#include "host/web_host_webview2.h"

#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "host/command.h"
#include "host/command_queue.h"
#include "host/entry_point.h"
#include "host/page_calls.h"
#include "host/page_fit.h"
#include "host/page_origin.h"
#include "host/page_request.h"
#include "host/process_failures.h"
#include "host/reply_channel.h"
#include "host/web_host_shared.h"
#include "host/webview2_com.h"
#include "host/webview2_objects.h"
#include "platform/error_log.h"
#include "platform/system_error.h"
#include "platform/text_win32.h"

namespace kiosk::host {

// Both forms go into the text: the system's wording and the code in eight hex digits, so E_POINTER
// ends in "(HRESULT 0x80004003)". That takes 11 characters with the terminator, within the 16 of
// the buffer.
std::string hresult_text(HRESULT status) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
  return platform::system_error_description(static_cast<int>(status)) + " (HRESULT " + code + ")";
}

namespace {

using com::Ptr;
using com::query;

// Carries a heap-allocated task in its LPARAM; whoever receives the message owns the task and must
// free it.
constexpr UINT kRunTask = WM_APP + 1;
constexpr int kQuitButton = 1;

// Variables through which the loader adds browser arguments, another runtime or data folder,
// or a debugging port: the released program runs the machine's runtime as it is.
constexpr const wchar_t* kLoaderVariables[] = {
    L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS",
    L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER",
    L"WEBVIEW2_USER_DATA_FOLDER",
    L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE",
    L"WEBVIEW2_PIPE_FOR_SCRIPT_DEBUGGER",
    L"WEBVIEW2_WAIT_FOR_SCRIPT_DEBUGGER",
};

// Empty when the folder cannot be found; create_environment turns that into a StartupError. The
// shell's buffer is to be freed whether the call succeeded or not, and CoTaskMemFree accepts null.
std::wstring local_app_data() {
  PWSTR folder = nullptr;
  std::wstring path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder))) path = folder;
  CoTaskMemFree(folder);
  return path;
}

// Turns the SDK's kinds into the toolkit-free ones that ProcessFailureRules decides on. Kinds
// without a case of their own, such as the sandbox helper's end or one a newer runtime adds,
// become OtherExited.
ProcessFailure failure_kind(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED: return ProcessFailure::BrowserExited;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED: return ProcessFailure::RenderExited;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE: return ProcessFailure::RenderUnresponsive;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED: return ProcessFailure::FrameRenderExited;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED: return ProcessFailure::GpuExited;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED: return ProcessFailure::UtilityExited;
    default: return ProcessFailure::OtherExited;
  }
}

// Gives the address from any of the SDK's getters of this shape. A failed getter yields an empty
// string, which the callers pass on to their origin, navigation or request check like any other
// address.
std::string uri_of(std::function<HRESULT(LPWSTR*)> get) {
  LPWSTR uri = nullptr;
  if (FAILED(get(&uri))) return {};
  return com::take_string(uri);
}

// Lives on one thread, the one that constructs it and calls run(). The constructor makes the
// window and only asks for the environment; the rest arrives as callbacks while the loop runs:
// on_environment asks for the controller, on_controller sets up the view and starts the page.
// Either step can find the window already closed, so each checks window_ first. Only post_to_ui
// may be called from another thread.
class WebView2Host final : public WebHost {
 public:
  WebView2Host(HostOptions options, WebView2Loader loader)
      : options_(std::move(options)),
        loader_(std::move(loader)),
        queue_(*options_.dispatcher, [this](auto task) { post_to_ui(std::move(task)); }) {
    // Checked before COM and the window, so a machine without the runtime gets its error with
    // nothing shown.
    check_runtime();
    HRESULT status = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE, COM already started on this thread, passes as success and still needs its own
    // CoUninitialize, hence com_started_ is set for it too.
    if (FAILED(status)) throw StartupError("cannot start COM on the main thread: " + hresult_text(status));
    com_started_ = true;
    create_window();
    // The window has to exist by now: the controller is created as its child.
    create_environment();
  }

  ~WebView2Host() override {
    close_web_view();
    // Null when the user has already closed the window, as WM_NCDESTROY clears it. Otherwise
    // DestroyWindow runs the WM_DESTROY and WM_NCDESTROY cases below before it returns.
    if (window_) {
      DestroyWindow(window_);
      MSG quit;  // the loop this window ended is not run again: its end stays here
      PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    if (com_started_) CoUninitialize();
  }

 private:
  void check_runtime() {
    LPWSTR version = nullptr;
    HRESULT status = loader_.available_version(nullptr, &version);
    std::string text = com::take_string(version);
    if (FAILED(status)) throw StartupError("no WebView2 runtime on this machine: " + hresult_text(status));
    // A success that names no version counts as a missing runtime as well; the file-not-found code
    // stands in so that the message still ends with a reason.
    if (text.empty())
      throw StartupError("no WebView2 runtime on this machine: " +
                         hresult_text(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
  }

  // ---- the window

  void create_window() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &WebView2Host::window_procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = kWindowClass;
    // The resource script's icon group (id 1): every size the shell asks for.
    window_class.hIcon =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    window_class.hIconSm = static_cast<HICON>(LoadImageW(
        instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    // The class outlives a host, so a second host in the same process finds it registered and uses
    // it. That works because the window procedure is static and finds its host through each
    // window's own user data.
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
      throw StartupError("cannot register the window class: " + platform::system_error_text(GetLastError()));

    // Not resizable; 1080 x 1920 logical pixels inside the frame, at the primary monitor's scale.
    const DWORD style = WS_OVERLAPPEDWINDOW & ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
    const UINT dpi = GetDpiForSystem();
    // At 144 dpi, 1080 x 1920 becomes 1620 x 2880. The next call grows this rectangle outwards by
    // the frame, which makes left and top negative; the outer size is therefore right - left and
    // bottom - top.
    RECT frame{0, 0, MulDiv(options_.window.width, dpi, 96), MulDiv(options_.window.height, dpi, 96)};
    AdjustWindowRectExForDpi(&frame, style, FALSE, 0, dpi);
    // Passing `this` lets WM_NCCREATE tie the window to its host. Messages already reach
    // on_window_message while this call runs and window_ is still null, so the cases there must
    // cope with that; fit_web_view does, as there is no controller yet.
    window_ = CreateWindowExW(0, kWindowClass, platform::widen(options_.window.title).c_str(), style, CW_USEDEFAULT,
                              CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              instance, this);
    if (!window_) throw StartupError("cannot create the window: " + platform::system_error_text(GetLastError()));
    // The copy that other threads read; window_ itself is for the window's thread only.
    task_window_ = window_;
  }

  // Borderless over the whole monitor the window is on, whatever its inner size.
  void enter_full_screen() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // Without the monitor's bounds the window stays as it was made, framed and at its default
    // size.
    if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    // Replaces the whole style, which drops the title bar and border. The frame is only recomputed
    // by the SWP_FRAMECHANGED in the SetWindowPos below.
    SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    const RECT& area = monitor.rcMonitor;
    SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  }

  int run_impl() override {
    ShowWindow(window_, SW_SHOW);
    if (options_.window.full_screen) enter_full_screen();
    SetForegroundWindow(window_);
    MSG message;
    // Zero is WM_QUIT and -1 an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      // Once the stopped message shows, dialog handling lets the keyboard press its button. While
      // the page runs, messages skip this and take the ordinary path.
      if (stopped_view_ && IsDialogMessageW(window_, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Failures in the callbacks are only noted there, since an exception must not cross a COM
    // callback or the window procedure. This is the first place after them where one can be
    // thrown.
    if (startup_failure_) throw StartupError(*startup_failure_);
    return 0;
  }

  // Safe from any thread: the task runs in the window's loop; one posted after the window is
  // gone is freed unrun.
  void post_to_ui(std::function<void()> task) {
    // Ownership passes to the message once it is posted, and the kRunTask case frees the task. If
    // the window goes between the load and the post, PostMessageW fails and the task is freed here
    // instead.
    auto* owned = new std::function<void()>(std::move(task));
    HWND window = task_window_.load();
    if (!window || !PostMessageW(window, kRunTask, 0, reinterpret_cast<LPARAM>(owned))) delete owned;
  }

  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The first message that carries the creation parameter. A few, such as WM_GETMINMAXINFO, can
    // come earlier; they find no host and get the default handling, as does anything after
    // WM_NCDESTROY has cleared the pointer.
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<WebView2Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) return self->on_window_message(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
  }

  LRESULT on_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case kRunTask: {
        // Taken over before the call, so the task is freed however it ends.
        std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
        (*task)();
        return 0;
      }
      case WM_SIZE: fit_web_view(); return 0;
      case WM_ERASEBKGND: {
        // Around a page scaled to fit: the page's own background, whatever the system's colours.
        const unsigned colour = options_.window.background;
        // The setting is 0xRRGGBB but a COLORREF holds red in its lowest byte: 0x112233 splits
        // into 0x11, 0x22 and 0x33, which RGB packs as 0x332211.
        HBRUSH brush = CreateSolidBrush(RGB((colour >> 16) & 0xff, (colour >> 8) & 0xff, colour & 0xff));
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wparam), &client, brush);
        DeleteObject(brush);
        // Non-zero says the background is done, so the window class's own brush is not painted
        // over it.
        return 1;
      }
      case WM_DPICHANGED: {
        // The rectangle Windows proposes for the new scale. The change of size comes back as
        // WM_SIZE, which fits the web view again.
        const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      case WM_ACTIVATE:
        // Back from another window (or the file dialog): the keys go to the page again.
        if (LOWORD(wparam) != WA_INACTIVE && controller_)
          controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
        break;
      case WM_COMMAND:
        // Same way out as closing the window: WM_DESTROY follows and ends the loop.
        if (LOWORD(wparam) == kQuitButton) DestroyWindow(window);
        return 0;
      case WM_DESTROY:
        // Closed here because the parent window still exists; PostQuitMessage then lets run_impl
        // return.
        close_web_view();
        PostQuitMessage(0);
        return 0;
      case WM_NCDESTROY:
        // The last message a window gets. From here on the procedure no longer reaches this host,
        // post_to_ui frees its tasks unrun, and callbacks still to come see a null window_ and
        // make no view.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        task_window_ = nullptr;
        window_ = nullptr;
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  // The page keeps its own layout whatever the screen: the web view gets the page's proportions,
  // centred, and a zoom that lays the page out at exactly its size. Both in the window's pixels:
  // the web view scales with the monitor on its own.
  void fit_web_view() {
    // Sizes that arrive before the controller are skipped; on_controller fits the view itself once
    // it has one.
    if (!controller_) return;
    RECT client;
    GetClientRect(window_, &client);
    const UINT dpi = GetDpiForWindow(window_);
    // The page's size is scaled like the client area, so the monitor's scale cancels out. At 144
    // dpi the page counts as 1620 x 2880, and a client area of just that size needs no zoom.
    const PageFit fit = fit_page(client.right - client.left, client.bottom - client.top,
                                 MulDiv(options_.window.width, dpi, 96), MulDiv(options_.window.height, dpi, 96));
    // Bounds are edges, not a size: x = 100 and width = 800 give right = 900.
    controller_->put_Bounds(RECT{fit.x, fit.y, fit.x + fit.width, fit.y + fit.height});
    controller_->put_ZoomFactor(fit.scale);
  }

  // A failure while the web view is being made: the loop ends and run() reports it (status 101).
  void fail_startup(const std::string& what, HRESULT status) {
    // The first failure is kept, as it is the cause of those that may follow. A view being remade
    // after the browser process ended comes through here too, so a failure in its callbacks also
    // ends the run.
    if (!startup_failure_) startup_failure_ = what + ": " + hresult_text(status);
    // Runs WM_DESTROY at once, which drops controller_ and web_view_. Callers must return straight
    // after this without touching either.
    if (window_) DestroyWindow(window_);
  }

  // ---- environment and controller

  void create_environment() {
    // Has to come before the loader's create_environment below, and affects this process only.
    // With automation allowed the variables keep their values.
    if (!options_.allow_automation) {
      for (const wchar_t* name : kLoaderVariables) SetEnvironmentVariableW(name, nullptr);
    }
    // A folder given with the loader wins; otherwise the data goes into a folder named by the
    // application id under the user's local application data.
    std::wstring data_folder = loader_.data_folder;
    if (data_folder.empty()) {
      std::wstring base = local_app_data();
      if (base.empty()) throw StartupError("cannot find the user's local application data folder");
      data_folder = base + L"\\" + platform::widen(options_.application_id);
    }
    // A custom scheme can only be declared in the options an environment is created with, so each
    // new environment goes through this again.
    com::SchemeSettings scheme{
        platform::widen(std::string(kPageScheme)), true, true, {platform::widen(std::string(kPageOrigin))}};
    Ptr<ICoreWebView2EnvironmentOptions> environment_options = com::environment_options({scheme});
    auto created = com::handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [this](HRESULT status, ICoreWebView2Environment* environment) -> HRESULT {
          // A success without an object is a failure too. E_POINTER replaces its status, as the
          // error text would otherwise describe a success.
          if (FAILED(status) || !environment) {
            fail_startup("cannot create the web view's environment", FAILED(status) ? status : E_POINTER);
            return S_OK;
          }
          on_environment(Ptr<ICoreWebView2Environment>(environment));
          return S_OK;
        });
    // Two ways to fail: a refusal known at once throws from here, a later one reaches the handler
    // above and goes to fail_startup. The null first argument selects the installed runtime.
    HRESULT status = loader_.create_environment(nullptr, data_folder.c_str(), environment_options.get(), created.get());
    if (FAILED(status)) throw StartupError("cannot create the web view's environment: " + hresult_text(status));
  }

  void on_environment(Ptr<ICoreWebView2Environment> environment) {
    environment_ = std::move(environment);
    // Runtimes without this interface send no exit event; restart_environment asks the same
    // question to know whether it may wait for one.
    if (auto with_exit = query<ICoreWebView2Environment5>(environment_.get())) {
      // The registration goes into the member token_, as on_browser_released needs it to remove
      // the handler.
      com::listen(with_exit.get(), &ICoreWebView2Environment5::add_BrowserProcessExited, &token_,
                  [this](ICoreWebView2Environment* from, ICoreWebView2BrowserProcessExitedEventArgs*) -> HRESULT {
                    on_browser_released(from);
                    return S_OK;
                  });
    }
    // The window may have been closed while the environment was being made; there is then nothing
    // to put a view in.
    if (!window_) return;
    HRESULT status = environment_->CreateCoreWebView2Controller(
        window_, com::handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                     [this](HRESULT status, ICoreWebView2Controller* controller) -> HRESULT {
                       if (FAILED(status) || !controller) {
                         fail_startup("cannot create the web view", FAILED(status) ? status : E_POINTER);
                         return S_OK;
                       }
                       on_controller(Ptr<ICoreWebView2Controller>(controller));
                       return S_OK;
                     })
                     .get());
    if (FAILED(status)) fail_startup("cannot create the web view", status);
  }

  void on_controller(Ptr<ICoreWebView2Controller> controller) {
    // The window closed while the controller was being made. Nobody else holds this controller, so
    // it is closed here rather than stored.
    if (!window_) {
      controller->Close();
      return;
    }
    controller_ = std::move(controller);
    HRESULT status = controller_->get_CoreWebView2(web_view_.put());
    if (FAILED(status) || !web_view_)
      return fail_startup("cannot reach the web view", FAILED(status) ? status : E_POINTER);
    if (auto droppable = query<ICoreWebView2Controller4>(controller_.get()))
      droppable->put_AllowExternalDrop(FALSE);  // a dropped file is neither opened nor given to the page
    // Settings, start script and handlers all have to be in place before Navigate: the first
    // document would otherwise load without its entry point, and its requests would go unanswered.
    status = apply_settings();
    if (SUCCEEDED(status)) status = install_page();
    if (FAILED(status)) return fail_startup("cannot set up the web view", status);
    fit_web_view();
    controller_->put_IsVisible(TRUE);
    web_view_->Navigate(platform::widen(start_page()).c_str());
    controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }

  // A kiosk's web view: nothing of the browser around the page.
  HRESULT apply_settings() {
    Ptr<ICoreWebView2Settings> settings;
    HRESULT status = web_view_->get_Settings(settings.put());
    if (FAILED(status)) return status;
    const BOOL tools = options_.developer_tools ? TRUE : FALSE;
    // The whole array is evaluated, then the first failure is returned, which ends start-up.
    // Turning the default script dialogs off makes the view raise ScriptDialogOpening, handled in
    // install_page. Zoom control is the user's wheel and keys; fit_web_view can still set the
    // factor.
    HRESULT results[] = {
        settings->put_IsScriptEnabled(TRUE),
        settings->put_IsWebMessageEnabled(TRUE),
        settings->put_AreDefaultScriptDialogsEnabled(FALSE),
        settings->put_IsStatusBarEnabled(FALSE),
        settings->put_AreDevToolsEnabled(tools),
        settings->put_AreDefaultContextMenusEnabled(tools),
        settings->put_AreHostObjectsAllowed(FALSE),
        settings->put_IsZoomControlEnabled(FALSE),
        settings->put_IsBuiltInErrorPageEnabled(FALSE),
    };
    for (HRESULT result : results)
      if (FAILED(result)) return result;
    // Newer settings where the runtime has them.
    if (auto keys = query<ICoreWebView2Settings3>(settings.get())) keys->put_AreBrowserAcceleratorKeysEnabled(FALSE);
    // Keeps what one person types, the password included, from being stored and offered to the
    // next. The results of these newer settings are not looked at, so a refusal here does not stop
    // the start.
    if (auto autofill = query<ICoreWebView2Settings4>(settings.get())) {
      autofill->put_IsPasswordAutosaveEnabled(FALSE);
      autofill->put_IsGeneralAutofillEnabled(FALSE);
    }
    if (auto pinch = query<ICoreWebView2Settings5>(settings.get())) pinch->put_IsPinchZoomEnabled(FALSE);
    if (auto swipe = query<ICoreWebView2Settings6>(settings.get())) swipe->put_IsSwipeNavigationEnabled(FALSE);
    return S_OK;
  }

  HRESULT install_page() {
    // Runs once for each web view: one made after the browser process ended starts with no script,
    // filter or handlers of its own.
    ICoreWebView2* view = web_view_.get();
    std::string script = entry_point_script(kWebView2Transport, kScriptHandlerName);
    if (!options_.extra_user_script.empty()) script += "\n" + options_.extra_user_script;
    HRESULT status = view->AddScriptToExecuteOnDocumentCreated(platform::widen(script).c_str(), nullptr);
    if (SUCCEEDED(status))
      status = view->AddWebResourceRequestedFilter(L"kiosk:*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    if (FAILED(status)) return status;
    // Overwritten by each registration and not read again, as these handlers stay for as long as
    // the view does.
    EventRegistrationToken token;
    com::listen(view, &ICoreWebView2::add_WebResourceRequested, &token,
                [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) { return on_request(args); });
    com::listen(view, &ICoreWebView2::add_WebMessageReceived, &token,
                [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) { return on_message(args); });
    com::listen(view, &ICoreWebView2::add_NavigationStarting, &token,
                [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
                  std::string uri = uri_of([args](LPWSTR* out) { return args->get_Uri(out); });
                  // A refused navigation returns before anything is cleared: the current document
                  // stays, and its pending calls and large answers must still reach it.
                  if (!may_navigate(uri)) return args->put_Cancel(TRUE);
                  // A new document: calls of the one that goes are never answered to the next.
                  calls_.new_document();
                  replies_.clear();
                  return S_OK;
                });
    // A frame's navigation leaves the main document in place, so calls and answers are not cleared
    // here.
    com::listen(view, &ICoreWebView2::add_FrameNavigationStarting, &token,
                [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
                  std::string uri = uri_of([args](LPWSTR* out) { return args->get_Uri(out); });
                  return may_navigate(uri) ? S_OK : args->put_Cancel(TRUE);
                });
    com::listen(view, &ICoreWebView2::add_NavigationCompleted, &token,
                [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) -> HRESULT {
                  BOOL success = FALSE;
                  // Only a successful load ends a counted hang. After a failed one, further
                  // reports still belong to the same hang.
                  if (SUCCEEDED(args->get_IsSuccess(&success)) && success) failures_.document_loaded();
                  return S_OK;
                });
    // Handled without a window: nothing opens, in the web view or outside it.
    com::listen(view, &ICoreWebView2::add_NewWindowRequested, &token,
                [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) { return args->put_Handled(TRUE); });
    com::listen(view, &ICoreWebView2::add_PermissionRequested, &token,
                [](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
                  return args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
                });
    // Not accepted: alert, confirm and prompt answer as if dismissed, and nothing shows.
    com::listen(view, &ICoreWebView2::add_ScriptDialogOpening, &token,
                [](ICoreWebView2*, ICoreWebView2ScriptDialogOpeningEventArgs*) -> HRESULT { return S_OK; });
    com::listen(view, &ICoreWebView2::add_ProcessFailed, &token,
                [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) -> HRESULT {
                  COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
                  // Without a kind no response can be chosen, so the event is passed over.
                  if (FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
                  on_process_failed(failure_kind(kind));
                  return S_OK;
                });
    // Cancelling stops the transfer; marking it handled also keeps the browser's download panel
    // from opening.
    if (auto with_downloads = query<ICoreWebView2_4>(view)) {
      com::listen(with_downloads.get(), &ICoreWebView2_4::add_DownloadStarting, &token,
                  [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) -> HRESULT {
                    args->put_Cancel(TRUE);
                    return args->put_Handled(TRUE);
                  });
    }
    // Stops links such as mailto: from opening another program over the kiosk, on runtimes that
    // report them.
    if (auto with_schemes = query<ICoreWebView2_18>(view)) {
      com::listen(with_schemes.get(), &ICoreWebView2_18::add_LaunchingExternalUriScheme, &token,
                  [](ICoreWebView2*, ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) {
                    return args->put_Cancel(TRUE);
                  });
    }
    return S_OK;
  }

  // ---- the page's files

  HRESULT on_request(ICoreWebView2WebResourceRequestedEventArgs* args) {
    Ptr<ICoreWebView2WebResourceRequest> request;
    if (FAILED(args->get_Request(request.put())) || !request) return S_OK;
    std::string uri = uri_of([&request](LPWSTR* out) { return request->get_Uri(out); });
    // Asking can use up an answer: a large one is handed out once, so a second request for the
    // same token no longer finds it.
    PageResponse page = answer_page_request(uri, options_.assets, replies_);
    std::wstring headers;
    for (const auto& [name, value] : response_headers(page, options_.content_policy)) {
      // The line break goes between headers, not after the last: two of them give "A: 1", CR LF,
      // "B: 2".
      if (!headers.empty()) headers += L"\r\n";
      headers += platform::widen(std::string(name) + ": " + value);
    }
    Ptr<IStream> body = com::body_stream(std::make_shared<const std::string>(std::move(page.body)));
    Ptr<ICoreWebView2WebResourceResponse> response;
    // Statuses other than 200 go to the page as they are, with their body and headers; the GTK
    // backend finishes such requests with an error instead.
    HRESULT status = environment_->CreateWebResourceResponse(
        body.get(), page.status, platform::widen(std::string(page.reason)).c_str(), headers.c_str(), response.put());
    if (FAILED(status)) return status;
    return args->put_Response(response.get());
  }

  // ---- commands

  HRESULT on_message(ICoreWebView2WebMessageReceivedEventArgs* args) {
    std::string source = uri_of([args](LPWSTR* out) { return args->get_Source(out); });
    if (!is_own_page(source)) return S_OK;  // only the page's own documents call commands
    LPWSTR posted = nullptr;
    std::string text;
    // A message that is not a string leaves the text empty and still goes on as a call.
    // calls_.receive runs while the task below is built, not when it runs, so the call belongs to
    // the document that sent it even if a navigation starts in between.
    if (SUCCEEDED(args->TryGetWebMessageAsString(&posted))) text = com::take_string(posted);
    // Run after the handler returns: WebView2 holds back its events while a handler runs, and
    // a command may run a nested loop (the file dialog).
    post_to_ui([this, call = calls_.receive(text)]() mutable {
      // Copied first, because the call is moved into the callback within the same expression that
      // passes the message.
      std::string message = call.message;
      queue_.submit(message, [this, call = std::move(call)](Reply reply) { deliver(call, std::move(reply)); });
    });
    return S_OK;
  }

  void deliver(const PageCalls::Call& call, Reply outcome) {
    // The view may have been closed while the command ran; its outcome is then dropped.
    if (!web_view_) return;
    // Reported before the check on the document, so the error reaches the console even if the page
    // that sent the message has been replaced.
    if (auto* unreadable = std::get_if<Unreadable>(&outcome)) {
      web_view_->ExecuteScript(platform::widen(unreadable_report_script(*unreadable)).c_str(), nullptr);
    }
    if (!calls_.answers(call)) return;  // its document has gone: nothing for the next one
    std::string reply;
    // Only after that check: reply_for keeps an answer above 64 KiB until it is fetched, and a
    // document that has gone would never fetch it. An answer of 65,536 bytes still travels in the
    // reply, one of 65,537 is kept and replaced by its token.
    if (auto* answer = std::get_if<Answer>(&outcome)) reply = replies_.reply_for(std::move(*answer));
    if (auto text = calls_.reply_text(call, reply)) web_view_->PostWebMessageAsString(platform::widen(*text).c_str());
  }

  static std::string new_token() {
    GUID id;
    wchar_t text[64] = L"";
    // The text form is 38 characters in braces plus a terminator, well within 64. Without the
    // braces 36 remain, all of them fit for a request path.
    if (FAILED(CoCreateGuid(&id)) || !StringFromGUID2(id, text, 64)) throw std::runtime_error("no token");
    std::string token;
    for (char c : platform::narrow(text))
      if (c != '{' && c != '}') token += c;
    return token;
  }

  // ---- failures

  void on_process_failed(ProcessFailure kind) {
    FailureResponse response = failures_.on_failure(kind);
    // Written before acting, so the log has its line whatever the response then leads to.
    if (!response.log.empty()) platform::log_error(response.log);
    switch (response.after) {
      case AfterFailure::Nothing:
      case AfterFailure::Log: return;
      case AfterFailure::Reload:
        // Navigates the same view; its NavigationStarting handler then drops the dead page's calls
        // and kept answers. There is no view while a new environment is being made.
        if (web_view_) web_view_->Navigate(platform::widen(start_page()).c_str());
        return;
      case AfterFailure::NewEnvironment: restart_environment(); return;
      case AfterFailure::GiveUp: show_stopped_message(); return;
    }
  }

  // The browser process took the web view with it. A new environment may only be made once the
  // old one has let go of the data folder (its BrowserProcessExited); without that event, at once.
  void restart_environment() {
    // Comes first, so that replies arriving during the wait find no view and are dropped.
    close_web_view();
    if (query<ICoreWebView2Environment5>(environment_.get())) {
      // on_browser_released carries on from here. environment_ is kept meanwhile, as the event's
      // sender is compared with it.
      awaiting_release_ = true;
      return;
    }
    environment_ = nullptr;
    start_again();
  }

  void on_browser_released(ICoreWebView2Environment* from) {
    // The event also comes when the browser ends in the ordinary way, and must not start a new one
    // then. An event from any environment but the current one is ignored too.
    if (!awaiting_release_ || from != environment_.get()) return;
    awaiting_release_ = false;
    if (auto with_exit = query<ICoreWebView2Environment5>(from)) with_exit->remove_BrowserProcessExited(token_);
    // The old environment is let go before the new one is asked for, which will fill this member
    // from its callback.
    environment_ = nullptr;
    start_again();
  }

  void start_again() {
    // Runs inside event callbacks, which an exception must not leave. The window is still there at
    // this point, so the failure is logged and shown in it.
    try {
      create_environment();
    } catch (const StartupError& error) {
      platform::log_error(error.what());
      show_stopped_message();
    }
  }

  void close_web_view() {
    // May be called repeatedly: the destructor, WM_DESTROY and restart_environment all do, and a
    // second call finds nothing to close. Close is explicit, as releasing the pointer alone leaves
    // the view's end to whoever else holds a reference.
    web_view_ = nullptr;
    if (controller_) controller_->Close();
    controller_ = nullptr;
  }

  // The web view gives way to a plain message and a way to quit.
  void show_stopped_message() {
    // Further failures may ask for the message again; the button doubles as the sign that it is
    // already shown.
    if (stopped_view_ || !window_) return;
    if (controller_) controller_->put_IsVisible(FALSE);
    RECT client;
    GetClientRect(window_, &client);
    // In a client area of 1080 x 1920 the middle is 960: the text takes x 40 to 1040 and y 800 to
    // 920, the button x 420 to 660 and y 960 to 1032.
    const int width = client.right - client.left, middle = (client.bottom - client.top) / 2;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring message = platform::widen(std::string(kStoppedHeadline) + "\n\n" + std::string(kStoppedAdvice));
    CreateWindowExW(0, L"STATIC", message.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER, 40, middle - 160, width - 80, 120,
                    window_, nullptr, instance, nullptr);
    // For a child window the menu argument is its identifier, which WM_COMMAND brings back when
    // the button is pressed.
    stopped_view_ =
        CreateWindowExW(0, L"BUTTON", platform::widen(std::string(kStoppedQuit)).c_str(),
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, width / 2 - 120, middle, 240, 72,
                        window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kQuitButton)), instance, nullptr);
    // With the focus on it the button answers the keyboard at once, through the dialog handling in
    // run_impl.
    SetFocus(stopped_view_);
  }

  HostOptions options_;
  WebView2Loader loader_;
  bool com_started_ = false;
  HWND window_ = nullptr;
  std::atomic<HWND> task_window_{nullptr};  // read by the worker thread
  HWND stopped_view_ = nullptr;
  Ptr<ICoreWebView2Environment> environment_;
  Ptr<ICoreWebView2Controller> controller_;
  Ptr<ICoreWebView2> web_view_;
  EventRegistrationToken token_{};
  bool awaiting_release_ = false;
  // Set by fail_startup, thrown by run_impl once the loop has ended.
  std::optional<std::string> startup_failure_;
  // Its place matters: members are built in this order, so options_ is filled before its
  // dispatcher is read, and destroyed in reverse, so task_window_ still exists while the queue
  // shuts down. The dispatcher is only pointed to: it must not be null and must outlive the host.
  CommandQueue queue_;
  PageCalls calls_;
  ReplyChannel replies_{&WebView2Host::new_token};
  ProcessFailureRules failures_;
};

}  // namespace

// Returns with the window made but not shown and the environment only asked for. Must be called on
// the thread that will call run(), as the callbacks arrive through that thread's loop. Failures
// known by now throw StartupError here, later ones from run().
std::unique_ptr<WebHost> make_webview2_host(HostOptions options, WebView2Loader loader) {
  return std::make_unique<WebView2Host>(std::move(options), std::move(loader));
}

}  // namespace kiosk::host
