#include "core/process_tree.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <map>
#include <string>
#include <string_view>

#include "core/fs.hpp"
#include "core/fs_ops.hpp"

namespace zenip::process {
namespace {

struct ProcessEntry {
  int parent = 0;
  bool zombie = false;
};

// pid → parent and state, from /proc/<pid>/stat ("pid (name) S ppid ..."; the name
// may hold blanks and parentheses, so the fields are read after the last ')').
std::map<int, ProcessEntry> process_table() {
  std::map<int, ProcessEntry> table;
  std::error_code error;
  for (const fs::Entry& it : fs::folder_entries("/proc", error)) {
    const std::string name = it.path().filename().string();
    int pid = 0;
    if (std::from_chars(name.data(), name.data() + name.size(), pid).ec != std::errc{}) continue;
    const std::optional<std::string> text = fs::read_regular_file(it.path() / "stat");
    if (!text) continue;
    const std::string stat = text->substr(0, text->find('\n'));
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 4 > stat.size()) continue;
    std::string_view rest = std::string_view(stat).substr(close + 2);  // "S ppid ..."
    ProcessEntry entry;
    entry.zombie = rest.front() == 'Z' || rest.front() == 'X';
    rest.remove_prefix(2);
    std::from_chars(rest.data(), rest.data() + rest.size(), entry.parent);
    table.emplace(pid, entry);
  }
  return table;
}

std::vector<int> below(const std::map<int, ProcessEntry>& table, int pid) {
  std::vector<int> found;
  std::vector<int> parents{pid};
  while (!parents.empty()) {
    const int parent = parents.back();
    parents.pop_back();
    for (const auto& [child, entry] : table) {
      if (entry.parent != parent || child == pid) continue;
      if (std::find(found.begin(), found.end(), child) != found.end()) continue;
      found.push_back(child);
      parents.push_back(child);
    }
  }
  std::erase_if(found, [&](int child) { return table.at(child).zombie; });
  return found;
}

bool runs_this_program(int pid) {
  std::error_code error;
  const auto own = fs::read_symlink("/proc/self/exe", error);
  if (error) return false;
  const auto theirs = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  return !error && theirs == own;
}

void kill_with_group(int pid) {
  if (pid <= 1) return;  // never kill(0), kill(-1) or init
  ::kill(-pid, SIGKILL);  // its group, when it leads one
  ::kill(pid, SIGKILL);
}

}  // namespace

std::vector<int> descendants_of(int pid) {
  if (pid <= 0) return {};
  return below(process_table(), pid);
}

bool adopt_orphans() { return ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0; }

void kill_adopted_children(int keep) {
  const int self = static_cast<int>(::getpid());
  // Rounds, because a process may fork while its tree is being ended; its children
  // then come to this process and the next round finds them.
  for (int round = 0; round < 10; ++round) {
    const auto table = process_table();
    std::vector<int> targets;
    for (const auto& [pid, entry] : table) {
      if (entry.parent != self || entry.zombie || pid == keep || runs_this_program(pid)) continue;
      targets.push_back(pid);
      for (int child : below(table, pid)) targets.push_back(child);
    }
    if (targets.empty()) return;
    for (int pid : targets) kill_with_group(pid);
  }
}

}  // namespace zenip::process
