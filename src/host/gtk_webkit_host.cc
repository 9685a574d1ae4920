// Linux backend: GTK 3 window, WebKitGTK 4.1 web view, a private "kiosk" URI scheme.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <deque>
#include <string>
#include <unordered_map>

#include "host/web_host.h"

namespace kiosk::host {
namespace {

// The scheme registered with the engine and the one that begins kOrigin have to be the same text,
// or the start page would not reach on_scheme_request.
constexpr char kScheme[] = "kiosk";
constexpr char kOrigin[] = "kiosk://localhost";
constexpr char kHandler[] = "kioskadmin";

// Answers above this size are fetched by the page (see entry_point.cc): the engine streams our
// buffer without a copy, where a reply string costs several copies of it in this process.
constexpr size_t kFetchedAnswerSize = 64 * 1024;

bool is_own_page(const char* uri) {
  std::string_view text = uri ? uri : "";
  std::string_view origin = kOrigin;
  return text.substr(0, origin.size()) == origin && (text.size() == origin.size() || text[origin.size()] == '/');
}

// The engine's callbacks are static functions that get `this` back as a raw pointer, so the object
// must stay at one address and outlive the main loop. Page files and large answers go out through
// on_scheme_request, commands come in through on_message, and both share answers_.
class GtkWebKitHost final : public WebHost {
 public:
  explicit GtkWebKitHost(HostOptions options) : options_(std::move(options)) {
    // gtk_init_check reports a missing display by its result, where gtk_init would end the
    // process, so the caller gets a StartupError.
    if (!gtk_init_check(nullptr, nullptr)) throw StartupError("cannot open a display (is DISPLAY set?)");
    g_set_prgname(options_.application_id.c_str());
    g_set_application_name("kioskadmin");
    // The context comes first: create_window passes context_ to the web view when it is
    // constructed.
    create_web_context();
    create_window();
  }

 private:
  // One queued call. It owns a reference to `reply`, taken in on_message and released in drain
  // once the value has been returned.
  struct Pending {
    std::string text;
    WebKitScriptMessageReply* reply;
  };

  void create_web_context() {
    // Data and cache each get a directory named by the application id under the user's own base
    // directories. Both strings are ours to free after the manager has been made from them.
    gchar* data = g_build_filename(g_get_user_data_dir(), options_.application_id.c_str(), nullptr);
    gchar* cache = g_build_filename(g_get_user_cache_dir(), options_.application_id.c_str(), nullptr);
    WebKitWebsiteDataManager* data_manager =
        webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, nullptr);
    g_free(data);
    g_free(cache);
    context_ = webkit_web_context_new_with_website_data_manager(data_manager);
    // The context holds its own reference to the data manager, so ours can go.
    g_object_unref(data_manager);
    if (!context_) throw StartupError("cannot create the web view's context");

    webkit_web_context_register_uri_scheme(context_, kScheme, &GtkWebKitHost::on_scheme_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

    // The context has to allow automation as well as the view: create_window sets the matching
    // property from the same option.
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
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    set_icon();
    // Destroying the window ends gtk_main, which lets run_impl return.
    g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    std::string entry = entry_point_script(kHandler);
    // Both scripts go into the top frame only, so a nested frame does not get the entry point. It
    // is added ahead of the extra script.
    WebKitUserScript* script = webkit_user_script_new(entry.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    if (!options_.extra_user_script.empty()) {
      script = webkit_user_script_new(options_.extra_user_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(content, script);
      webkit_user_script_unref(script);
    }
    // The name after "::" must equal kHandler, or messages would arrive with no one listening. The
    // signal is connected before the handler is registered, so no message can come in between.
    g_signal_connect(content, "script-message-with-reply-received::kioskadmin", G_CALLBACK(&GtkWebKitHost::on_message),
                     this);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandler, nullptr))
      throw StartupError("cannot register the command channel");

    // The context, the content manager and the automation flag can be set only at construction,
    // hence g_object_new with properties.
    view_ =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content,
                                     "is-controlled-by-automation", options_.allow_automation ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    if (!view_) throw StartupError("cannot create the web view");

    // The settings belong to the view and are not released here.
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_developer_extras(settings, options_.developer_tools);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    if (options_.allow_automation) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

    g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkWebKitHost::on_decide_policy), this);
    g_signal_connect(view_, "permission-request", G_CALLBACK(&GtkWebKitHost::on_permission_request), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(&GtkWebKitHost::on_context_menu), this);
    // A page that goes away never fetches the large answers it was given.
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer p) {
                       // Tokens handed to the old document are useless to the next one, and
                       // without this the unfetched bodies would stay in memory.
                       if (event == WEBKIT_LOAD_STARTED) static_cast<GtkWebKitHost*>(p)->answers_.clear();
                     }),
                     this);

    // The container takes over the view's floating reference, so the view lives as long as the
    // window holds it.
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    // Dropped files are neither opened nor passed to the page.
    gtk_drag_dest_unset(GTK_WIDGET(view_));
  }

  void set_icon() {
    // The icon is optional: with no image data the window simply keeps the default one and startup
    // goes on.
    if (options_.window.icon_png.empty()) return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return;
    auto* bytes = reinterpret_cast<const guchar*>(options_.window.icon_png.data());
    if (gdk_pixbuf_loader_write(loader, bytes, options_.window.icon_png.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      // The pixbuf belongs to the loader. The window takes its own reference, so the loader can be
      // released afterwards.
      if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(GTK_WINDOW(window_), icon);
    }
    g_object_unref(loader);
  }

  int run_impl() override {
    std::string start = std::string(kOrigin) + "/index.html";
    // The load only starts here; its requests and signals are handled once gtk_main runs. The call
    // then blocks until the window is destroyed.
    webkit_web_view_load_uri(view_, start.c_str());
    gtk_widget_show_all(window_);
    if (options_.window.full_screen) gtk_window_fullscreen(GTK_WINDOW(window_));
    // Focus goes to the view so that key presses reach the page without a click first.
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    gtk_main();
    return 0;
  }

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self_pointer) {
    auto* self = static_cast<GtkWebKitHost*>(self_pointer);
    if (!is_own_page(webkit_uri_scheme_request_get_uri(request))) {
      fail_request(request, G_IO_ERROR_NOT_FOUND, "not served");
      return;
    }
    std::string_view path = webkit_uri_scheme_request_get_path(request);
    // Answers are matched before the asset table. What follows kAnswerPath is the token, copied
    // because `path` only points into the request's text.
    if (path.substr(0, kAnswerPath.size()) == kAnswerPath) {
      self->serve_answer(request, std::string(path.substr(kAnswerPath.size())));
      return;
    }
    ServedAsset served;
    // An exception must not travel up through the engine's C frames, so it is turned into a failed
    // request here.
    try {
      served = serve_asset(self->options_.assets, path);
    } catch (const std::exception& failure) {
      fail_request(request, G_IO_ERROR_FAILED, failure.what());
      return;
    }
    self->respond(request, std::move(served.bytes), served.content_type);
  }

  static void fail_request(WebKitURISchemeRequest* request, GIOErrorEnum code, const char* text) {
    GError* error = g_error_new_literal(G_IO_ERROR, code, text);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }

  // Hands `body` itself to the engine, which frees it once it has streamed it to the page.
  void respond(WebKitURISchemeRequest* request, std::string body, std::string_view content_type) {
    // The string moves to the heap so that its buffer outlives this call. The free function is
    // given the string object rather than its data pointer, and deleting it releases both.
    auto* owned = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    // A string_view need not end in a null byte, which the C calls below rely on, so the type is
    // copied first.
    std::string type(content_type);
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    if (!options_.content_policy.empty())
      soup_message_headers_append(headers, "Content-Security-Policy", options_.content_policy.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    // These drop only our own references: the request keeps the response, the response its stream,
    // and the stream the bytes, for as long as the engine still reads them.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

  // Each large answer is served once, to the page that was given its token.
  void serve_answer(WebKitURISchemeRequest* request, const std::string& token) {
    auto found = answers_.find(token);
    if (found == answers_.end()) {
      fail_request(request, G_IO_ERROR_NOT_FOUND, "no such answer");
      return;
    }
    // The body is moved out before the erase, which destroys the map's entry. A second request for
    // the same token then ends in "no such answer".
    std::string body = std::move(found->second);
    answers_.erase(found);
    respond(request, std::move(body), "application/json");
  }

  // The reply to a script message: the answer inline, or a token to fetch it by.
  std::string reply_for(Answer& answer) {
    // The first character after the digits tells the page which form it got. For function 5 a
    // short answer gives `5:"x"`; 65536 bytes still go inline, and 65537 give "5@" and a token.
    std::string id = std::to_string(answer.function_id);
    if (answer.json.size() <= kFetchedAnswerSize) return id + ':' + answer.json;
    gchar* uuid = g_uuid_string_random();
    std::string token = uuid;
    g_free(uuid);
    // Takes the text out of `answer`, so the caller must not read its JSON after this.
    answers_[token] = std::move(answer.json);
    return id + '@' + token;
  }

  // Calls are queued and run one at a time in arrival order, also while a command runs a
  // nested loop (the file dialog).
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self_pointer) {
    auto* self = static_cast<GtkWebKitHost*>(self_pointer);
    // A value that is not a string leaves the text empty. It is queued all the same, so that its
    // sender still gets a reply.
    std::string text;
    if (jsc_value_is_string(value)) {
      gchar* chars = jsc_value_to_string(value);
      text = chars ? chars : "";
      g_free(chars);
    }
    // The engine's reference to the reply is good only during this handler, while the call may
    // wait in the queue beyond it, so a reference of our own is taken.
    self->pending_.push_back({std::move(text), webkit_script_message_reply_ref(reply)});
    // When busy, a drain further down the stack is in the middle of a command; its loop picks this
    // call up after that command returns.
    if (!self->busy_) self->drain(value);
    return TRUE;
  }

  void drain(JSCValue* any_value) {
    // Set before the first dispatch: a command may run a nested main loop, and an on_message from
    // there must only queue its call.
    busy_ = true;
    JSCContext* js = jsc_value_get_context(any_value);
    // Holds the context for the whole loop, as replies are built in it after commands that may
    // have run for long.
    g_object_ref(js);
    while (!pending_.empty()) {
      Pending call = std::move(pending_.front());
      pending_.pop_front();
      // Stays empty unless the outcome is an Answer. The empty text is returned too, so the page's
      // promise does not hang.
      std::string answer;
      Reply outcome = options_.dispatcher->dispatch(call.text);
      if (auto* delivered = std::get_if<Answer>(&outcome)) {
        answer = reply_for(*delivered);
      } else if (auto* unreadable = std::get_if<Unreadable>(&outcome)) {
        // Run by the host itself, so a message posted around the entry point is reported too.
        std::string script = "console.error(" + Outcome::text(unreadable->error).json() + ");";
        webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
      }
      JSCValue* result = jsc_value_new_string(js, answer.c_str());
      webkit_script_message_reply_return_value(call.reply, result);
      g_object_unref(result);
      webkit_script_message_reply_unref(call.reply);
    }
    g_object_unref(js);
    busy_ = false;
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer) {
    // FALSE leaves the decision to the engine. TRUE says it has been made here, so it follows the
    // ignore calls that refuse a foreign address or a new window.
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (is_own_page(uri)) return FALSE;  // default handling: load it
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: webkit_policy_decision_ignore(decision); return TRUE;
      default: return FALSE;
    }
  }

  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    // Requests such as camera or location access are all refused without asking; TRUE keeps the
    // default handler from running.
    webkit_permission_request_deny(request);
    return TRUE;
  }

  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                  gpointer self_pointer) {
    // TRUE suppresses the menu, so it appears only with developer tools on.
    return static_cast<GtkWebKitHost*>(self_pointer)->options_.developer_tools ? FALSE : TRUE;
  }

  // Names the program to the automation session and answers its request for a web view with the
  // window's existing one, which was built as controlled by automation. No second view is made.
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self_pointer) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "kioskadmin");
    webkit_application_info_set_version(info, 0, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer p) {
                       return static_cast<GtkWebKitHost*>(p)->view_;
                     }),
                     self_pointer);
  }

  HostOptions options_;
  WebKitWebContext* context_ = nullptr;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // Calls not yet dispatched, oldest first. on_message appends and drain takes from the front.
  std::deque<Pending> pending_;
  // True while drain is on the stack, which keeps a second drain from starting inside the first.
  bool busy_ = false;
  std::unordered_map<std::string, std::string> answers_;  // large answers by token, until fetched
};

}  // namespace

// Callers see only the WebHost interface. The constructor does all the setup, so a StartupError
// comes out of this call.
std::unique_ptr<WebHost> make_web_host(HostOptions options) {
  return std::make_unique<GtkWebKitHost>(std::move(options));
}

}  // namespace kiosk::host
