#include "support/leftover_sweep.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zenip::testing {
namespace {

struct Entry {
  pid_t pid;
  pid_t ppid;
  pid_t group;
  bool zombie;
  bool ours;
};

// Static, so a signal handler needs no allocation; more processes than this are not
// looked at in one round.
constexpr std::size_t max_entries = 16384;
Entry entries[max_entries];
std::atomic_flag sweeping = ATOMIC_FLAG_INIT;

// "/proc/<pid>/<leaf>" into `out` (at least 64 bytes).
void proc_path(char* out, pid_t pid, const char* leaf) {
  char digits[16];
  int count = 0;
  for (unsigned value = static_cast<unsigned>(pid); count == 0 || value != 0; value /= 10) {
    digits[count++] = static_cast<char>('0' + value % 10);
  }
  std::memcpy(out, "/proc/", 6);
  char* at = out + 6;
  while (count > 0) *at++ = digits[--count];
  *at++ = '/';
  const std::size_t leaf_size = std::strlen(leaf);
  std::memcpy(at, leaf, leaf_size + 1);
}

int open_proc(pid_t pid, const char* leaf) {
  char path[64];
  proc_path(path, pid, leaf);
  return ::open(path, O_RDONLY | O_CLOEXEC);
}

// Reads up to `size` bytes; how many came.
std::size_t read_up_to(int fd, char* buffer, std::size_t size) {
  std::size_t have = 0;
  while (have < size) {
    const ssize_t got = ::read(fd, buffer + have, size - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  return have;
}

// The number at `text`, moving past it.
pid_t read_number(const char*& text, const char* end) {
  pid_t value = 0;
  while (text < end && *text >= '0' && *text <= '9') value = value * 10 + (*text++ - '0');
  return value;
}

// State, parent and process group from /proc/<pid>/stat: "pid (name) S ppid pgrp ...",
// read after the last ")" since the name may hold anything.
bool read_stat(pid_t pid, Entry& entry) {
  const int fd = open_proc(pid, "stat");
  if (fd < 0) return false;
  char text[512];
  const std::size_t size = read_up_to(fd, text, sizeof text);
  ::close(fd);
  const char* end = text + size;
  const char* close = nullptr;
  for (const char* at = text; at < end; ++at) {
    if (*at == ')') close = at;
  }
  if (close == nullptr || end - close < 8) return false;
  const char* at = close + 2;
  entry.pid = pid;
  entry.zombie = *at == 'Z' || *at == 'X';
  at += 2;
  entry.ppid = read_number(at, end);
  ++at;
  entry.group = read_number(at, end);
  entry.ours = false;
  return true;
}

// Whether the process's starting environment holds the entry `mark` exactly: the
// entries are NUL-terminated, so the mark is looked for between two NULs, and the
// tail of each read is kept in case a match straddles two reads.
bool environment_holds(pid_t pid, const char* mark, std::size_t mark_size) {
  const int fd = open_proc(pid, "environ");
  if (fd < 0) return false;
  char buffer[8192];
  if (mark_size + 2 > sizeof buffer / 2) {
    ::close(fd);
    return false;
  }
  buffer[0] = '\0';  // as if an entry ended before the first one
  std::size_t have = 1;
  bool found = false;
  while (!found) {
    const std::size_t got = read_up_to(fd, buffer + have, sizeof buffer - have);
    if (got == 0) break;
    have += got;
    for (std::size_t at = 0; at + mark_size + 2 <= have && !found; ++at) {
      found = buffer[at] == '\0' && buffer[at + mark_size + 1] == '\0' &&
              std::memcmp(buffer + at + 1, mark, mark_size) == 0;
    }
    const std::size_t keep = have < mark_size + 1 ? have : mark_size + 1;
    std::memmove(buffer, buffer + have - keep, keep);
    have = keep;
  }
  ::close(fd);
  return found;
}

bool is_number(const char* name) {
  if (*name == '\0') return false;
  for (; *name != '\0'; ++name) {
    if (*name < '0' || *name > '9') return false;
  }
  return true;
}

// Every process's entry; those tagged with the mark are ours already.
std::size_t take_snapshot(const char* mark, std::size_t mark_size) {
  const int dir = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  std::size_t count = 0;
  alignas(8) char buffer[16384];
  // A linux_dirent64: inode (8 bytes), offset (8), record length (2), type (1), name.
  constexpr std::size_t length_at = 16;
  constexpr std::size_t name_at = 19;
  for (;;) {
    const long got = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      std::uint16_t length = 0;
      std::memcpy(&length, buffer + at + length_at, sizeof length);
      const char* name = buffer + at + name_at;
      at += length;
      if (!is_number(name) || count == max_entries) continue;
      const char* digits = name;
      const pid_t pid = read_number(digits, digits + 16);
      Entry& entry = entries[count];
      if (!read_stat(pid, entry)) continue;
      entry.ours = mark != nullptr && !entry.zombie && environment_holds(pid, mark, mark_size);
      ++count;
    }
  }
  ::close(dir);
  return count;
}

// Marks the descendants of `root` and of the tagged processes, to a fixed point.
void mark_descendants(std::size_t count, pid_t root) {
  for (std::size_t i = 0; i < count; ++i) {
    if (entries[i].ppid == root) entries[i].ours = true;
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < count; ++i) {
      if (entries[i].ours) continue;
      for (std::size_t j = 0; j < count; ++j) {
        if (entries[j].ours && entries[j].pid == entries[i].ppid) {
          entries[i].ours = true;
          changed = true;
          break;
        }
      }
    }
  }
}

void reap_children() {
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

}  // namespace

void sweep_leftovers(const char* mark, pid_t root, pid_t spare) {
  if (sweeping.test_and_set()) return;  // another thread or a signal handler is at it
  const pid_t self = ::getpid();
  const pid_t own_group = ::getpgrp();
  const std::size_t mark_size = mark != nullptr ? std::strlen(mark) : 0;
  for (int round = 0; round < 500; ++round) {
    const std::size_t count = take_snapshot(mark, mark_size);
    mark_descendants(count, root);
    int killed = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const Entry& entry = entries[i];
      if (!entry.ours || entry.zombie || entry.pid == self || entry.pid == root || entry.pid == spare) continue;
      ::kill(entry.pid, SIGKILL);
      if (entry.group == entry.pid && entry.group != own_group) ::kill(-entry.group, SIGKILL);
      ++killed;
    }
    reap_children();
    if (killed == 0) break;
    const timespec pause{0, 10'000'000};
    ::nanosleep(&pause, nullptr);
  }
  sweeping.clear();
}

bool process_runs(pid_t pid) {
  if (pid <= 0 || ::kill(pid, 0) != 0) return false;
  Entry entry{};
  return read_stat(pid, entry) && !entry.zombie;
}

}  // namespace zenip::testing
