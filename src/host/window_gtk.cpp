// Linux window backend: GTK 3 + WebKitGTK 4.1. It maps the engine's events
// onto the platform-free pieces: the asset responder (scheme handler), the
// bridge script and page-message dispatcher, the self-test sequence.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "assets/asset_store.h"
#include "assets/responder.h"
#include "host/bridge.h"
#include "host/navigation.h"
#include "host/self_test.h"
#include "host/settings.h"
#include "host/window.h"

namespace veldra {
namespace {

// Must match the key read in kPostExpression, the name registered in CreateWebView and the detail
// of the signal connected there; if these disagree, the bridge gets no messages.
constexpr char kHandlerName[] = "veldraHote";

// How this engine posts a page message and gets its answer: the handler is
// taken once, before the page's own scripts run.
constexpr char kPostExpression[] =
    "((handler) => (text) => handler.postMessage(text))(window.webkit.messageHandlers.veldraHote)";

// One per RunWindow call, living on its stack; every signal handler, timer and bridge job holds a
// raw pointer to it, so it must outlive the main loop and every queued job, which RunWindow's
// drain loop ensures.
struct App {
  const WindowConfig* config = nullptr;
  const CommandTable* commands = nullptr;
  const SelfTestOptions* self_test = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  // Raised when a bridge job is queued and lowered only after its answer is sent, so zero means no
  // job still needs the command table or this App.
  std::atomic<int> in_flight{0};
  std::unique_ptr<SelfTestSequence> sequence;  // with --self-test only
  // GLib source ids; 0 means none is active, and each is reset to 0 when removed so StopTimers
  // never removes one twice.
  guint poll_source = 0;
  guint timeout_source = 0;
};

// ---- asset store through the custom scheme -------------------------------

void FreeString(gpointer data) { delete static_cast<std::string*>(data); }

// An adapter onto the asset responder: its status, headers and body.
void OnSchemeRequest(WebKitURISchemeRequest* request, gpointer) {
  // WebKit may give no path; the site root is then asked for.
  const char* path = webkit_uri_scheme_request_get_path(request);
  http::Response answer = AssetResponse(path != nullptr ? path : "/", EmbeddedAssets());

  // The body moves to the heap, and FreeString deletes it when the GBytes' last reference goes,
  // after WebKit has read the stream; the stream keeps its own reference, so ours is dropped at
  // once.
  auto* body = new std::string(std::move(answer.body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(), FreeString, body);
  const auto size = static_cast<gint64>(g_bytes_get_size(bytes));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);

  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  // Copied because a string_view carries no guaranteed terminator for c_str.
  const std::string reason(http::ReasonPhrase(answer.status));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), reason.c_str());
  webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
  // The fixed headers are set first and the responder's after them with replace, so a responder
  // header of the same name wins.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The HTTP core's fixed lines that mean something here.
  soup_message_headers_replace(headers, "Content-Type", answer.content_type.c_str());
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// ---- the command bridge ---------------------------------------------------

struct BridgeJob {
  // Heap-allocated per page message; owned from OnBridgeMessage until OnBridgeJobDone deletes it.
  App* app;
  std::string message;
  std::string answer;
  // An extra reference taken in OnBridgeMessage and released once the answer is returned.
  WebKitScriptMessageReply* reply;
  JSCValue* value;  // keeps the page's JS context alive for the answer
};

// Runs on a GLib pool thread: it touches only the message text, the answer and the command table,
// never a WebKit object; the boolean only marks completion, and the answer travels in the job.
void RunBridgeJob(GTask* task, gpointer, gpointer task_data, GCancellable*) {
  auto* job = static_cast<BridgeJob*>(task_data);
  job->answer = HandlePageMessage(*job->app->commands, job->message);
  g_task_return_boolean(task, TRUE);
}

// Back on the main thread: WebKit objects are only touched here.
void OnBridgeJobDone(GObject*, GAsyncResult*, gpointer data) {
  // The sole owner from here on: the task was given no destroy function for the job, so this
  // unique_ptr is what deletes it.
  std::unique_ptr<BridgeJob> job(static_cast<BridgeJob*>(data));
  // The answer is made in the JS context of the original message value, which the job kept alive.
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(job->value), job->answer.c_str());
  webkit_script_message_reply_return_value(job->reply, answer);
  g_object_unref(answer);
  webkit_script_message_reply_unref(job->reply);
  g_object_unref(job->value);
  // Lowered last, after the reply is sent, so RunWindow's wait does not end while an answer is
  // pending.
  job->app->in_flight.fetch_sub(1);
}

gboolean OnBridgeMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                         gpointer data) {
  auto* app = static_cast<App*>(data);
  // A newly allocated copy, released with g_free once the job has its own string; a null result
  // becomes an empty message.
  char* text = jsc_value_to_string(value);
  // The reply and the value get extra references here, because both must live until the worker's
  // answer comes back.
  auto* job = new BridgeJob{app, text != nullptr ? text : "", {}, webkit_script_message_reply_ref(reply),
                            JSC_VALUE(g_object_ref(value))};
  g_free(text);
  app->in_flight.fetch_add(1);
  // Commands run on worker threads so a slow disk never freezes the window.
  GTask* task = g_task_new(nullptr, nullptr, OnBridgeJobDone, job);
  // No destroy function, so the task never frees the job; OnBridgeJobDone does.
  g_task_set_task_data(task, job, nullptr);
  g_task_run_in_thread(task, RunBridgeJob);
  // g_task_run_in_thread keeps the task alive until its callback has run, so this reference can go
  // now.
  g_object_unref(task);
  // TRUE tells WebKit this handler will send the reply later, through the kept reply object.
  return TRUE;
}

// ---- navigation -------------------------------------------------------------

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Only navigation and new-window decisions carry a navigation action, so the URI is read only
  // for them; any other decision is judged with an empty URI.
  NavigationKind kind = NavigationKind::kOther;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) kind = NavigationKind::kNewWindow;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) kind = NavigationKind::kNavigation;
  const char* uri = nullptr;
  if (kind != NavigationKind::kOther) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  }
  if (DecideNavigation(kind, uri != nullptr ? uri : "") == NavigationVerdict::kRefuse) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;  // allowed: the engine's own handling goes on
}

// ---- self-test: the sequence decides, this backend runs the scripts ---------

void Follow(App* app, SelfTestSequence::Next next);

// Ends the probe script run by Follow's kRunProbe step: an evaluation error goes to ProbeFailed,
// with a fixed text when WebKit gave no GError, and a value goes to ProbeAnswered as its string
// form.
void OnProbeDone(GObject* object, GAsyncResult* result, gpointer data) {
  auto* app = static_cast<App*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
  if (value == nullptr) {
    const std::string why = error != nullptr ? error->message : "erreur inconnue";
    g_clear_error(&error);
    Follow(app, app->sequence->ProbeFailed(why));
    return;
  }
  char* text = jsc_value_to_string(value);
  const std::string report = text != nullptr ? text : "";
  g_free(text);
  g_object_unref(value);
  Follow(app, app->sequence->ProbeAnswered(report));
}

// A failed evaluation is taken as not mounted, with no error kept; the sequence also gets the
// milliseconds since the self-test start.
void OnMountedChecked(GObject* object, GAsyncResult* result, gpointer data) {
  auto* app = static_cast<App*>(data);
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, nullptr);
  const bool mounted = value != nullptr && jsc_value_to_boolean(value);
  if (value != nullptr) g_object_unref(value);
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                           app->self_test->started);
  Follow(app, app->sequence->MountedChecked(mounted, since));
}

// Fires every 20 ms once kStartPolling arrives; it returns CONTINUE, so it repeats until kRunProbe
// or StopTimers removes it.
gboolean PollMounted(gpointer data) {
  auto* app = static_cast<App*>(data);
  Follow(app, app->sequence->PollTick());
  return G_SOURCE_CONTINUE;
}

// One-shot: its id is cleared before Follow, because the source ends on return and StopTimers must
// not remove it again.
gboolean OnSelfTestTimeout(gpointer data) {
  auto* app = static_cast<App*>(data);
  app->timeout_source = 0;
  Follow(app, app->sequence->TimedOut());
  return G_SOURCE_REMOVE;
}

void StopTimers(App* app) {
  if (app->poll_source != 0) g_source_remove(app->poll_source);
  if (app->timeout_source != 0) g_source_remove(app->timeout_source);
  app->poll_source = app->timeout_source = 0;
}

// Every self-test callback ends here: the sequence chooses the next step and this switch carries
// it out on the view and the GLib timers.
void Follow(App* app, SelfTestSequence::Next next) {
  switch (next) {
    case SelfTestSequence::Next::kNothing:
      break;
    case SelfTestSequence::Next::kStartPolling:
      app->poll_source = g_timeout_add(20, PollMounted, app);
      break;
    // Asynchronous; the answer arrives in OnMountedChecked.
    case SelfTestSequence::Next::kCheckMounted: {
      const std::string script(SelfTestMountedScript());
      webkit_web_view_evaluate_javascript(app->view, script.c_str(), -1, nullptr, nullptr, nullptr, OnMountedChecked,
                                          app);
      break;
    }
    case SelfTestSequence::Next::kRunProbe: {
      // Polling stops before the probe starts, so no mount check overlaps it.
      if (app->poll_source != 0) g_source_remove(app->poll_source);
      app->poll_source = 0;
      // The marker reaches the probe function as its argument "marqueur"; g_variant_dict_end
      // returns a floating variant that the call takes over.
      GVariantDict args;
      g_variant_dict_init(&args, nullptr);
      g_variant_dict_insert(&args, "marqueur", "s", app->sequence->marker().c_str());
      const std::string body(SelfTestProbeScript());
      webkit_web_view_call_async_javascript_function(app->view, body.c_str(), -1, g_variant_dict_end(&args), nullptr,
                                                     nullptr, nullptr, OnProbeDone, app);
      break;
    }
    // Quitting gtk_main returns control to RunWindow's cleanup, which still finds the window
    // alive.
    case SelfTestSequence::Next::kFinish:
      StopTimers(app);
      gtk_main_quit();
      break;
  }
}

// A print request (the documents print from an invisible frame): WebKit opens
// the GTK print dialog, except during the self-test, which only counts it.
gboolean OnPrint(WebKitWebView*, WebKitPrintOperation*, gpointer data) {
  auto* app = static_cast<App*>(data);
  // Without a self-test, FALSE lets WebKit open the dialog; TRUE below stops it.
  if (!app->sequence) return FALSE;
  app->sequence->PrintRequested();
  return TRUE;
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* app = static_cast<App*>(data);
  // Only a finished load counts, and only during a self-test.
  if (event != WEBKIT_LOAD_FINISHED || !app->sequence) return;
  Follow(app, app->sequence->PageLoaded());
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer data) {
  auto* app = static_cast<App*>(data);
  const std::string where = uri != nullptr ? uri : "";
  const std::string why = error != nullptr ? error->message : "";
  if (app->sequence) {
    Follow(app, app->sequence->LoadFailed(where, why));
  } else {
    std::cerr << "Chargement impossible de " << where << " : " << why << "\n";
  }
  // FALSE leaves WebKit's own handling of the failed load in place.
  return FALSE;
}

// Outside a self-test, a crashed or memory-killed web process is logged and the page reloaded, so
// the window is not left blank.
void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* app = static_cast<App*>(data);
  const bool memory = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
  if (app->sequence) {
    Follow(app, app->sequence->WebProcessEnded(memory));
    return;
  }
  std::cerr << "Processus web terminé (" << (memory ? "mémoire dépassée" : "arrêt anormal")
            << ") : rechargement de la page\n";
  webkit_web_view_reload(view);
}

// ---- window ---------------------------------------------------------------------

void SetIcon(GtkWindow* window) {
  // A missing icon leaves the window with the default icon.
  const auto icon = FindAsset("icon-256.png");
  if (!icon) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const bool ok =
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(icon->bytes.data()), icon->bytes.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr);
  if (ok) {
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(window, pixbuf);
  } else {
    // The loader must be closed before it is freed; after a failed write or close it is closed
    // again, ignoring the error.
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
}

// Throws runtime_error when the context, the bridge registration or the view fails; RunWindow then
// destroys the window. Site data goes in the profile directory and the cache in its "cache"
// subdirectory.
WebKitWebView* CreateWebView(App* app) {
  const WindowConfig& c = *app->config;
  const std::string data_dir = c.profile_dir.string();
  const std::string cache_dir = (c.profile_dir / "cache").string();
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  // The context keeps its own reference to the data manager.
  g_object_unref(data);
  if (context == nullptr) throw std::runtime_error("contexte web impossible à créer");
  // The document-viewer model uses the least cache memory.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  const std::string scheme(settings::kScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), OnSchemeRequest, app, nullptr);
  // Both are needed: a secure context for Web Crypto, and CORS-enabled so
  // the engine routes top-level loads of the scheme to our handler.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The bridge script goes only into top frames of pages on the app scheme, at document start, so
  // it runs before the page's own scripts, as kPostExpression needs.
  const std::string allowed = scheme + "://*/*";
  const char* allow_list[] = {allowed.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(BridgeScript(kPostExpression).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  // Connected before the handler is registered, with the handler name as the signal detail.
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + kHandlerName).c_str(),
                   G_CALLBACK(OnBridgeMessage), app);
  // On failure the content manager, which already holds the user script, and the context are
  // released before throwing.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName, nullptr)) {
    g_object_unref(content);
    g_object_unref(context);
    throw std::runtime_error("pont de commandes impossible à enregistrer");
  }

  WebKitSettings* prefs = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(prefs, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(prefs, TRUE);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, "settings", prefs, nullptr));
  g_object_unref(prefs);
  g_object_unref(content);
  g_object_unref(context);  // the view keeps its own references
  if (view == nullptr) throw std::runtime_error("vue web impossible à créer");
  return view;
}

// Both pointers are cleared because the widgets are gone; RunWindow tests window later. While a
// self-test is unfinished, the sequence decides what closing means instead of quitting straight
// away.
void OnWindowDestroy(GtkWidget*, gpointer data) {
  auto* app = static_cast<App*>(data);
  app->window = nullptr;
  app->view = nullptr;
  if (app->sequence && !app->sequence->done()) {
    Follow(app, app->sequence->WindowClosed());
    return;
  }
  gtk_main_quit();
}

}  // namespace

// The program and application names are set before GTK starts; false means no display could be
// opened.
bool InitWindowSystem(int& argc, char**& argv) {
  g_set_prgname(std::string(settings::kAppId).c_str());
  g_set_application_name(std::string(settings::kProductName).c_str());
  return gtk_init_check(&argc, &argv);
}

WindowlessMode WithoutWindow() {
  return {"Aucun affichage graphique disponible : l'application est servie pour un navigateur sur cet ordinateur.",
          true, false};
}

// Blocks until the window closes or the self-test finishes; it returns the self-test's exit code,
// or 0 without one.
int RunWindow(const WindowConfig& config, const CommandTable& commands, const SelfTestOptions* self_test) {
  App app;
  app.config = &config;
  app.commands = &commands;
  app.self_test = self_test;
  if (self_test != nullptr) {
    app.sequence = std::make_unique<SelfTestSequence>(self_test->marker, self_test->timeout_seconds, std::cout, std::cerr);
  }

  app.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (app.window == nullptr) throw std::runtime_error("fenêtre impossible à créer");
  GtkWindow* window = GTK_WINDOW(app.window);
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  GdkGeometry geometry{};
  geometry.min_width = config.min_width;
  geometry.min_height = config.min_height;
  // Only the minimum size is set as a geometry hint.
  gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  SetIcon(window);

  try {
    app.view = CreateWebView(&app);
  } catch (...) {
    gtk_widget_destroy(app.window);
    throw;
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(app.view));
  g_signal_connect(app.window, "destroy", G_CALLBACK(OnWindowDestroy), &app);
  // A page's own window close destroys the GTK window, which goes on to OnWindowDestroy.
  g_signal_connect_swapped(app.view, "close", G_CALLBACK(gtk_widget_destroy), app.window);
  g_signal_connect(app.view, "decide-policy", G_CALLBACK(OnDecidePolicy), &app);
  g_signal_connect(app.view, "load-changed", G_CALLBACK(OnLoadChanged), &app);
  g_signal_connect(app.view, "print", G_CALLBACK(OnPrint), &app);
  g_signal_connect(app.view, "load-failed", G_CALLBACK(OnLoadFailed), &app);
  g_signal_connect(app.view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), &app);

  if (self_test != nullptr) {
    // Armed before the load starts, so a page that never loads still times out.
    app.timeout_source = g_timeout_add_seconds(static_cast<guint>(self_test->timeout_seconds), OnSelfTestTimeout, &app);
  }
  webkit_web_view_load_uri(app.view, config.start_url.c_str());
  gtk_widget_show_all(app.window);
  gtk_widget_grab_focus(GTK_WIDGET(app.view));
  gtk_main();

  // Let running commands answer before the table they use goes away.
  while (app.in_flight.load() > 0) g_main_context_iteration(nullptr, TRUE);
  // When gtk_main ended through kFinish the window still exists; its handlers are disconnected
  // first so destroying it does not call OnWindowDestroy again.
  if (app.window != nullptr) {
    g_signal_handlers_disconnect_by_data(app.window, &app);
    gtk_widget_destroy(app.window);
  }
  // Pending events are drained so the destruction completes while app is still alive.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  return app.sequence ? app.sequence->exit_code() : 0;
}

}  // namespace veldra
