// App windows: opening them on the built-in page or the server's address, the link to
// the server (the search thread and what its answer does to the windows), raising,
// the current window, and the window events.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "core/json.hpp"
#include "desktop/app_key.hpp"
#include "desktop/paths.hpp"
#include "settings/home.hpp"
#include "shell.hpp"

namespace zenip::app_shell {
namespace {

void print_line(const std::string& line) {
  // The line is put together first and written with one call, so lines from the server thread and
  // the main thread do not mix.
  std::string text = "zenip: " + line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// Tab views are on unless the variable is exactly "0": unset, empty and "1" all leave them on.
bool tab_views_wanted() {
  const char* value = std::getenv("ZENIP_TAB_VIEWS");
  return value == nullptr || std::string_view(value) != "0";
}

// Runs while the window's views still exist, to hand on the address the user was looking at: the
// front tab's or, with no front view, that of the window's first view in the table. Returning
// FALSE lets GTK go on and destroy the window.
gboolean close_requested(GtkWidget*, GdkEvent*, gpointer data) {
  std::string label = label_of(data);
  std::optional<std::string> shown = front_view(label);
  std::string uri;
  if (shown) {
    if (View* view = find_view(*shown)) uri = view_uri(view->web);
  } else {
    for (const View& view : shell().views) {
      if (view.window == label) {
        uri = view_uri(view.web);
        break;
      }
    }
  }
  shell().windows.close_requested(uri);
  return FALSE;
}

void window_destroyed(GtkWidget*, gpointer data) {
  std::string label = label_of(data);
  // The launcher shows a sum over the windows, so a closed window's share is taken out and the new
  // total sent.
  show_attention_total(shell().badge.forget(label));
  shell().tab_views.forget_window(label);
  shell().gtk_windows.erase(label);
  // Checked after the erase, so closing the last window ends the loop. gtk_main_quit may be called
  // only while a loop runs, hence the second condition.
  if (shell().gtk_windows.empty() && shell().loop_running) gtk_main_quit();
}

gboolean focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  // Remembered for current_window, which prefers the window focused last. FALSE lets GTK's own
  // focus handling follow.
  shell().windows.focused(label_of(data));
  return FALSE;
}

gboolean state_changed(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto found = shell().gtk_windows.find(label_of(data));
  if (found != shell().gtk_windows.end()) {
    found->second.full_screen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  }
  return FALSE;
}

// The window itself: title, sizes, menu bar, view box and event handlers.
Window& create_window(const std::string& label) {
  GtkWindow* gtk = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(gtk, "zenip");
  gtk_window_set_default_size(gtk, 1280, 860);
  GdkGeometry minimum{};
  minimum.min_width = 640;
  minimum.min_height = 480;
  gtk_window_set_geometry_hints(gtk, nullptr, &minimum, GDK_HINT_MIN_SIZE);
  // Kept behind, the window stays below the others and takes no focus, neither when it is mapped
  // nor later.
  if (app_behind()) {
    gtk_window_set_accept_focus(gtk, FALSE);
    gtk_window_set_focus_on_map(gtk, FALSE);
    gtk_window_set_keep_above(gtk, FALSE);
    gtk_window_set_keep_below(gtk, TRUE);
  }
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), build_app_menu(gtk), FALSE, FALSE, 0);
  GtkWidget* views = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(column), views, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(gtk), column);
  // One copy of the label serves all four handlers. The window owns it and frees it when
  // finalized, after the destroy handler has read it.
  char* data = g_strdup(label.c_str());
  g_object_set_data_full(G_OBJECT(gtk), "zenip-label", data, g_free);
  g_signal_connect(gtk, "delete-event", G_CALLBACK(close_requested), data);
  g_signal_connect(gtk, "destroy", G_CALLBACK(window_destroyed), data);
  g_signal_connect(gtk, "focus-in-event", G_CALLBACK(focus_in), data);
  g_signal_connect(gtk, "window-state-event", G_CALLBACK(state_changed), data);
  // Entered before the window is shown, because showing it can raise state events whose handler
  // looks the label up here.
  Window& window = shell().gtk_windows[label];
  window = Window{label, gtk, views, false};
  gtk_widget_show_all(GTK_WIDGET(gtk));
  return window;
}

}  // namespace

// The hook is called only if the page has defined it. A message that comes too early is therefore
// lost without an error, and load_changed sends it again when the built-in page has finished.
void show_server_failure(WebKitWebView* web, const std::string& message) {
  std::string quoted;
  json::write_string(quoted, message);
  evaluate(web, "window.zenipFailed && window.zenipFailed(" + quoted + ")");
}

// Any non-empty value turns this on, "0" included, unlike ZENIP_TAB_VIEWS.
bool app_behind() {
  const char* value = std::getenv("ZENIP_APP_BEHIND");
  return value != nullptr && *value != '\0';
}

// Callable from any thread: the work runs later on the main loop, even when the caller is already
// on the main thread. Returns nothing on success, or the reason when no loop is left to run it.
std::optional<std::string> post_to_main(std::function<void()> work) {
  if (!shell().loop_running) return "the event loop has ended";
  auto* task = new std::function<void()>(std::move(work));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // The source runs once. The heap copy is deleted by the notify function below, which GLib
        // calls also when the source is removed without having run.
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  return std::nullopt;
}

// The page is chosen in this order: the address given, the server's own address when it is ready,
// else the built-in page, which waits there for apply_server_status.
void open_app_window(std::optional<Url> address, std::optional<std::string> pending_menu) {
  auto [label, server] = shell().windows.next_window();
  std::string target = std::string(desktop::builtin_page_url);
  if (address) {
    target = std::string(address->buffer());
  } else if (const auto* ready = std::get_if<desktop::ServerReady>(&server)) {
    target = std::string(ready->local_url.buffer());
  }
  bool tabs = tab_views_wanted();
  create_window(label);
  // Without tab views the window's single view carries the window's own label, so one name finds
  // both.
  std::string view_label = tabs ? shell().tab_views.new_view_label(label) : label;
  WebKitWebView* web = create_view(label, view_label, target, tabs, std::move(pending_menu));
  if (web == nullptr) {
    print_line("could not open a page in the window: no such window");
    return;
  }
  if (tabs) shell().tab_views.add_first(label, view_label);
  if (const auto* failed = std::get_if<desktop::ServerFailed>(&server)) show_server_failure(web, failed->message);
  if (!app_behind()) gtk_window_present(shell().gtk_windows[label].gtk);
}

std::optional<std::string> current_window() {
  std::vector<std::string> existing;
  for (const auto& [label, window] : shell().gtk_windows) existing.push_back(label);
  // The table's order is the order of opening: window-2 before window-10.
  std::sort(existing.begin(), existing.end(), [](const std::string& a, const std::string& b) {
    // Plain text order would put window-10 first, since '1' sorts before '2'. Comparing lengths
    // first, 8 characters against 9, puts window-2 ahead.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return desktop::pick_current_window(shell().windows.focused_label(), existing);
}

void raise_app_window() {
  auto label = current_window();
  if (!label) {
    open_app_window(std::nullopt, std::nullopt);
    return;
  }
  // current_window picks from the labels in the table, so this lookup finds an entry and does not
  // create an empty one.
  GtkWindow* gtk = shell().gtk_windows[*label].gtk;
  gtk_window_deiconify(gtk);
  gtk_widget_show(GTK_WIDGET(gtk));
  if (!app_behind()) gtk_window_present(gtk);
}

// Runs on the main thread. The link state is stored before any view is touched, so a built-in page
// that finishes loading later already reads the new outcome.
void apply_server_status(const std::expected<desktop::ServerStatus, std::string>& outcome) {
  if (outcome) {
    shell().windows.set_ready(outcome->local_url, outcome->url);
  } else {
    shell().windows.set_failed(outcome.error());
  }
  bool first_start = desktop::claim_first_start(settings::known_home_folder());
  std::vector<std::string> labels;
  // The labels are copied and each view is looked up again, so the loop does not depend on the
  // table staying unchanged while pages are told or loaded.
  for (const View& view : shell().views) labels.push_back(view.label);
  for (const std::string& label : labels) {
    View* view = find_view(label);
    // Only views still on the built-in page are moved; one that already shows another address
    // keeps it.
    if (view == nullptr || !desktop::is_builtin_page(view_uri(view->web))) continue;
    if (!outcome) {
      show_server_failure(view->web, outcome.error());
      continue;
    }
    Url target = outcome->local_url;
    // Only one view gets the welcome page: with three windows waiting on a first start, the first
    // goes to /welcome and the other two to the server's address.
    if (first_start) {
      target = desktop::with_path(target, "/welcome");
      first_start = false;
    }
    webkit_web_view_load_uri(view->web, std::string(target.buffer()).c_str());
  }
}

void mark_server_starting() {
  shell().windows.set_starting();
  for (const View& view : shell().views) {
    if (desktop::is_builtin_page(view_uri(view.web))) evaluate(view.web, "window.zenipStarting && window.zenipStarting()");
  }
}

// Asking the server may take a while, so it happens off the main thread and the windows stay
// responsive. A missing key is only printed; the windows still follow the status.
void spawn_server_thread() {
  std::thread([] {
    auto outcome = desktop::ask_server_status();
    if (!outcome) {
      print_line(outcome.error());
    } else if (auto key = desktop::fetch_app_key(); !key) {
      // The first key a server hands out makes it require the key from then on.
      print_line("the server's key: " + key.error());
    }
    // Posted after the key was asked for, so that step is over before any waiting window goes to
    // the server's address.
    post_to_main([outcome] { apply_server_status(outcome); });
  }).detach();
}

}  // namespace zenip::app_shell
