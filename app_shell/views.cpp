// Web views: the app's user agent and bridge on every view, the built-in page on the
// app's own scheme, navigation kept or handed to the desktop's opener, titles and the
// pending menu id. Tab views are children of their window's view box; only the front
// one is shown.
#include <algorithm>

#include "core/json.hpp"
#include "desktop/brotli.hpp"
#include "desktop/navigation.hpp"
#include "shell.hpp"

namespace zenip::app_shell {

// Generated from app_shell/frontend/index.html by tools/pack-page.mjs.
extern const std::string_view builtin_page_packed;

namespace {

// The view's label travels with its signals as a string the view owns.
gpointer label_data(WebKitWebView* web, const std::string& label) {
  // The copy is freed when the view object is finalized, which comes after its destroy signal, so
  // view_gone can still read it.
  char* copy = g_strdup(label.c_str());
  g_object_set_data_full(G_OBJECT(web), "zenip-label", copy, g_free);
  return copy;
}

// The built-in page is stored packed with Brotli and unpacked once, when first served.
void serve_builtin(WebKitURISchemeRequest* request, gpointer) {
  // Static because the memory stream reads these bytes in place, without a copy or a free
  // function; they must outlive each request. If unpacking fails, a bare page with only a title is
  // served.
  static const std::string page =
      desktop::brotli_unpack(builtin_page_packed).value_or("<!doctype html><title>zenip</title>");
  GInputStream* stream = g_memory_input_stream_new_from_data(page.data(), static_cast<gssize>(page.size()), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(page.size()), "text/html");
  g_object_unref(stream);
}

// A page of the server asked for a new window: it loads in the same view; anything else
// goes to the desktop's opener. No view ever opens a window of its own.
void new_window_request(const std::string& label, const std::string& uri) {
  // An address that does not parse, or that has no counterpart on the server, leaves mapped empty
  // and goes to the desktop's opener.
  auto parsed = desktop::parse_absolute(uri);
  std::optional<Url> mapped;
  if (parsed) mapped = desktop::server_address_for(*parsed, shell().windows.link());
  if (!mapped) {
    desktop::open_externally(uri);
    return;
  }
  std::string target(mapped->buffer());
  // The load is queued, so it starts after decide_policy has answered the current decision. The
  // closure holds the label, not the view, since the view may be closed before the task runs; then
  // nothing is loaded.
  post_to_main([label, target] {
    if (View* view = find_view(label)) webkit_web_view_load_uri(view->web, target.c_str());
  });
}

// Returning FALSE leaves the decision to WebKit's default handling; TRUE says it was settled here,
// so each path that returns TRUE has called ignore first. Decisions about responses are left to
// WebKit.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string label = label_of(data);
  bool update_window = label == desktop::update_window_label;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // The update window never loads a new-window address in itself: every such request goes to the
    // desktop's opener.
    if (update_window) {
      desktop::open_externally(uri);
    } else {
      new_window_request(label, uri);
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  bool keep = update_window ? desktop::update_window_keeps(uri) : desktop::keep_navigation(uri);
  if (keep) return FALSE;
  // A navigation that the update window does not keep is dropped without opening anything; from
  // other views it goes to the opener.
  if (!update_window) desktop::open_externally(uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Returning null tells WebKit that no view was made, so a script's request that reaches this
// signal opens nothing.
GtkWidget* refuse_new_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// Does two things once a page has finished: on the built-in page it repeats a known server
// failure, and on any other page it delivers the menu id the view was opened with.
void load_changed(WebKitWebView* web, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  std::string uri = view_uri(web);
  // A failure that arrived while the start page was still loading found no hook yet.
  if (desktop::is_builtin_page(uri)) {
    desktop::LinkSnapshot link = shell().windows.link();
    if (const auto* failed = std::get_if<desktop::ServerFailed>(&link.server)) {
      show_server_failure(web, failed->message);
    }
    return;
  }
  View* view = find_view(label_of(data));
  if (view == nullptr || !view->pending_menu) return;
  if (uri.empty()) return;
  // The id is taken out before it is sent, so it runs once and later loads in this view find
  // nothing. A window opened from a menu while the server starts keeps its id through the built-in
  // page, which returned above, and delivers it on the server's page.
  std::string id = *view->pending_menu;
  view->pending_menu.reset();
  evaluate(web, menu_script(id));
}

// A plain view names its window directly. A tab view first records its title in the tab table, and
// the window takes the text that table returns only if the view is in front.
void title_changed(WebKitWebView* web, GParamSpec*, gpointer data) {
  View* view = find_view(label_of(data));
  if (view == nullptr) return;
  const char* title = webkit_web_view_get_title(web);
  std::string text = title ? title : "";
  auto window = shell().gtk_windows.find(view->window);
  if (!view->tab_view) {
    // The update window keeps the title it was created with, whatever its page calls itself.
    if (window != shell().gtk_windows.end() && view->label != desktop::update_window_label) {
      gtk_window_set_title(window->second.gtk, text.empty() ? "zenip" : text.c_str());
    }
    return;
  }
  std::string shown = shell().tab_views.set_title(view->label, text);
  auto front = front_view(view->window);
  // With no front view known, the view's title is taken: open_app_window enters the first tab view
  // in the table only after create_view has returned.
  if (window != shell().gtk_windows.end() && (!front || *front == view->label)) {
    gtk_window_set_title(window->second.gtk, shown.c_str());
  }
}

// Runs for each destroyed view, whether it was closed alone or went with its window, and is what
// keeps the table free of dead web views. Pointers from find_view must not be held across a
// destroy.
void view_gone(GtkWidget*, gpointer data) {
  std::string label = label_of(data);
  std::erase_if(shell().views, [&](const View& view) { return view.label == label; });
}

// The caller owns the returned reference; create_view gives it up once the web view holds its own.
WebKitUserContentManager* content_for(const std::string& label, bool tab_view) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  install_bridge(content, label);
  install_drag_regions(content, label);
  if (tab_view) {
    // Injected at document start, so the flag is set before the page's own scripts run, on every
    // load in this view and in the top frame only.
    WebKitUserScript* script =
        webkit_user_script_new("window.zenipTabViews = true;", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  return content;
}

}  // namespace

// Must run before a view loads the built-in page. Registering on the default context is enough,
// because the views are created without naming another one.
void register_builtin_scheme() {
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, std::string(desktop::builtin_scheme).c_str(), serve_builtin,
                                         nullptr, nullptr);
}

// The window must already be in the table; otherwise null is returned before anything has been
// created.
WebKitWebView* create_view(const std::string& window, const std::string& label, const std::string& address,
                           bool tab_view, std::optional<std::string> pending_menu) {
  auto found = shell().gtk_windows.find(window);
  if (found == shell().gtk_windows.end()) return nullptr;
  WebKitUserContentManager* content = content_for(label, tab_view);
  // The tab views of a window share one web process: a further tab costs its page, not
  // another engine.
  WebKitWebView* related = nullptr;
  for (const View& other : shell().views) {
    if (other.window == window && other.tab_view && tab_view) related = other.web;
  }
  // The related view can be given only at construction, hence g_object_new with properties instead
  // of the plain constructor.
  auto* web = WEBKIT_WEB_VIEW(related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content,
                                                     "related-view", related, nullptr)
                                      : webkit_web_view_new_with_user_content_manager(content));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(web);
  webkit_settings_set_user_agent(settings, user_agent);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  gpointer data = label_data(web, label);
  g_signal_connect(web, "decide-policy", G_CALLBACK(decide_policy), data);
  g_signal_connect(web, "create", G_CALLBACK(refuse_new_view), data);
  g_signal_connect(web, "load-changed", G_CALLBACK(load_changed), data);
  g_signal_connect(web, "notify::title", G_CALLBACK(title_changed), data);
  g_signal_connect(web, "destroy", G_CALLBACK(view_gone), data);
  // Entered in the table before the load starts, since the signal handlers find the view by its
  // label there. The pending menu id moves in here and waits for load_changed.
  shell().views.push_back({label, window, web, tab_view, std::move(pending_menu)});
  gtk_box_pack_start(GTK_BOX(found->second.views), GTK_WIDGET(web), TRUE, TRUE, 0);
  gtk_widget_show(GTK_WIDGET(web));
  if (tab_view && app_behind()) {
    gtk_widget_hide(GTK_WIDGET(web));
    gtk_widget_show(GTK_WIDGET(web));
  }
  webkit_web_view_load_uri(web, address.c_str());
  return web;
}

// The pointer leads into the shared table and is good only until a view is added or removed, so
// look the label up again after such a change.
View* find_view(const std::string& label) {
  for (View& view : shell().views) {
    if (view.label == label) return &view;
  }
  return nullptr;
}

View* find_view(WebKitWebView* web) {
  for (View& view : shell().views) {
    if (view.web == web) return &view;
  }
  return nullptr;
}

std::string view_uri(WebKitWebView* web) {
  // WebKit reports null until a load has set an address; callers get an empty string for that.
  const char* uri = webkit_web_view_get_uri(web);
  return uri ? uri : "";
}

// Runs without a callback: the call returns at once, and the script's result and any error in it
// are dropped.
void evaluate(WebKitWebView* web, const std::string& script) {
  webkit_web_view_evaluate_javascript(web, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

std::string menu_script(const std::string& id) {
  std::string quoted;
  // Written as a JSON string so that quotes and backslashes in the id stay inside the literal: a"b
  // becomes "a\"b". The check in front of the call makes pages without the hook ignore it.
  json::write_string(quoted, id);
  return "window.zenipMenu && window.zenipMenu(" + quoted + ")";
}

void close_view(const std::string& label) {
  // Destroying the widget emits its destroy signal, and view_gone then removes the table entry, so
  // nothing is erased here.
  if (View* view = find_view(label)) gtk_widget_destroy(GTK_WIDGET(view->web));
}

std::optional<std::string> front_view(const std::string& window) {
  auto label = shell().tab_views.front_view(window);
  // The tab table can name a view that has no web view in the table; that counts as having no
  // front view.
  if (!label || find_view(*label) == nullptr) return std::nullopt;
  return label;
}

void bring_to_front(const std::string& window, const std::string& view) {
  std::optional<std::string> title = shell().tab_views.bring_to_front(view);
  View* shown = find_view(view);
  // The new front view is shown before the others are hidden, so the window does not pass through
  // a state with no page.
  if (shown != nullptr) gtk_widget_show(GTK_WIDGET(shown->web));
  for (const View& other : shell().views) {
    if (other.window == window && other.label != view) gtk_widget_hide(GTK_WIDGET(other.web));
  }
  // An app kept behind must not take the keyboard, so focus moves only in normal use.
  if (shown != nullptr && !app_behind()) gtk_widget_grab_focus(GTK_WIDGET(shown->web));
  auto found = shell().gtk_windows.find(window);
  if (title && found != shell().gtk_windows.end()) gtk_window_set_title(found->second.gtk, title->c_str());
}

}  // namespace zenip::app_shell
