#include "client/background.hpp"

#include <cstdlib>
#include <system_error>

#include "client/absolute.hpp"
#include "client/socket_path.hpp"
#include "core/error.hpp"

namespace zenip::client {
namespace {

std::filesystem::path own_executable() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw Error("locating the zenip binary", Error::from_errno(error.value()));
  return self;
}

}  // namespace

process::Command background_server_command(const std::filesystem::path& executable,
                                           const std::filesystem::path& home) {
  process::Command command;
  command.argv = {executable.string(), "server", "run"};
  command.cwd = home;
  command.env["PWD"] = home.string();
  if (std::getenv("ZENIP_HOME") != nullptr) command.env["ZENIP_HOME"] = home.string();
  return command;
}

void start_background_server() {
  std::filesystem::path executable = own_executable();
  std::filesystem::path home = absolute_path(ensure_home_dir());
  std::filesystem::path log = home / server_log_path().filename();
  process::Command command = background_server_command(executable, home);
  with_context("starting the zenip server", [&] { process::spawn_detached(command, log); });
}

}  // namespace zenip::client
