// zenip_app's entry: one instance per default home, the app's state, the first window
// on the built-in page, the search for the server, the app channel and the start-up
// update check; then the event loop until the last window closes.
#include <fcntl.h>
#include <glib-unix.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "app_client/client.hpp"
#include "client/socket_path.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "desktop/paths.hpp"
#include "settings/home.hpp"
#include "settings/home_files.hpp"
#include "shell.hpp"

namespace zenip::app_shell {

Shell& shell() {
  static Shell* state = new Shell();  // lives until the process ends; threads may still reach it
  return *state;
}

namespace {

class MainChannelActions : public desktop::ChannelActions {
 public:
  std::string cli_path() override { return desktop::default_cli_path().string(); }
  json::value update(std::string_view word) override {
    std::string action(word);
    if (action != "state") {
      // The update operations touch windows: they run on the main thread, and the
      // answer is the state right after they started.
      std::promise<void> done;
      auto started = done.get_future();
      auto failed = post_to_main([&] {
        if (action == "check") start_update_check(false);
        if (action == "install") start_update_install();
        done.set_value();
      });
      if (!failed) started.wait();
    }
    return desktop::update_state_to_value(shell().updates->read());
  }
  std::optional<Url> known_server_url() override { return shell().windows.known_server_url(); }
  std::optional<std::string> post_open(const Url& address) override {
    return post_to_main([address] { open_app_window(address, std::nullopt); });
  }
  std::optional<std::string> post_raise() override { return post_to_main([] { raise_app_window(); }); }
};

// Without ZENIP_HOME one app runs per user: a later start asks the running one to come
// to the front and ends. The claim is a lock on app.lock in the default home.
bool hand_over_to_running_app() {
  if (settings::named_home_folder()) return false;
  std::filesystem::path home;
  try {
    home = client::ensure_home_dir();  // the home folder zenip makes: mode 0700
  } catch (const Error&) {
    return false;
  }
  int fd = zenip::fs::open_file(home / zenip::settings::home_files::app_lock, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                                0600)
               .release();
  if (fd < 0) return false;
  // seam: lock: ours for the life of the process
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return false;
  zenip::os::close(fd);
  // The running app may still be starting its channel.
  for (int attempt = 0; attempt < 50; ++attempt) {
    try {
      app_client::app_request(json::object{{"raise", true}});
      return true;
    } catch (const Error&) {
      zenip::clock::sleep_for(std::chrono::milliseconds(100));
    }
  }
  return true;
}

void listen_app_channel(MainChannelActions& actions) {
  auto path = desktop::channel_socket_path();
  if (!path) return;
  try {
    shell().channel = std::make_unique<desktop::AppChannel>(*path, actions);
  } catch (const Error& error) {
    std::string line = "zenip: could not listen on " + path->string() + ": " + error.message() + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
}

void app_setup(MainChannelActions& actions) {
  auto home = settings::known_home_folder();
  shell().updates = std::make_unique<desktop::Updates>(
      home, desktop::load_updates(app_version, home, desktop::embedded_changelog()));
  // The search runs while the first window's engine starts: its answer waits for the
  // main loop anyway, and the window opens on the start page at once.
  spawn_server_thread();
  open_app_window(std::nullopt, std::nullopt);
  listen_app_channel(actions);
  if (!app_behind()) start_update_check(false);
}

}  // namespace
}  // namespace zenip::app_shell

int main(int argc, char** argv) {
  using namespace zenip::app_shell;
  if (hand_over_to_running_app()) return 0;
  gtk_init(&argc, &argv);
  set_default_window_icon();
  register_builtin_scheme();
  static MainChannelActions actions;
  // Ended by a signal, the app still leaves through its exit step (app.sock removed).
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(signal, [](gpointer) -> gboolean {
      gtk_main_quit();
      return G_SOURCE_REMOVE;
    }, nullptr);
  }
  shell().loop_running = true;
  app_setup(actions);
  gtk_main();
  shell().loop_running = false;
  if (shell().channel) shell().channel->remove_file();
  return 0;
}
