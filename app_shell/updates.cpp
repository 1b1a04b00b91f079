// The attention badge on the desktop's launcher, and the app's updates: the state
// pushed into every page as the `zenip-update` event, checks and installations on
// threads of their own, and the update window.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "desktop/desktop_entry.hpp"
#include "desktop/navigation.hpp"
#include "desktop/update_tasks.hpp"
#include "shell.hpp"
#include "update_config.hpp"

namespace zenip::app_shell {
namespace {

// The launcher's count through the Unity LauncherEntry signal; without a session bus
// there is nobody to tell.
void send_launcher_count(std::int64_t total) {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return;
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  // A total of 3 is sent as count 3 and visible; 0 or a negative total is sent as count 0 and
  // hidden, which takes the badge away.
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(total > 0 ? total : 0));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(total > 0));
  // The new variant uses up the builder and the emit call takes over the floating variant, so only
  // the connection reference is left to release.
  g_dbus_connection_emit_signal(bus, nullptr, "/com/zenip/app", "com.canonical.Unity.LauncherEntry", "Update",
                                g_variant_new("(sa{sv})", std::string(desktop::launcher_app_uri).c_str(), &properties), nullptr);
  g_object_unref(bus);
}

// The progress callback handed to the worker threads. Views may be touched on the main thread
// only, so the state is copied into the closure and pushed from there. Once the event loop has
// ended, the push is dropped.
void push_from_any_thread(const desktop::UpdateState& state) {
  post_to_main([state] { push_update_state(state); });
}

}  // namespace

void show_attention_total(std::int64_t total) { send_launcher_count(total); }

void push_update_state(const desktop::UpdateState& state) {
  // The JSON stands in the script as an object literal, so a page's listener reads event.detail as
  // an object and has nothing to parse.
  std::string script = "window.dispatchEvent(new CustomEvent('zenip-update', { detail: " +
                       desktop::update_state_to_json(state) + " }))";
  for (const View& view : shell().views) evaluate(view.web, script);
}

void start_update_check(bool open_window) {
  // Pushed before the thread starts. The worker's own pushes wait in the main loop's queue, so
  // none of them can overtake this first state.
  push_update_state(desktop::begin_check(*shell().updates));
  if (open_window) open_update_window(false);
  std::thread([] { desktop::run_update_check(*shell().updates, updater_config(), push_from_any_thread); })
      .detach();
}

// Nothing pending turns the request into a check with the update window open; a started
// installation runs on its own thread; any other outcome leaves things as they are.
void start_update_install() {
  auto outcome = desktop::begin_install(*shell().updates);
  if (std::holds_alternative<desktop::NothingPending>(outcome)) return start_update_check(true);
  auto* started = std::get_if<desktop::InstallStarted>(&outcome);
  if (started == nullptr) return;  // one installation at a time
  push_update_state(started->state);
  // The update is copied into the closure because outcome ends with this function while the
  // detached thread still runs.
  std::thread([update = started->update] {
    desktop::run_update_install(*shell().updates, updater_config(), update, push_from_any_thread);
  }).detach();
}

void open_update_window(bool whats_new) {
  auto server = shell().windows.known_server_url();
  if (!server) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                               GTK_BUTTONS_OK, "Its server does not answer yet. Try again in a moment.");
    gtk_window_set_title(GTK_WINDOW(dialog), "zenip is starting");
    // The dialog is shown without a nested loop, so this function returns at once and the response
    // handler destroys the dialog later.
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
    return;
  }
  Url target = desktop::with_path(*server, "/update.html", whats_new ? std::optional<std::string_view>("view=whats-new")
                                                                     : std::nullopt);
  std::string address(target.buffer());
  std::string label(desktop::update_window_label);
  if (auto found = shell().gtk_windows.find(label); found != shell().gtk_windows.end()) {
    // Loads only when the address differs: asking again for the same page keeps what it shows,
    // while going from the update page to what's new loads the other address.
    if (View* view = find_view(label); view && view_uri(view->web) != address) {
      webkit_web_view_load_uri(view->web, address.c_str());
    }
    gtk_window_deiconify(found->second.gtk);
    gtk_window_present(found->second.gtk);
    return;
  }
  GtkWindow* gtk = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(gtk, whats_new ? "What's new in zenip" : "Update zenip");
  gtk_window_set_default_size(gtk, 560, 620);
  GdkGeometry minimum{};
  minimum.min_width = 440;
  minimum.min_height = 360;
  gtk_window_set_geometry_hints(gtk, nullptr, &minimum, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(gtk, GTK_WIN_POS_CENTER);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(gtk), box);
  // Dropping the entry is what makes the next open_update_window build a new window instead of
  // presenting a destroyed one.
  g_signal_connect(gtk, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) {
                     shell().gtk_windows.erase(std::string(desktop::update_window_label));
                   }),
                   nullptr);
  // The entry must exist before create_view, which looks the window up by label and returns null
  // without it. Window and view share one label here, and the view handlers recognise the update
  // window by it.
  shell().gtk_windows[label] = Window{label, gtk, box, false};
  create_view(label, label, address, false, std::nullopt);
  gtk_widget_show_all(GTK_WIDGET(gtk));
}

// True means that the window was asked to close. GTK delivers the close request later, and the
// destroy handler then removes the table entry.
bool close_update_window() {
  auto found = shell().gtk_windows.find(std::string(desktop::update_window_label));
  if (found == shell().gtk_windows.end()) return false;
  gtk_window_close(found->second.gtk);
  return true;
}

}  // namespace zenip::app_shell
