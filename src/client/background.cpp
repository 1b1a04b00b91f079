/*
 * Starts this same program again as a detached server. The home folder is created and made
 * absolute first, because the log path, the working folder and the environment of the new process
 * are all built from it.
 */
#include "client/background.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "client/absolute.hpp"
#include "client/socket_path.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "settings/home.hpp"

namespace zenip::client {
namespace {

std::filesystem::path own_executable() {
  std::error_code error;
  std::filesystem::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) throw Error("locating the zenip binary", Error::from_errno(error.value()));
  return self;
}

}  // namespace

process::Command background_server_command(const std::filesystem::path& executable,
                                           const std::filesystem::path& home) {
  process::Command command;
  command.argv = {executable.string(), "server", "run"};
  command.cwd = home;
  // Changing the working folder does not change `PWD`, which would go on naming the caller's
  // folder.
  command.env["PWD"] = home.string();
  // Set only when the caller named a home folder. A relative name would point elsewhere once the
  // server runs from `home`.
  if (settings::named_home_folder()) command.env["ZENIP_HOME"] = home.string();
  return command;
}

void start_background_server() {
  std::filesystem::path executable = own_executable();
  std::filesystem::path home = absolute_path(ensure_home_dir());
  // Only the file name is taken, so the log path is absolute like `home`.
  std::filesystem::path log = home / server_log_path().filename();
  // Opened here first so that a log that cannot be written fails with its own error.
  const fs::OwnedFd opened = fs::open_file(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (!opened) throw Error("writing " + log.string(), Error::from_errno(errno));
  process::Command command = background_server_command(executable, home);
  with_context("starting the zenip server", [&] { process::spawn_detached(command, log); });
}

}  // namespace zenip::client
