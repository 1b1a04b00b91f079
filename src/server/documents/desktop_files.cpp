#include "server/documents/desktop_files.hpp"

#include <sys/wait.h>

#include <thread>

#include "app_client/client.hpp"
#include "core/error.hpp"
#include "core/process.hpp"

namespace zenip::server {
namespace {

// Starts `xdg-open target` and leaves a thread to reap it.
void start_xdg_open(const std::filesystem::path& target) {
  process::Command command;
  command.argv = {"xdg-open", target.string()};
  const int pid = process::spawn_detached(command);
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
}

}  // namespace

void open_on_desktop(const std::filesystem::path& file) {
  if (app_client::desktop_disabled()) {
    app_client::open_desktop_log("open " + file.string());
    return;
  }
  with_context("cannot open " + file.string(), [&] { start_xdg_open(file); });
}

void reveal_on_desktop(const std::filesystem::path& file) {
  if (app_client::desktop_disabled()) {
    app_client::open_desktop_log("reveal " + file.string());
    return;
  }
  // The file manager has no "select this file" through xdg-open: its folder is shown.
  const auto folder = file.has_parent_path() ? file.parent_path() : file;
  with_context("cannot show " + file.string() + " in the Finder", [&] { start_xdg_open(folder); });
}

}  // namespace zenip::server
