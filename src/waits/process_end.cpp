#include "waits/process_end.hpp"

#include <cerrno>
#include <csignal>
#include <optional>
#include <string>

#include "core/fs.hpp"

namespace zenip::waits {
namespace {

// The state letter of /proc/<pid>/stat: after the last ")" of the command name.
bool is_zombie(std::uint32_t pid) {
  const std::optional<std::string> stat = fs::read_regular_file("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return false;
  const std::string line = stat->substr(0, stat->find('\n'));
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace

bool process_ended(std::uint32_t pid) {
  if (pid == 0 || pid > 0x7FFFFFFFu) return true;
  if (::kill(static_cast<pid_t>(pid), 0) != 0) return errno != EPERM;
  return is_zombie(pid);
}

}  // namespace zenip::waits
