// Linux backend: GTK 3 window, WebKitGTK 4.1 web view, a private "kiosk" URI scheme.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <functional>
#include <optional>
#include <string>

#include "host/command_queue.h"
#include "host/crash_policy.h"
#include "host/entry_point.h"
#include "host/page_fit.h"
#include "host/page_origin.h"
#include "host/page_request.h"
#include "host/reply_channel.h"
#include "host/web_host.h"
#include "host/web_host_shared.h"
#include "platform/error_log.h"
#include "platform/owned.h"

namespace kiosk::host {
namespace {

// No on-screen keyboard of the system shows over a full-screen window here (the session's stays
// behind it; a kiosk compositor may offer none): the page is told to draw its own.
constexpr char kNoTouchKeyboardScript[] =
    "Object.defineProperty(window, '__kioskadmin_no_touch_keyboard', { value: true });\n";

using platform::Owned;
// Gives back one GObject reference on destruction, so it must be handed a reference it owns; a
// borrowed object needs g_object_ref first, as on_message does for the script context.
template <typename T>
using Ref = Owned<T, g_object_unref>;
using Text = Owned<gchar, g_free>;
using Failure = Owned<GError, g_error_free>;
using UserScript = Owned<WebKitUserScript, webkit_user_script_unref>;

// The phrase placed in the crash log line. The return after the switch covers a value outside the
// listed reasons.
const char* termination_reason(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "plantage";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "mémoire dépassée";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "arrêt demandé";
  }
  return "raison inconnue";
}

class GtkWebKitHost final : public WebHost {
 public:
  // The dispatcher pointer is dereferenced here, so it must be set. The display is checked first
  // because no widget can be made without one.
  explicit GtkWebKitHost(HostOptions options)
      : options_(std::move(options)), queue_(*options_.dispatcher, &GtkWebKitHost::post_to_ui) {
    if (!gtk_init_check(nullptr, nullptr)) throw StartupError("cannot open a display (is DISPLAY set?)");
    g_set_prgname(options_.application_id.c_str());
    g_set_application_name("kioskadmin");
    create_web_context();
    create_window();
  }

 private:
  // Runs `task` in the main loop; safe from any thread.
  static void post_to_ui(std::function<void()> task) {
    // A null context means the default main loop. Called from the thread that owns it, the task
    // runs at once, before this returns; otherwise it is queued for the loop.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        +[](gpointer task) -> gboolean {
          (*static_cast<std::function<void()>*>(task))();
          // One run per task: returning G_SOURCE_CONTINUE would have the loop call it again.
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        +[](gpointer task) { delete static_cast<std::function<void()>*>(task); });
  }

  void create_web_context() {
    Text data{g_build_filename(g_get_user_data_dir(), options_.application_id.c_str(), nullptr)};
    Text cache{g_build_filename(g_get_user_cache_dir(), options_.application_id.c_str(), nullptr)};
    Ref<WebKitWebsiteDataManager> data_manager{webkit_website_data_manager_new(
        "base-data-directory", data.get(), "base-cache-directory", cache.get(), nullptr)};
    // Takes its own reference to the data manager, so the local one may go at the end of this
    // method.
    context_ = webkit_web_context_new_with_website_data_manager(data_manager.get());
    if (!context_) throw StartupError("cannot create the web view's context");

    // One page, served from memory, never navigated away from: no cache of earlier pages or
    // resources is of use.
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    // A string_view need not end in a null byte, which the C functions below rely on.
    const std::string scheme(kPageScheme);
    // Must be in place before the first load. The host is passed as a bare pointer with nothing to
    // release it, so it has to outlive the context's requests.
    webkit_web_context_register_uri_scheme(context_, scheme.c_str(), &GtkWebKitHost::on_scheme_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

    if (options_.allow_automation) {
      webkit_web_context_set_automation_allowed(context_, TRUE);
      g_signal_connect(context_, "automation-started", G_CALLBACK(&GtkWebKitHost::on_automation_started), this);
    }
  }

  void create_window() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(window_, "main");
    gtk_window_set_title(GTK_WINDOW(window_), options_.window.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), options_.window.width, options_.window.height);
    // Left resizable for the system: GTK pins a fixed window's size in its hints, and window
    // managers and compositors then keep it at 1080 x 1920 instead of the monitor's size. The user
    // has no frame to drag while it is full screen.
    set_icon();
    paint_background();
    g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    Ref<WebKitUserContentManager> owned_content{webkit_user_content_manager_new()};
    WebKitUserContentManager* content = owned_content.get();
    auto add_script = [content](const std::string& source) {
      UserScript script{webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)};
      webkit_user_content_manager_add_script(content, script.get());
    };
    add_script(entry_point_script(kWebKitTransport, kScriptHandlerName));
    add_script(kNoTouchKeyboardScript);
    if (!options_.extra_user_script.empty()) add_script(options_.extra_user_script);
    const std::string handler(kScriptHandlerName);
    g_signal_connect(content, ("script-message-with-reply-received::" + handler).c_str(),
                     G_CALLBACK(&GtkWebKitHost::on_message), this);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(), nullptr))
      throw StartupError("cannot register the command channel");

    view_ =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content,
                                     "is-controlled-by-automation", options_.allow_automation ? TRUE : FALSE, nullptr));
    if (!view_) throw StartupError("cannot create the web view");

    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_developer_extras(settings, options_.developer_tools);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // One still page: painted in software, the engine keeps no compositing buffers and shaders
    // (about 110 MiB less under a software GL stack).
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    if (options_.allow_automation) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

    g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkWebKitHost::on_decide_policy), this);
    g_signal_connect(view_, "permission-request", G_CALLBACK(&GtkWebKitHost::on_permission_request), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(&GtkWebKitHost::on_context_menu), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&GtkWebKitHost::on_web_process_terminated), this);
    // A page that goes away never fetches the large answers it was given.
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer p) {
                       if (event == WEBKIT_LOAD_STARTED) static_cast<GtkWebKitHost*>(p)->replies_.clear();
                     }),
                     this);

    // The page keeps its own layout whatever the screen: the web view gets the page's proportions,
    // centred, and a zoom that lays the page out at exactly its size. A layout, as it asks no
    // minimum size of the window for the view it holds.
    area_ = gtk_layout_new(nullptr, nullptr);
    gtk_layout_put(GTK_LAYOUT(area_), GTK_WIDGET(view_), 0, 0);
    g_signal_connect(area_, "size-allocate", G_CALLBACK(&GtkWebKitHost::on_area_allocated), this);
    gtk_container_add(GTK_CONTAINER(window_), area_);
    // Dropped files are neither opened nor passed to the page.
    gtk_drag_dest_unset(GTK_WIDGET(view_));
  }

  static void on_area_allocated(GtkWidget* area, GdkRectangle* allocation, gpointer self_pointer) {
    auto* self = static_cast<GtkWebKitHost*>(self_pointer);
    const WindowSettings& page = self->options_.window;
    const PageFit fit = fit_page(allocation->width, allocation->height, page.width, page.height);
    GtkWidget* view = GTK_WIDGET(self->view_);
    if (gtk_widget_get_parent(view) != area) return;
    // Kept as the view's request and place for the layout's later passes (each change asks for
    // one more), and given at once: a resize asked for from inside an allocation waits for the
    // next one.
    GdkRectangle place{fit.x, fit.y, fit.width, fit.height};
    if (!gdk_rectangle_equal(&place, &self->page_place_)) {
      self->page_place_ = place;
      gtk_widget_set_size_request(view, fit.width, fit.height);
      gtk_layout_move(GTK_LAYOUT(area), view, fit.x, fit.y);
    }
    gtk_widget_size_allocate(view, &place);
    if (webkit_web_view_get_zoom_level(self->view_) != fit.scale)
      webkit_web_view_set_zoom_level(self->view_, fit.scale);
  }

  // Around a page scaled to fit, the page's own background, whatever the desktop's theme.
  void paint_background() {
    Ref<GtkCssProvider> style{gtk_css_provider_new()};
    Text css{g_strdup_printf("#main, #main layout { background-color: #%06x; }", options_.window.background)};
    if (!gtk_css_provider_load_from_data(style.get(), css.get(), -1, nullptr)) return;
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window_), GTK_STYLE_PROVIDER(style.get()),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }

  // The icon is optional: empty, unreadable or truncated image data leaves the window without one
  // and start-up goes on.
  void set_icon() {
    if (options_.window.icon_png.empty()) return;
    Ref<GdkPixbufLoader> loader{gdk_pixbuf_loader_new_with_type("png", nullptr)};
    if (!loader) return;
    auto* bytes = reinterpret_cast<const guchar*>(options_.window.icon_png.data());
    // The loader must be closed before the image is complete. A failed write closes it by itself,
    // so the skipped close does no harm.
    if (gdk_pixbuf_loader_write(loader.get(), bytes, options_.window.icon_png.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader.get(), nullptr)) {
      if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader.get())) gtk_window_set_icon(GTK_WINDOW(window_), icon);
    }
  }

  int run_impl() override {
    webkit_web_view_load_uri(view_, start_page().c_str());
    gtk_widget_show_all(window_);
    if (options_.window.full_screen) {
      gtk_window_fullscreen(GTK_WINDOW(window_));
      cover_monitor_without_window_manager();
    }
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    gtk_main();
    return 0;
  }

  // In an X session without a window manager (the program started alone by xinit) nobody acts on
  // the full-screen request: the window takes its monitor itself.
  void cover_monitor_without_window_manager() {
#ifdef GDK_WINDOWING_X11
    GdkScreen* screen = gtk_widget_get_screen(window_);
    if (!GDK_IS_X11_SCREEN(screen) ||
        gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN")))
      return;
    GdkMonitor* monitor =
        gdk_display_get_monitor_at_window(gtk_widget_get_display(window_), gtk_widget_get_window(window_));
    if (!monitor) return;
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    gtk_window_move(GTK_WINDOW(window_), area.x, area.y);
    gtk_window_resize(GTK_WINDOW(window_), area.width, area.height);
#endif
  }

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self_pointer) {
    auto* self = static_cast<GtkWebKitHost*>(self_pointer);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    // The kept answers are passed along with the assets, since the page fetches both under the
    // same scheme. A null URI is treated as an empty one.
    PageResponse response = answer_page_request(uri ? uri : "", self->options_.assets, self->replies_);
    // Any status but 200 becomes a load error instead of a response: 404 maps to "not found", the
    // rest to a general failure, with the body as its message.
    if (response.status != 200) {
      Failure error{g_error_new_literal(G_IO_ERROR, response.status == 404 ? G_IO_ERROR_NOT_FOUND : G_IO_ERROR_FAILED,
                                        response.body.c_str())};
      webkit_uri_scheme_request_finish_error(request, error.get());
      return;
    }
    self->respond(request, response);
  }

  // Hands the body itself to the engine, which frees it once it has streamed it to the page.
  void respond(WebKitURISchemeRequest* request, PageResponse& page_response) {
    // Moved to the heap so that it outlives this call; the bytes point into the string without
    // copying it, and their free function deletes it when the last reference goes.
    auto* body = new std::string(std::move(page_response.body));
    Owned<GBytes, g_bytes_unref> bytes{g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body)};
    Ref<GInputStream> stream{g_memory_input_stream_new_from_bytes(bytes.get())};
    // The stream holds its own reference to the bytes, so all the local wrappers may go when this
    // method returns.
    Ref<WebKitURISchemeResponse> owned_response{
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get())))};
    WebKitURISchemeResponse* response = owned_response.get();
    std::string type(page_response.content_type);
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response_headers(page_response, options_.content_policy))
      soup_message_headers_append(headers, std::string(name).c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
  }

  // A random UUID, 36 characters long, hard to guess and usable in a URL path as it is.
  static std::string new_token() {
    Text uuid{g_uuid_string_random()};
    return uuid.get();
  }

  // Each call waits its turn in the queue; the page's promise settles when its reply is returned.
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self_pointer) {
    auto* self = static_cast<GtkWebKitHost*>(self_pointer);
    // A message that is not a string is submitted as empty text, so that its promise still gets
    // settled.
    std::string text;
    if (jsc_value_is_string(value)) {
      Text chars{jsc_value_to_string(value)};
      text = chars ? chars.get() : "";
    }
    // Shared by the copies the queue may make of the callback; released after the one delivery.
    auto channel =
        std::make_shared<Channel>(Channel{Ref<JSCContext>(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))),
                                          ScriptReply(webkit_script_message_reply_ref(reply))});
    // This handler returns before the answer exists. The extra references in the channel keep the
    // script context and the reply object alive until then, and TRUE tells WebKit that a reply
    // will come.
    self->queue_.submit(text, [self, channel](Reply outcome) { self->deliver(*channel, std::move(outcome)); });
    return TRUE;
  }

  using ScriptReply = Owned<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
  struct Channel {
    Ref<JSCContext> js;
    ScriptReply reply;
  };

  void deliver(Channel& channel, Reply outcome) {
    std::string answer;
    if (auto* delivered = std::get_if<Answer>(&outcome)) {
      answer = replies_.reply_for(std::move(*delivered));
    } else if (auto* unreadable = std::get_if<Unreadable>(&outcome)) {
      std::string script = unreadable_report_script(*unreadable);
      webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    Ref<JSCValue> result{jsc_value_new_string(channel.js.get(), answer.c_str())};
    webkit_script_message_reply_return_value(channel.reply.get(), result.get());
  }

  // A full-screen kiosk has no other way out: a dead page is loaded again (back to the password
  // prompt, unsaved edits lost as after a restart), and after repeated deaths the window says so.
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer self_pointer) {
    auto* self = static_cast<GtkWebKitHost*>(self_pointer);
    // Asked once for each death, since the policy counts by these calls. The death is logged
    // whether the page is then reloaded or given up.
    const AfterCrash after = self->crashes_.on_end();
    platform::log_error(crash_log_text(termination_reason(reason), after));
    if (after == AfterCrash::GiveUp)
      self->show_stopped_message();
    else
      webkit_web_view_load_uri(self->view_, start_page().c_str());
  }

  // Replaces the web view with a plain message and a way to quit.
  void show_stopped_message() {
    g_object_ref(view_);  // kept for the automation session, which may still name it
    gtk_container_remove(GTK_CONTAINER(area_), GTK_WIDGET(view_));
    gtk_container_remove(GTK_CONTAINER(window_), area_);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 32);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
    GtkWidget* label = gtk_label_new(nullptr);
    const std::string headline(kStoppedHeadline), advice(kStoppedAdvice), quit_text(kStoppedQuit);
    Text message{
        g_markup_printf_escaped("<span size='xx-large' weight='bold'>%s</span>\n\n<span size='x-large'>%s</span>",
                                headline.c_str(), advice.c_str())};
    gtk_label_set_markup(GTK_LABEL(label), message.get());
    gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    GtkWidget* quit = gtk_button_new_with_label(quit_text.c_str());
    gtk_widget_set_halign(quit, GTK_ALIGN_CENTER);
    Text quit_markup{g_markup_printf_escaped("<span size='x-large'>%s</span>", quit_text.c_str())};
    gtk_label_set_markup(GTK_LABEL(gtk_bin_get_child(GTK_BIN(quit))), quit_markup.get());
    gtk_widget_set_size_request(quit, 240, 72);
    g_signal_connect(quit, "clicked", G_CALLBACK(+[](GtkButton*, gpointer) { gtk_main_quit(); }), nullptr);
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), quit, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);
    gtk_widget_show_all(box);
    gtk_widget_grab_focus(quit);
  }

  // Decides where the view may go: a navigation passes only if may_navigate accepts its address,
  // and a request for a new window is dropped outright. Other decisions, such as those about
  // responses, keep WebKit's default.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer) {
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (may_navigate(uri ? uri : "")) return FALSE;  // default handling: load it
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: webkit_policy_decision_ignore(decision); return TRUE;
      default: return FALSE;
    }
  }

  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
  }

  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                  gpointer self_pointer) {
    // TRUE suppresses the menu, so it appears only with the developer tools on.
    return static_cast<GtkWebKitHost*>(self_pointer)->options_.developer_tools ? FALSE : TRUE;
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self_pointer) {
    Owned<WebKitApplicationInfo, webkit_application_info_unref> info{webkit_application_info_new()};
    webkit_application_info_set_name(info.get(), "kioskadmin");
    webkit_application_info_set_version(info.get(), 0, 0, 0);
    webkit_automation_session_set_application_info(session, info.get());
    // A session asking for a web view is given the existing one, not a new one, which is why that
    // view was built with the automation flag.
    g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer p) {
                       return static_cast<GtkWebKitHost*>(p)->view_;
                     }),
                     self_pointer);
  }

  HostOptions options_;
  WebKitWebContext* context_ = nullptr;
  GtkWidget* window_ = nullptr;
  GtkWidget* area_ = nullptr;  // holds the web view where the page fits
  GdkRectangle page_place_{};
  WebKitWebView* view_ = nullptr;
  CommandQueue queue_;
  CrashPolicy crashes_;
  ReplyChannel replies_{&GtkWebKitHost::new_token};
};

}  // namespace

// The constructor does all the building, so a StartupError leaves from here; nothing is on screen
// until run().
std::unique_ptr<WebHost> make_web_host(HostOptions options) {
  return std::make_unique<GtkWebKitHost>(std::move(options));
}

}  // namespace kiosk::host
