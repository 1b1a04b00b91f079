// The native menu: one menu bar per window (GTK 3 has no app-wide bar without a
// session manager's help), the same items everywhere. The app's own items hand their
// id to the page the human looks at (`window.zenipMenu`), or act in the app: new
// windows, reload, closing, the tour, the settings and update checks.
#include "desktop/address.hpp"
#include "shell.hpp"

namespace zenip::app_shell {
namespace {

// Builds each window's menu bar from one static table and turns a chosen item into an action.
// build_app_menu stores the item's id on its widget, and activated reads it back, sending editing
// commands straight to WebKit and other ids to handle_menu_event. The target page or window is
// looked up at that moment from the current or focused window, not from the bar that was used.
// Actions then either run a script in the page, load a server address, or call GTK and the shell
// directly.
struct Item {
  const char* label;
  const char* id;         // the app's own id, or an editing command for WebKit
  const char* accel;      // GTK accelerator text, or nullptr
  bool editing = false;   // runs a WebKit editing command in the page instead
};

struct Submenu {
  const char* title;
  std::vector<Item> items;  // a null label is a separator
};

const std::vector<Submenu>& menu_table() {
  // Each id must match a branch of handle_menu_event, except in editing rows, where it is the
  // WebKit command itself. An id without a branch makes an item that does nothing.
  static const std::vector<Submenu> table = {
      {"zenip",
       {{"About zenip", "about", nullptr},
        {"Check for Updates…", "updates", nullptr},
        {nullptr, nullptr, nullptr},
        {"Settings…", "settings", "<Primary>comma"},
        {nullptr, nullptr, nullptr},
        {"Quit zenip", "quit", "<Primary>q"}}},
      {"File",
       {{"New Conversation", "new-conversation", "<Primary>n"},
        {"New Window", "new-window", "<Primary><Shift>n"},
        {"Open Folder…", "open-folder", "<Primary>o"},
        {nullptr, nullptr, nullptr},
        {"Search…", "find", "<Primary>k"},
        {nullptr, nullptr, nullptr},
        {"Close Tab", "close", "<Primary>w"},
        {"Close Window", "close-window", "<Primary><Shift>w"}}},
      {"Edit",
       {{"Undo", WEBKIT_EDITING_COMMAND_UNDO, "<Primary>z", true},
        {"Redo", WEBKIT_EDITING_COMMAND_REDO, "<Primary><Shift>z", true},
        {nullptr, nullptr, nullptr},
        {"Cut", WEBKIT_EDITING_COMMAND_CUT, "<Primary>x", true},
        {"Copy", WEBKIT_EDITING_COMMAND_COPY, "<Primary>c", true},
        {"Paste", WEBKIT_EDITING_COMMAND_PASTE, "<Primary>v", true},
        {"Select All", WEBKIT_EDITING_COMMAND_SELECT_ALL, "<Primary>a", true}}},
      {"View", {{"Reload", "reload", "<Primary>r"}, {nullptr, nullptr, nullptr}, {"Toggle Full Screen", "full-screen", "F11"}}},
      {"Window",
       {{"Minimize", "minimize", nullptr},
        {nullptr, nullptr, nullptr},
        {"Show Next Tab", "next-tab", "<Control>Tab"},
        {"Show Previous Tab", "previous-tab", "<Control><Shift>Tab"}}},
      {"Help", {{"Take the Tour", "tour", nullptr}}},
  };
  return table;
}

// Empty when none of the app's windows is active. The closing actions rely on this, so that they
// close nothing unless one of these windows has the focus.
std::optional<std::string> focused_window() {
  for (const auto& [label, window] : shell().gtk_windows) {
    if (gtk_window_is_active(window.gtk)) return label;
  }
  return std::nullopt;
}

// The page menu actions go to: the current window's front tab view, else its first view.
View* menu_target_page() {
  auto window = current_window();
  if (!window) return nullptr;
  // If the front label no longer has a view, the result is null; the search below is only for
  // windows without a front view.
  if (auto front = front_view(*window)) return find_view(*front);
  for (View& view : shell().views) {
    // Points into the shell().views vector, so it is good only until a view is added or removed.
    // Callers use it at once and do not keep it.
    if (view.window == *window) return &view;
  }
  return nullptr;
}

void present(const View& view) {
  auto found = shell().gtk_windows.find(view.window);
  if (found != shell().gtk_windows.end()) gtk_window_present(found->second.gtk);
}

// Opens a path of the server in the target page, or in a new window if there is no page. Does
// nothing until the server's address is known.
void show_server_path(const char* path) {
  auto server = shell().windows.known_server_url();
  if (!server) return;
  Url target = desktop::with_path(*server, path);
  View* page = menu_target_page();
  if (page == nullptr) return open_app_window(target, std::nullopt);
  auto current = desktop::parse_absolute(view_uri(page->web));
  // A page already on the server is asked to show the settings itself, which spares a full load;
  // if it has no zenipMenu it navigates by the relative path, which works because the origin is
  // the same. Other pages, and the tour, load the whole address.
  if (std::string_view(path) == "/settings" && current && desktop::same_origin(*current, target)) {
    evaluate(page->web, R"(window.zenipMenu ? window.zenipMenu("settings") : location.assign("/settings"))");
  } else {
    webkit_web_view_load_uri(page->web, std::string(target.buffer()).c_str());
  }
  present(*page);
}

// Lets a server page decide what closing means and closes the window itself in all other cases.
void close_tab() {
  auto label = focused_window();
  if (!label) return;
  GtkWindow* gtk = shell().gtk_windows[*label].gtk;
  View* target = nullptr;
  if (auto front = front_view(*label)) target = find_view(*front);
  // Views are in order of creation, so without a front view this takes the window's oldest one.
  for (View& view : shell().views) {
    if (target == nullptr && view.window == *label) target = &view;
  }
  auto server = shell().windows.known_server_url();
  auto shown = target ? desktop::parse_absolute(view_uri(target->web)) : std::unexpected(std::string());
  // The update window, a page outside the server's origin and an address that does not parse all
  // skip the script, so closing does not depend on a page that may not answer it.
  if (target && shown && *label != desktop::update_window_label && server && desktop::same_origin(*shown, *server)) {
    // If zenipMenu returns true, the page has dealt with it and the script stops there. If it
    // returns anything else or does not exist, the comparison is false and close_window is
    // invoked, which comes back through the command bridge to gtk_window_close.
    evaluate(target->web, R"(window.zenipMenu?.("close-tab") === true || window.zenipApp?.invoke("close_window"))");
    return;
  }
  gtk_window_close(gtk);
}

void run_editing(const char* command) {
  if (View* page = menu_target_page()) webkit_web_view_execute_editing_command(page->web, command);
}

void activated(GtkMenuItem* item, gpointer) {
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "zenip-id"));
  if (g_object_get_data(G_OBJECT(item), "zenip-editing") != nullptr) return run_editing(id);
  handle_menu_event(id);
}

}  // namespace

// Gives each window its own bar and accelerator group. The bar is returned with a floating
// reference, which the container it is added to takes over.
GtkWidget* build_app_menu(GtkWindow* window) {
  GtkWidget* bar = gtk_menu_bar_new();
  GtkAccelGroup* accels = gtk_accel_group_new();
  gtk_window_add_accel_group(window, accels);
  for (const Submenu& submenu : menu_table()) {
    GtkWidget* top = gtk_menu_item_new_with_label(submenu.title);
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), accels);
    for (const Item& item : submenu.items) {
      if (item.label == nullptr) {
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
        continue;
      }
      GtkWidget* entry = gtk_menu_item_new_with_label(item.label);
      // Only the pointer is stored, with nothing to free it; the ids are string constants, so it
      // stays valid for the widget's whole life.
      g_object_set_data(G_OBJECT(entry), "zenip-id", const_cast<char*>(item.id));
      if (item.editing) g_object_set_data(G_OBJECT(entry), "zenip-editing", GINT_TO_POINTER(1));
      if (item.accel != nullptr) {
        guint key = 0;
        GdkModifierType modifiers{};
        gtk_accelerator_parse(item.accel, &key, &modifiers);
        // The key is 0 when the accelerator text cannot be parsed; the item then works without a
        // shortcut.
        if (key != 0) gtk_widget_add_accelerator(entry, "activate", accels, key, modifiers, GTK_ACCEL_VISIBLE);
      }
      g_signal_connect(entry, "activate", G_CALLBACK(activated), nullptr);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  }
  // The window and the menus hold their own references by now.
  g_object_unref(accels);
  return bar;
}

void handle_menu_event(const std::string& id) {
  if (id == "find" || id == "next-tab" || id == "previous-tab") {
    // These only make sense inside a page, so without one they are dropped.
    if (View* page = menu_target_page()) evaluate(page->web, menu_script(id));
  } else if (id == "new-conversation" || id == "open-folder") {
    if (View* page = menu_target_page()) return evaluate(page->web, menu_script(id));
    // With no page to receive the id, it goes along as the new window's pending menu action, so
    // the choice is not lost.
    open_app_window(shell().windows.closed_document(), id);
  } else if (id == "new-window") {
    open_app_window(std::nullopt, std::nullopt);
  } else if (id == "tour") {
    show_server_path("/welcome");
  } else if (id == "settings") {
    show_server_path("/settings");
  } else if (id == "reload") {
    auto window = current_window();
    if (!window) return;
    // Reloads all views of the window, including tab views that are not in front.
    for (const View& view : shell().views) {
      if (view.window == *window) webkit_web_view_reload(view.web);
    }
  } else if (id == "close") {
    close_tab();
  } else if (id == "close-window") {
    if (auto label = focused_window()) gtk_window_close(shell().gtk_windows[*label].gtk);
  } else if (id == "updates") {
    start_update_check(true);
  } else if (id == "about") {
    GtkWidget* about = gtk_about_dialog_new();
    gtk_about_dialog_set_program_name(GTK_ABOUT_DIALOG(about), "zenip");
    gtk_about_dialog_set_version(GTK_ABOUT_DIALOG(about), app_version);
    // The dialog is shown without blocking, so its response signal has to destroy it.
    g_signal_connect(about, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(about);
  } else if (id == "quit") {
    // Ends gtk_main, after which main clears loop_running and removes the channel's socket file.
    gtk_main_quit();
  } else if (id == "minimize") {
    if (auto label = current_window()) gtk_window_iconify(shell().gtk_windows[*label].gtk);
  } else if (id == "full-screen") {
    auto label = current_window();
    if (!label) return;
    Window& window = shell().gtk_windows[*label];
    // Chooses by the stored flag, the same one window_full_screen answers with, and does not
    // change it here.
    if (window.full_screen) {
      gtk_window_unfullscreen(window.gtk);
    } else {
      gtk_window_fullscreen(window.gtk);
    }
  }
}

}  // namespace zenip::app_shell
