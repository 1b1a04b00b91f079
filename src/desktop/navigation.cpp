/*
 * Sorts addresses by scheme into those a web view keeps and those the desktop's opener may get,
 * and moves addresses of the server onto its one local address. The functions keep no state; the
 * link snapshot is passed in by the caller.
 */
#include "desktop/navigation.hpp"

#include <sys/wait.h>

#include <thread>

#include "core/process.hpp"

namespace zenip::desktop {

bool keep_navigation(std::string_view url) {
  std::string scheme = scheme_of(url);
  return scheme == "http" || scheme == "https" || scheme == "blob" || scheme == "data" || scheme == "about" ||
         scheme == builtin_scheme;
}

bool update_window_keeps(std::string_view url) {
  std::string scheme = scheme_of(url);
  return scheme == "http" || scheme == "https" || scheme == "data" || scheme == "about";
}

std::optional<Url> server_address_for(const Url& target, const LinkSnapshot& link) {
  const auto* ready = std::get_if<ServerReady>(&link.server);
  if (ready == nullptr) return std::nullopt;
  bool belongs = same_origin(target, ready->local_url);
  if (!belongs && target.encoded_host() == "localhost") {
    belongs = target.port() == ready->local_url.port();
  }
  if (!belongs && link.status_url) belongs = same_origin(target, *link.status_url);
  if (!belongs) return std::nullopt;
  return with_place_of(ready->local_url, target);
}

bool opener_allowed(std::string_view url) {
  std::string scheme = scheme_of(url);
  return !scheme.empty() && scheme != "file" && scheme != builtin_scheme;
}

void open_externally(std::string_view url) {
  if (!opener_allowed(url)) return;
  process::Command command;
  command.argv = {"xdg-open", std::string(url)};
  try {
    int pid = process::spawn_detached(command);
    // The child has to be waited for or it stays a zombie; a thread of its own does that so the
    // caller can return at once.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  } catch (...) {
  }
}

}  // namespace zenip::desktop
