#pragma once
// zenip_app's shell on GTK 3 and WebKitGTK 4.1: the one place that knows windows and
// web views. The decisions (which page may call what, where a navigation goes, which
// tab view is in front, what the update state says) are src/desktop/'s; the shell
// holds the GTK objects, asks those, and acts.
//
// Threads: GTK and every window, view and script run on the main thread. Other threads
// (the server search, the key fetch, the channel's connections, update tasks) hand
// their results over with `post_to_main`. The registered state objects of
// src/desktop/ carry their own locks.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/address.hpp"
#include "desktop/channel.hpp"
#include "desktop/server_search.hpp"
#include "desktop/tab_views.hpp"
#include "desktop/update_state.hpp"
#include "desktop/windows_state.hpp"

namespace zenip::app_shell {

using desktop::Url;

inline constexpr const char* user_agent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) zenip-app/0.7.1";
inline constexpr const char* app_version = "0.7.1";

struct View {
  std::string label;
  std::string window;
  WebKitWebView* web = nullptr;
  bool tab_view = false;
  std::optional<std::string> pending_menu;  // delivered once, on the first server page
};

struct Window {
  std::string label;
  GtkWindow* gtk = nullptr;
  GtkWidget* views = nullptr;  // the box the window's web views sit in
  bool full_screen = false;
};

// The app's state: the registered objects of src/desktop/ and, for the main thread
// only, the GTK objects by label.
struct Shell {
  desktop::Windows windows;
  desktop::Badge badge;
  desktop::TabViews tab_views;
  std::unique_ptr<desktop::Updates> updates;
  std::unique_ptr<desktop::AppChannel> channel;
  std::map<std::string, Window> gtk_windows;
  std::vector<View> views;  // in order of creation: the framework's table order
  std::atomic<bool> loop_running{false};
};

Shell& shell();

// Runs `work` on the main thread; the failure text when the event loop has ended.
std::optional<std::string> post_to_main(std::function<void()> work);

// The label a window's or view's signal carries as its data (a string the object owns).
inline std::string label_of(gpointer data) { return static_cast<const char*>(data); }

// ---- windows (windows.cpp)
void open_app_window(std::optional<Url> address, std::optional<std::string> pending_menu);
void raise_app_window();
std::optional<std::string> current_window();
void apply_server_status(const std::expected<desktop::ServerStatus, std::string>& outcome);
void mark_server_starting();
// Runs the start page's failure hook with the message.
void show_server_failure(WebKitWebView* web, const std::string& message);
void spawn_server_thread();
bool app_behind();

// ---- views (views.cpp)
// A web view with the app's user agent, bridge and handlers, added to its window.
WebKitWebView* create_view(const std::string& window, const std::string& label, const std::string& address,
                           bool tab_view, std::optional<std::string> pending_menu);
View* find_view(const std::string& label);
View* find_view(WebKitWebView* web);
std::string view_uri(WebKitWebView* web);
void evaluate(WebKitWebView* web, const std::string& script);
void close_view(const std::string& label);
// Shows the view, hides the window's others, focuses it and shows its title.
void bring_to_front(const std::string& window, const std::string& view);
std::optional<std::string> front_view(const std::string& window);
void register_builtin_scheme();
std::string menu_script(const std::string& id);

// ---- commands (commands.cpp)
void install_bridge(WebKitUserContentManager* content, const std::string& view_label);

// ---- drag regions (drag.cpp)
void install_drag_regions(WebKitUserContentManager* content, const std::string& view_label);

// ---- menu (menu.cpp)
GtkWidget* build_app_menu(GtkWindow* window);
void handle_menu_event(const std::string& id);

// ---- the icon of windows that set none (icon.cpp)
void set_default_window_icon();

// ---- attention and updates (updates.cpp)
void show_attention_total(std::int64_t total);
void push_update_state(const desktop::UpdateState& state);
void start_update_check(bool open_window);
void start_update_install();
void open_update_window(bool whats_new);
bool close_update_window();

}  // namespace zenip::app_shell
