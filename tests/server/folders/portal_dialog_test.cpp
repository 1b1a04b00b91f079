// "Open folder…" on Linux through the XDG desktop portal: a real dbus-daemon and a
// stand-in portal on it, which notes how it was asked and answers as a desktop would,
// but only to a caller still on the bus (a real portal closes the requests of a caller
// that leaves). Without a portal on the bus the chooser falls back to zenity.
#include <gtest/gtest.h>

#if defined(ZENIP_HAVE_GIO)
#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>

#include <mutex>
#include <string>
#include <thread>

#include "core/error.hpp"
#include "server/folders/portal_dialog.hpp"
#include "server/folders/start_folders.hpp"
#include "support/eventually.hpp"
#include "support/scoped.hpp"
#include "support/tied_spawn.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// GDBus checks incoming calls against this description: two strings and an options dictionary in,
// the path of a request object out. The answer itself comes later, as a signal on that path.
constexpr const char* chooser_xml =
    "<node><interface name='org.freedesktop.portal.FileChooser'>"
    "<method name='OpenFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "</interface></node>";

// A session bus of the test's own.
class SessionBus {
 public:
  // The daemon starts on its own, so the constructor waits for its socket file to appear. A caller
  // has to check `up()` before using the address.
  SessionBus(const stdfs::path& program, const stdfs::path& folder) : socket_(folder / "bus") {
    process::Command daemon;
    daemon.argv = {program.string(), "--session", "--nofork", "--address=unix:path=" + socket_.string()};
    pid_ = spawn_tied(daemon);
    up_ = eventually([&] { return stdfs::exists(socket_); });
  }
  ~SessionBus() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  bool up() const { return up_; }
  std::string address() const { return "unix:path=" + socket_.string(); }

 private:
  stdfs::path socket_;
  int pid_ = 0;
  bool up_ = false;
};

// The portal's FileChooser, answering every OpenFile with `code` and `uri`.
class StandInPortal {
 public:
  // What the last OpenFile call looked like, and whether its sender was still on the bus
  // afterwards.
  struct Asked {
    std::string title;
    bool directory = false;
    bool caller_waited = false;
  };

  StandInPortal(const std::string& address, guint32 code, std::string uri) : code_(code), uri_(std::move(uri)) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    std::mutex ready;
    ready.lock();
    thread_ = std::thread([this, address, &ready] {
      // GDBus delivers method calls to the context that is the thread's default when the object is
      // registered. Pushing it first makes `called` run on this thread's loop.
      g_main_context_push_thread_default(context_);
      bus_ = g_dbus_connection_new_for_address_sync(
          address.c_str(),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, nullptr);
      if (bus_ != nullptr) {
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(chooser_xml, nullptr);
        static const GDBusInterfaceVTable vtable = {&StandInPortal::called, nullptr, nullptr, {}};
        // The object is registered before the name is requested, so a caller that finds the
        // portal's name on the bus also finds its FileChooser.
        g_dbus_connection_register_object(bus_, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable, this, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        GVariant* owned = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                      "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u),
                                                      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (owned != nullptr) g_variant_unref(owned);
      }
      ready.unlock();
      g_main_loop_run(loop_);
      if (bus_ != nullptr) g_object_unref(bus_);
      g_main_context_pop_thread_default(context_);
    });
    ready.lock();
    ready.unlock();
  }
  ~StandInPortal() {
    // The quit runs as a callback on the loop's own context. Called directly before
    // `g_main_loop_run` had begun, it would have no effect, and the join below would wait for
    // good.
    g_main_context_invoke(context_, [](gpointer loop) -> gboolean {
      g_main_loop_quit(static_cast<GMainLoop*>(loop));
      return G_SOURCE_REMOVE;
    }, loop_);
    // The thread uses the loop and the context up to its last line, so both are released after the
    // join.
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }
  StandInPortal(const StandInPortal&) = delete;
  StandInPortal& operator=(const StandInPortal&) = delete;

  // Hands out a copy under the lock, because `called` writes the record on the loop's thread.
  Asked asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  // Plays one request through: return the request's path, ask the bus whether the sender is still
  // there, note the call, then send the Response signal.
  static void called(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                     GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<StandInPortal*>(data);
    const gchar* parent = nullptr;
    const gchar* title = nullptr;
    GVariant* options = nullptr;
    // `&s` borrows the strings from `parameters`, so they are not freed; `@a{sv}` gives a
    // reference of its own, which is released below.
    g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
    gboolean directory = FALSE;
    const gchar* token = "t";
    g_variant_lookup(options, "directory", "b", &directory);
    g_variant_lookup(options, "handle_token", "&s", &token);
    // A request path is built from the sender's unique name without its colon and with dots turned
    // to underscores, then the token: `:1.5` with token `t` ends in `/request/1_5/t`. The caller
    // can work it out beforehand and listen there.
    std::string name(sender + 1);
    for (char& c : name) c = c == '.' ? '_' : c;
    const std::string path = std::string("/org/freedesktop/portal/desktop/request/") + name + "/" + token;
    // `token` may point into the options, so they are released after the path is built.
    g_variant_unref(options);
    // The path goes back at once, without waiting for the choice, as the answer travels by signal.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
    // The human takes a while: by then a caller that made the call and left is gone.
    GVariant* still = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", sender), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    // If the question to the bus fails, the caller counts as gone.
    gboolean waited = FALSE;
    if (still != nullptr) {
      g_variant_get(still, "(b)", &waited);
      g_variant_unref(still);
    }
    {
      // Noted before the signal goes out, so a test that has its answer reads a complete record.
      std::lock_guard lock(self->mutex_);
      self->asked_ = {title, directory == TRUE, waited == TRUE};
    }
    if (waited != TRUE) return;
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    // Without a uri the dictionary stays empty, as for a request that was closed.
    if (!self->uri_.empty()) {
      const gchar* uris[] = {self->uri_.c_str(), nullptr};
      g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, 1));
    }
    // Addressed to the sender alone. Building the tuple uses up `results`, which needs no clearing
    // afterwards.
    g_dbus_connection_emit_signal(bus, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(ua{sv})", self->code_, &results), nullptr);
  }

  guint32 code_;
  std::string uri_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  // Set, used and released on the loop's thread.
  GDBusConnection* bus_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  Asked asked_;
};

// Folds the three results, a path, nothing chosen and an error, into one string, so a table of
// cases can compare them.
std::string choice_or_error() {
  try {
    auto choice = server::api::choose_start_folder();
    return choice ? *choice : "(cancelled)";
  } catch (const Error& error) {
    return "error: " + error.message();
  }
}

// `dir` comes first because the variables below are built from it; it is also destroyed last,
// after they are put back. With PATH narrowed to `bin`, a zenity installed on the machine is not
// found.
struct Desktop {
  TempDir dir;
  ScopedEnv home{"ZENIP_HOME", (dir / "home").string()};
  ScopedEnv no_fixed{"ZENIP_CHOOSE_FOLDER", nullptr};
  ScopedEnv desktop{"ZENIP_NO_DESKTOP", nullptr};
  ScopedEnv path{"PATH", (dir / "bin").string()};
  ScopedEnv runtime{"XDG_RUNTIME_DIR", nullptr};
};

TEST(PortalFolderDialog, ThePortalsAnswersWhileTheCallerWaits) {
  // Looked up before `Desktop` narrows PATH, after which the daemon could not be found.
  auto daemon = process::find_program("dbus-daemon");
  if (!daemon) GTEST_SKIP() << "dbus-daemon is absent";
  Desktop desktop;
  SessionBus bus(*daemon, desktop.dir.path());
  ASSERT_TRUE(bus.up());
  ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address());
  struct Case {
    guint32 code;
    std::string uri;
    std::string outcome;
  };
  // The uri loses its scheme, its `%20` becomes a blank and the closing slash goes. Codes 1 and 2
  // both count as cancelled, not as an error.
  const std::vector<Case> cases = {
      {0, "file:///home/me/My%20Notes/", "/home/me/My Notes"},
      {1, "", "(cancelled)"},
      {2, "", "(cancelled)"},
  };
  for (const auto& c : cases) {
    // A new portal for each case; it gives up the bus at the end of the round, before the next one
    // asks for the name.
    StandInPortal portal(bus.address(), c.code, c.uri);
    EXPECT_EQ(choice_or_error(), c.outcome) << c.code;
    auto asked = portal.asked();
    EXPECT_EQ(asked.title, "Open a folder of markdown pages in zenip");
    EXPECT_TRUE(asked.directory);
    // Fails if the chooser made its call and left the bus before the answer came.
    EXPECT_TRUE(asked.caller_waited);
  }
}

TEST(PortalFolderDialog, WithoutAPortalZenityChooses) {
  auto daemon = process::find_program("dbus-daemon");
  if (!daemon) GTEST_SKIP() << "dbus-daemon is absent";
  Desktop desktop;
  SessionBus bus(*daemon, desktop.dir.path());
  ASSERT_TRUE(bus.up());
  ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address());
  // The bus is up but nobody owns the portal's name. That is reported as absent, apart from a
  // cancelled dialog, and lets the chooser go on to zenity.
  EXPECT_EQ(server::api::choose_folder_with_portal("a folder").outcome, server::api::PortalChoice::Outcome::absent);
  write_program(desktop.dir / "bin" / "zenity", "#!/bin/sh\nprintf '/home/me/notes\\n'\n");
  EXPECT_EQ(choice_or_error(), "/home/me/notes");
}

}  // namespace
}  // namespace zenip::testing
#endif
