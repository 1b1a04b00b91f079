/*
 * The default Env forwards each call to the system, leaving results and errno as they are. One
 * process-wide atomic pointer says which Env is in use; UseEnv swaps it and later restores it. The
 * timed waits at the end choose between a condition variable's own timer and an alarm set on the
 * Env's clock.
 */
#include "core/env.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

namespace zenip {
namespace {

Env real;
std::atomic<Env*> in_use{&real};

}  // namespace

int Env::open(const char* path, int flags, unsigned mode) noexcept { return ::open(path, flags, mode); }
ssize_t Env::write(int fd, const void* bytes, std::size_t size) noexcept { return ::write(fd, bytes, size); }
int Env::fsync(int fd) noexcept { return ::fsync(fd); }
int Env::fdatasync(int fd) noexcept { return ::fdatasync(fd); }
int Env::ftruncate(int fd, off_t size) noexcept { return ::ftruncate(fd, size); }
int Env::rename(const char* from, const char* to) noexcept { return ::rename(from, to); }
int Env::rename_no_replace(const char* from, const char* to) noexcept {
  // The kernel checks and renames in one step, failing with EEXIST when `to` exists, so no other
  // process can slip a file in between.
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
int Env::link(const char* from, const char* to) noexcept { return ::link(from, to); }
int Env::link_descriptor(int fd, const char* to) noexcept {
  char name[64];
  // The /proc entry is a symbolic link to the open file, and AT_SYMLINK_FOLLOW makes linkat link
  // that file instead of the entry. This needs /proc mounted.
  std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, name, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}
int Env::unlink(const char* path) noexcept { return ::unlink(path); }
int Env::close(int fd) noexcept { return ::close(fd); }
int Env::openat(int folder_fd, const char* name, int flags, unsigned mode) noexcept {
  return ::openat(folder_fd, name, flags, mode);
}
ssize_t Env::read(int fd, void* buffer, std::size_t size) noexcept { return ::read(fd, buffer, size); }
ssize_t Env::pread(int fd, void* buffer, std::size_t size, off_t offset) noexcept {
  return ::pread(fd, buffer, size, offset);
}
off_t Env::lseek(int fd, off_t offset, int whence) noexcept { return ::lseek(fd, offset, whence); }

int Env::stat(const char* path, struct stat* out) noexcept { return ::stat(path, out); }
int Env::lstat(const char* path, struct stat* out) noexcept { return ::lstat(path, out); }
int Env::fstat(int fd, struct stat* out) noexcept { return ::fstat(fd, out); }
int Env::fstatat(int folder_fd, const char* name, struct stat* out, int flags) noexcept {
  return ::fstatat(folder_fd, name, out, flags);
}
int Env::statx(int folder_fd, const char* name, int flags, unsigned mask, struct statx* out) noexcept {
  return ::statx(folder_fd, name, flags, mask, out);
}
int Env::access(const char* path, int how) noexcept { return ::access(path, how); }
ssize_t Env::readlink(const char* path, char* buffer, std::size_t size) noexcept {
  return ::readlink(path, buffer, size);
}
char* Env::realpath(const char* path, char* resolved) noexcept { return ::realpath(path, resolved); }

int Env::mkdir(const char* path, mode_t mode) noexcept { return ::mkdir(path, mode); }
char* Env::mkdtemp(char* pattern) noexcept { return ::mkdtemp(pattern); }
int Env::rmdir(const char* path) noexcept { return ::rmdir(path); }
int Env::symlink(const char* target, const char* path) noexcept { return ::symlink(target, path); }
int Env::chmod(const char* path, mode_t mode) noexcept { return ::chmod(path, mode); }
int Env::fchmod(int fd, mode_t mode) noexcept { return ::fchmod(fd, mode); }
int Env::chdir(const char* path) noexcept { return ::chdir(path); }

DIR* Env::opendir(const char* path) noexcept { return ::opendir(path); }
DIR* Env::fdopendir(int fd) noexcept { return ::fdopendir(fd); }
dirent* Env::readdir(DIR* folder) noexcept { return ::readdir(folder); }
int Env::closedir(DIR* folder) noexcept { return ::closedir(folder); }

Env::SystemTime Env::system_now() noexcept { return std::chrono::system_clock::now(); }
Env::SteadyTime Env::steady_now() noexcept { return std::chrono::steady_clock::now(); }
void Env::sleep_until(SteadyTime deadline) { std::this_thread::sleep_until(deadline); }
// Drops the callback: false tells the caller that it will never run.
bool Env::call_at(SteadyTime, std::function<void()>) { return false; }

namespace {

// A template because the two condition variable types share no base. `lock` must be held on entry
// and is held again on return, but it is let go in between even where the wait itself never
// blocks. `ready` is called only with it held.
template <class Wake>
bool wait_on_env_clock(Wake& wake, std::unique_lock<std::mutex>& lock, Env::SteadyTime deadline,
                       const std::function<bool()>& ready) {
  Env& in_use = env();
  if (in_use.real_time()) return wake.wait_until(lock, deadline, ready);
  if (ready()) return true;
  // The test's clock rings an alarm once it passes the deadline. The alarm may ring on
  // any thread, or never (the test ends first), so it holds what it wakes weakly: the
  // waiter takes its condition variable back before it returns.
  struct Alarm {
    // Guards `wake`. The callback holds it through notify_all, so the waiter cannot return, and
    // its condition variable cannot go away, in the middle of a notification.
    std::mutex mutex;
    Wake* wake = nullptr;  // none once the wait has ended
    std::mutex* waiter = nullptr;
    std::atomic<bool> rung{false};
  };
  auto alarm = std::make_shared<Alarm>();
  alarm->wake = &wake;
  alarm->waiter = lock.mutex();
  // Set with the waiter's mutex let go: an alarm already due rings at once, here.
  lock.unlock();
  // The callback shares ownership of the alarm, so one that rings after the wait has ended still
  // finds valid memory, sees a null `wake` and leaves.
  const bool set = in_use.call_at(deadline, [alarm] {
    std::lock_guard hold(alarm->mutex);
    if (alarm->wake == nullptr) return;
    // Set before the notification, so a woken waiter sees that the deadline has passed even when
    // `ready()` is still false.
    alarm->rung.store(true, std::memory_order_release);
    // Through the waiter's mutex, so the waiter is either in its wait or yet to look.
    { std::lock_guard between(*alarm->waiter); }
    alarm->wake->notify_all();
  });
  lock.lock();
  // An Env may keep its own clock and still refuse the alarm; the wait then falls back to the
  // condition variable's timer.
  if (!set) return wake.wait_until(lock, deadline, ready);
  // The predicate is tested before the first sleep, so a change or an alarm that came while the
  // mutex was free is not missed.
  wake.wait(lock, [&] { return ready() || alarm->rung.load(std::memory_order_acquire); });
  // The callback takes the alarm's mutex first and the waiter's second. Taking the alarm's mutex
  // with the waiter's still held would reverse that order and could deadlock.
  lock.unlock();
  {
    std::lock_guard hold(alarm->mutex);
    alarm->wake = nullptr;
  }
  lock.lock();
  // Asked afresh, since the mutex was free for a moment and the state may have changed; after a
  // rung alarm this tells success from timeout.
  return ready();
}

}  // namespace

namespace clock {

bool wait_until(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, Env::SteadyTime deadline,
                const std::function<bool()>& ready) {
  return wait_on_env_clock(wake, lock, deadline, ready);
}

bool wait_until(std::condition_variable_any& wake, std::unique_lock<std::mutex>& lock, Env::SteadyTime deadline,
                const std::function<bool()>& ready) {
  return wait_on_env_clock(wake, lock, deadline, ready);
}

}  // namespace clock

// Acquire pairs with the release in UseEnv, so a thread that sees a replacement also sees it fully
// built.
Env& env() noexcept { return *in_use.load(std::memory_order_acquire); }
Env& real_env() noexcept { return real; }

UseEnv::UseEnv(Env& replacement) noexcept : previous_(in_use.exchange(&replacement, std::memory_order_acq_rel)) {}
// Puts back what the constructor found, so nested replacements must end in reverse order.
UseEnv::~UseEnv() { in_use.store(previous_, std::memory_order_release); }

}  // namespace zenip
