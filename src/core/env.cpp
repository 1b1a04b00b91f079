#include "core/env.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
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
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
int Env::link(const char* from, const char* to) noexcept { return ::link(from, to); }
int Env::link_descriptor(int fd, const char* to) noexcept {
  char name[64];
  std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, name, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}
int Env::unlink(const char* path) noexcept { return ::unlink(path); }
int Env::close(int fd) noexcept { return ::close(fd); }

Env::SystemTime Env::system_now() noexcept { return std::chrono::system_clock::now(); }
Env::SteadyTime Env::steady_now() noexcept { return std::chrono::steady_clock::now(); }
void Env::sleep_until(SteadyTime deadline) { std::this_thread::sleep_until(deadline); }
bool Env::call_at(SteadyTime, std::function<void()>) { return false; }

Env& env() noexcept { return *in_use.load(std::memory_order_acquire); }
Env& real_env() noexcept { return real; }

UseEnv::UseEnv(Env& replacement) noexcept : previous_(in_use.exchange(&replacement, std::memory_order_acq_rel)) {}
UseEnv::~UseEnv() { in_use.store(previous_, std::memory_order_release); }

}  // namespace zenip
