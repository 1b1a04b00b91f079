// Drag regions: pressing the primary button on a part of a page marked
// `data-drag-region` (and not on a link, button or field inside it) moves the window;
// a double click there toggles maximize. Like the commands, only the app's start page
// and the server's own pages, in the top frame, may move the window.
#include "desktop/command_table.hpp"
#include "desktop/windows_state.hpp"
#include "shell.hpp"

namespace zenip::app_shell {
namespace {

constexpr const char* drag_world = "zenip-drag";

// In an isolated world of the top frame: the press that starts a move, and the double
// click that toggles maximize, reported to the app.
constexpr const char* drag_side = R"JS((() => {
  const handler = window.webkit.messageHandlers.zenipDrag;
  const interactive = 'a, button, input, select, textarea, [contenteditable], [role="button"], [role="tab"]';
  const inRegion = (event) => {
    const target = event.target instanceof Element ? event.target : null;
    return target !== null && target.closest('[data-drag-region]') !== null && target.closest(interactive) === null;
  };
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !inRegion(event)) return;
    if (event.detail === 2) handler.postMessage('maximize');
    else if (event.detail === 1) handler.postMessage('move');
  }, true);
})();)JS";

Window* window_of_view(const std::string& label) {
  View* view = find_view(label);
  if (view == nullptr) return nullptr;
  auto found = shell().gtk_windows.find(view->window);
  return found == shell().gtk_windows.end() ? nullptr : &found->second;
}

void begin_move(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return;
  gint x = 0;
  gint y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window, 1, x, y, GDK_CURRENT_TIME);
}

void on_drag(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  std::string label = static_cast<const char*>(data);
  View* view = find_view(label);
  Window* window = window_of_view(label);
  if (view == nullptr || window == nullptr) return;
  std::string uri = view_uri(view->web);
  if (!desktop::is_builtin_page(uri) && !desktop::is_server_page(uri, shell().windows.known_server_url())) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  char* text = jsc_value_to_string(value);
  std::string what = text ? text : "";
  g_free(text);
  if (what == "move") {
    begin_move(window->gtk);
  } else if (what == "maximize") {
    if (gtk_window_is_maximized(window->gtk)) {
      gtk_window_unmaximize(window->gtk);
    } else {
      gtk_window_maximize(window->gtk);
    }
  }
}

}  // namespace

void install_drag_regions(WebKitUserContentManager* content, const std::string& view_label) {
  webkit_user_content_manager_register_script_message_handler_in_world(content, "zenipDrag", drag_world);
  char* label = g_strdup(view_label.c_str());
  g_object_set_data_full(G_OBJECT(content), "zenip-drag-label", label, g_free);
  g_signal_connect(content, "script-message-received::zenipDrag", G_CALLBACK(on_drag), label);
  WebKitUserScript* script = webkit_user_script_new_for_world(
      drag_side, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, drag_world,
      nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace zenip::app_shell
