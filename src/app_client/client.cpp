/*
 * Talks to the running desktop app over a loopback connection, starts its program and finds the
 * console program inside its bundle. app_request carries the exchange: it connects through the
 * socket file, sends one JSON line, reads one line back and turns any answer without a true `ok`
 * into an Error. app_open, app_raise and app_cli_path are built on it. Only launch_app and
 * refuse_administrator_step look at the desktop switch themselves; a request goes out whatever the
 * switch says, so a caller that must respect it calls desktop_disabled first.
 */
#include "app_client/client.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "agent/sandbox_env.hpp"
#include "client/socket_file.hpp"
#include "client/socket_path.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fd_io.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/process.hpp"
#include "core/text.hpp"
#include "settings/home.hpp"
#include "settings/settings.hpp"
#include "settings/home_files.hpp"

namespace zenip::app_client {
namespace {

// Turns the error number that fs::send_all returns into an Error, which app_request catches and
// rewords.
void send_all(int fd, std::string_view bytes) {
  if (int error = fs::send_all(fd, bytes)) throw Error::from_errno(error);
}

// The socket file is no Unix socket: it holds a port and a token. The token goes out as the first
// line, ahead of the request, and the caller owns the returned descriptor.
int connect_socket_file(const std::filesystem::path& path) {
  auto [port, token] = client::read_socket_file(path);
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw Error::from_errno(errno);
  // Closes the descriptor when the connection or the token fails; release() at the end hands it
  // over still open.
  fs::OwnedFd guard(fd);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) throw Error::from_errno(errno);
  send_all(fd, token + "\n");
  return guard.release();
}

// The five seconds bound each single send or receive, not the whole exchange.
void set_timeouts(int fd) {
  timeval limit{5, 0};
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0 ||  // seam: timed wait: the network's limit
      ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) {  // seam: timed wait: the network's limit
    throw Error::from_errno(errno);
  }
}

// Reads up to the first newline and drops what came after it. When the peer closes without a
// newline, the text so far is the line, possibly an empty one.
std::string read_line(int fd) {
  std::string line;
  char buffer[8192];
  while (true) {
    ssize_t got = fs::read_some(fd, buffer, sizeof buffer);
    if (got < 0) throw Error::from_errno(errno);
    if (got == 0) break;
    line.append(buffer, static_cast<std::size_t>(got));
    if (line.find('\n') != std::string::npos) break;
  }
  line = line.substr(0, line.find('\n'));
  if (!text::is_valid_utf8(line)) throw Error("stream did not contain valid UTF-8");
  return line;
}

// "Zenip.app" passes; ".app" does not, since a leading dot starts a name and not an extension.
bool extension_is_app(const std::filesystem::path& folder) {
  std::string name = folder.filename().string();
  std::size_t dot = name.rfind('.');
  if (name == ".." || dot == std::string::npos || dot == 0) return false;
  return name.substr(dot + 1) == "app";
}

}  // namespace

// The stored setting is looked up only when the variable is unset or empty. A stored value that is
// not a boolean, such as the text "false", leaves desktop actions on.
bool desktop_disabled() {
  const char* variable = std::getenv("ZENIP_NO_DESKTOP");
  if (variable != nullptr && *variable != '\0') return true;
  const std::optional<json::value> stored = settings::setting_value("developer.desktop");
  return stored && stored->is_bool() && !stored->get_bool();
}

void open_desktop_log(std::string_view line) {
  try {
    std::filesystem::path home = settings::home_folder();
    std::error_code error;
    // The error is not looked at: without the folder the open below fails and the line is dropped.
    fs::create_directories(home, error);
    // One write of the whole line, so lines of two processes never interleave.
    fs::OwnedFd log =
        fs::open_file(home / settings::home_files::desktop_log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (log) (void)fs::write_all(log.get(), std::string(line) + '\n');
  } catch (...) {
  }
}

std::filesystem::path app_socket_path() { return client::app_socket_path(); }

json::object app_request(const json::object& message) {
  std::filesystem::path socket_path = app_socket_path();
  int fd = -1;
  try {
    fd = connect_socket_file(socket_path);
  } catch (const Error&) {
    // A missing socket file, a refused connection and a token that could not be sent all read the
    // same to the caller.
    throw Error("the zenip app does not run");
  }
  // From here on the connection is closed on every way out, including the throws below.
  fs::OwnedFd socket(fd);
  set_timeouts(fd);
  try {
    send_all(fd, json::to_compact(message) + "\n");
  } catch (const Error& error) {
    throw Error("writing to the app: " + error.message());
  }
  std::string line;
  try {
    line = read_line(fd);
  } catch (const Error& error) {
    throw Error("reading the app's answer: " + error.message());
  }
  json::value answer;
  try {
    answer = json::parse(line);
  } catch (const Error&) {
    // An app that closes the connection without writing ends here, because an empty line is not
    // JSON.
    throw Error("the app gave no answer");
  }
  const auto* object = answer.if_object();
  if (object != nullptr) {
    const auto* ok = object->if_contains("ok");
    // Only the boolean true counts as success. The object is copied out, since `answer` ends with
    // this call.
    if (ok != nullptr && ok->is_bool() && ok->get_bool()) return *object;
    const auto* error = object->if_contains("error");
    if (error != nullptr && error->is_string()) throw Error(std::string(error->get_string()));
  }
  throw Error("the app refused");
}

// The answer's content is dropped; returning without an exception is the success.
void app_open(std::string_view target) { app_request(json::object{{"open", target}}); }

void app_raise() { app_request(json::object{{"raise", true}}); }

LaunchOutcome launch_app() {
  if (desktop_disabled()) {
    open_desktop_log("launch app");
    return LaunchOutcome::off;
  }
  std::error_code error;
  // Resolves the link to the real program file, so zenip_app is looked for beside that file even
  // when zenip was started through a symlink elsewhere.
  std::filesystem::path self = fs::canonical("/proc/self/exe", error);
  if (error) return LaunchOutcome::failed;
  std::filesystem::path app = self.parent_path() / "zenip_app";
  if (os::access(app.c_str(), X_OK) != 0) return LaunchOutcome::failed;
  process::Command command;
  command.argv = {app.string()};
  // The app is a program of the human's session: its environment (the display) is
  // ours; a home other than the default one travels with it.
  for (auto& [name, value] : agent::sandbox_env()) command.env[name] = value;
  try {
    int pid = process::spawn_detached(command);
    // The child must be waited for or it stays a zombie after it exits. A detached thread does it,
    // so the launch returns at once.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  } catch (const Error&) {
    return LaunchOutcome::failed;
  }
  return LaunchOutcome::started;
}

// Compares names only and never looks at the disk. In /Applications/Zenip.app/Contents/MacOS/zenip
// the last four parts are checked and those before them are free.
bool app_binary_in_bundle(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> parts(path.begin(), path.end());
  if (parts.size() < 4) return false;
  std::size_t n = parts.size();
  return parts[n - 1] == "zenip" && parts[n - 2] == "MacOS" && parts[n - 3] == "Contents" &&
         extension_is_app(parts[n - 4]);
}

// Asks the app only when this program lies outside a bundle. An app that does not run or refuses
// gives nullopt, not an error.
std::optional<std::filesystem::path> app_cli_path() {
  std::error_code error;
  std::filesystem::path self = fs::canonical("/proc/self/exe", error);
  if (error) return std::nullopt;
  if (app_binary_in_bundle(self)) return self;
  try {
    json::object answer = app_request(json::object{{"info", true}});
    const auto* cli = answer.if_contains("cli");
    if (cli != nullptr && cli->is_string()) {
      std::filesystem::path path(std::string(cli->get_string()));
      // The app's own answer must have the bundle's shape too, or it is dropped.
      if (app_binary_in_bundle(path)) return path;
    }
  } catch (const Error&) {
  }
  return std::nullopt;
}

[[noreturn]] void refuse_administrator_step(std::string_view step) {
  if (desktop_disabled()) {
    open_desktop_log("administrator: " + std::string(step));
    throw Error("desktop actions are off");
  }
  throw Error(std::string(no_administrator_rights));
}

}  // namespace zenip::app_client
