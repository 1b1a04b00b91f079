// `server`: run the server in the foreground, stop it, or ask about it.
#include <cstdlib>

#include "cli/families.hpp"
#include "client/absolute.hpp"
#include "client/socket_path.hpp"
#include "core/fs.hpp"
#include "core/log.hpp"
#include "server/http/http_server.hpp"
#include "server/life/server.hpp"
#include "settings/home.hpp"
#include "settings/settings.hpp"

namespace zenip::cli {

CommandDef build_server() {
  return family("server", "Run or stop the background server",
                {
                    command("run", "Run the server in the foreground",
                            {Arg::option("port").kind(ValueKind::U16).env("ZENIP_PORT")}),
                    command("stop", "Stop the running server"),
                    command("status", "Server status without starting one"),
                });
}

ServerCommand parse_server_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "run") {
    server::Run run;
    if (auto port = take_optional(m, "port")) {
      auto value = parse_u16(*port);
      if (!value) mismatched_definition("port");
      run.port = *value;
    }
    return run;
  }
  if (m.name == "stop") return server::Stop{};
  if (m.name == "status") return server::Status{};
  unknown_subcommand(m.name);
}

namespace {

// The server works in its home folder however it was started, so that a relative path
// it is handed names the same file from a terminal as from the background start. A
// home named by ZENIP_HOME is kept absolute, as it would otherwise move with the folder.
void enter_home_folder() {
  const std::filesystem::path home = client::absolute_path(client::ensure_home_dir());
  fs::change_dir(home);
  ::setenv("PWD", home.c_str(), 1);
  if (settings::named_home_folder()) ::setenv("ZENIP_HOME", home.c_str(), 1);
}

}  // namespace

void run_server_in_foreground(const server::Run& run) {
  log::init_logging(settings::configured_log_filter());
  enter_home_folder();
  ::zenip::server::life::run_server({.port = run.port, .serve_http = ::zenip::server::http::front_door_server()});
}

}  // namespace zenip::cli
