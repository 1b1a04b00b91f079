#include "server/folders/portal_dialog.hpp"

#if defined(ZENIP_HAVE_GIO)
#include <gio/gio.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "core/env.hpp"
#endif

namespace zenip::server::api {

#if !defined(ZENIP_HAVE_GIO)

PortalChoice choose_folder_with_portal(std::string_view) { return {}; }

#else

namespace {

constexpr const char* portal_name = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";

// The calls below run on a context of their own, pushed for this thread only: the
// blocking pool's thread waits in it for the dialog's answer.
class OwnContext {
 public:
  OwnContext() : context_(g_main_context_new()) { g_main_context_push_thread_default(context_); }
  ~OwnContext() {
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }
  OwnContext(const OwnContext&) = delete;
  OwnContext& operator=(const OwnContext&) = delete;
  GMainContext* get() const { return context_; }

 private:
  GMainContext* context_;
};

bool bus_says_true(GDBusConnection* bus, const char* method) {
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                                                g_variant_new("(s)", portal_name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000,
                                                nullptr, nullptr);
  if (reply == nullptr) return false;
  gboolean yes = FALSE;
  g_variant_get(reply, "(b)", &yes);
  g_variant_unref(reply);
  return yes == TRUE;
}

// The portal runs, or the bus starts it when asked.
bool portal_offered(GDBusConnection* bus) {
  if (bus_says_true(bus, "NameHasOwner")) return true;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 5000,
                                                nullptr, nullptr);
  if (reply == nullptr) return false;
  const gchar** names = nullptr;
  g_variant_get(reply, "(^a&s)", &names);
  bool found = false;
  for (const gchar** name = names; name != nullptr && *name != nullptr; ++name) found = found || g_strcmp0(*name, portal_name) == 0;
  g_free(static_cast<gpointer>(names));
  g_variant_unref(reply);
  return found;
}

// Where the portal puts the request of this caller with this token.
std::string request_path(GDBusConnection* bus, const std::string& token) {
  std::string sender = g_dbus_connection_get_unique_name(bus);
  if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
  std::replace(sender.begin(), sender.end(), '.', '_');
  std::string path(portal_path);
  path.append("/request/").append(sender).append("/").append(token);
  return path;
}

struct Answer {
  bool arrived = false;
  guint32 code = 2;
  std::string uri;
};

void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters, gpointer data) {
  auto* answer = static_cast<Answer*>(data);
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &answer->code, &results);
  const gchar** uris = nullptr;
  if (results != nullptr && g_variant_lookup(results, "uris", "^a&s", &uris) && uris != nullptr && uris[0] != nullptr) answer->uri = uris[0];
  g_free(static_cast<gpointer>(uris));
  if (results != nullptr) g_variant_unref(results);
  answer->arrived = true;
}

// A connection that closes while the dialog is open ends the wait: no answer comes.
void on_closed(GDBusConnection*, gboolean, GError*, gpointer data) { static_cast<Answer*>(data)->arrived = true; }

GVariant* open_file_parameters(std::string_view prompt, const std::string& token) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(TRUE));
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  const std::string title(prompt);
  return g_variant_new("(ssa{sv})", "", title.c_str(), &options);
}

PortalChoice answered(const Answer& answer) {
  PortalChoice choice;
  choice.outcome = PortalChoice::Outcome::cancelled;
  if (answer.code != 0 || answer.uri.empty()) return choice;
  gchar* path = g_filename_from_uri(answer.uri.c_str(), nullptr, nullptr);
  if (path == nullptr) return choice;
  choice.outcome = PortalChoice::Outcome::chosen;
  choice.folder = path;
  g_free(path);
  return choice;
}

// The session bus's address: the one the session names, else the usual socket of the
// user's runtime folder. Never starts a bus (GLib's own look-up may run dbus-launch).
std::optional<std::string> session_bus_address() {
  if (const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS"); named != nullptr && *named != '\0') return named;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return std::nullopt;
  const std::string socket = std::string(runtime) + "/bus";
  struct stat info {};
  if (os::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return std::nullopt;
  return "unix:path=" + socket;
}

}  // namespace

PortalChoice choose_folder_with_portal(std::string_view prompt) {
  OwnContext context;
  const auto address = session_bus_address();
  if (!address) return {};
  // A connection of our own: closing it takes nobody else's requests with it.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address->c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (bus == nullptr) return {};
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  PortalChoice choice;
  if (portal_offered(bus)) {
    // The request's path holds the name of this connection, which is new for every
    // dialog: one token serves them all.
    const std::string token = "zenip1";
    std::string path = request_path(bus, token);
    Answer answer;
    // Listening before asking: the answer may come before the call's reply.
    guint listening = g_dbus_connection_signal_subscribe(bus, portal_name, "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr,
                                                         G_DBUS_SIGNAL_FLAGS_NONE, on_response, &answer, nullptr);
    gulong closing = g_signal_connect(bus, "closed", G_CALLBACK(on_closed), &answer);
    GVariant* reply = g_dbus_connection_call_sync(bus, portal_name, portal_path, "org.freedesktop.portal.FileChooser", "OpenFile",
                                                  open_file_parameters(prompt, token), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1,
                                                  nullptr, nullptr);
    if (reply != nullptr) {
      const gchar* handle = nullptr;
      g_variant_get(reply, "(&o)", &handle);
      // A portal older than "handle_token" names its own path.
      if (path != handle) {
        g_dbus_connection_signal_unsubscribe(bus, listening);
        path = handle;
        listening = g_dbus_connection_signal_subscribe(bus, portal_name, "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr,
                                                       G_DBUS_SIGNAL_FLAGS_NONE, on_response, &answer, nullptr);
      }
      g_variant_unref(reply);
      while (!answer.arrived) g_main_context_iteration(context.get(), TRUE);
      choice = answered(answer);
    }
    g_signal_handler_disconnect(bus, closing);
    g_dbus_connection_signal_unsubscribe(bus, listening);
  }
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return choice;
}

#endif

}  // namespace zenip::server::api
