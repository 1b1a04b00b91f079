#include "waits/process_end.hpp"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>

namespace zenip::waits {
namespace {

// The state letter of /proc/<pid>/stat: after the last ")" of the command name.
bool is_zombie(std::uint32_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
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
