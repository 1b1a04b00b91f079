#pragma once
// The seam to the operating system. Every call that reads or changes the disk goes
// through the `Env` in use: opening files (to read or to write, by path or in an open
// folder), reading, writing and seeking in them, syncing, truncating, every kind of
// stat (stat, lstat, fstat, fstatat, statx, access), making and removing files,
// folders and links (mkdir, mkdtemp, rmdir, unlink, symlink, link, rename), reading a
// link, resolving a path, permissions (chmod, fchmod), and listing a folder (opendir,
// fdopendir, readdir, closedir), and closing any descriptor. So does every reading of
// a clock, every sleep (`clock::sleep_for`) and every timed wait on its clock (a
// condition variable's, `clock::wait_until`; a coroutine's, the server's async sleep), and
// so does changing the working folder (chdir). A test can thus put a disk that fails
// or loses what was not synced, and a clock it moves itself, under the whole system
// without root and without waiting out real time. The system runs on `real_env()`;
// nothing else sets one.
//
// Closing goes through the Env for every descriptor, sockets and pipes too: a test's
// Env keeps a table of the descriptors it opened, and a number closed past it would
// leave an entry the next descriptor of that number inherits. Sockets and pipes are
// otherwise the system's (made, read, written, polled): they hold no file of the disk.
//
// Past the Env, each for its reason; a line that takes one of these names it in a
// comment "// seam: <way>" on the line or the one above, and the guard
// (tests/layers/os_seam_test.cpp) lets no other line past and no way this list lacks:
//   - signal handler: the one raw write of a signal handler, which may call nothing that takes a lock.
//   - lock: the advisory locks (flock) that keep one server and one desktop app a home; a lock writes no byte, and a
//     cut drops it with the process.
//   - watch: the file watcher's inotify queue and its watches; the kernel tells of changes and no file is read or
//     changed.
//   - git: libgit2, which opens, reads and writes the repositories it is given with calls of its own (the built-in git
//     reader, the tour's writer); it takes no Env.
//   - mapping: mapping a file the Env opened (mmap, munmap) to read it: the mapping reads the bytes the Env's open
//     found.
//   - file system: the statfs that tells which file system a path is on, and the write-back hint (sync_file_range),
//     which promises nothing a cut keeps.
//   - timed wait: a wait for an event with a time limit on the system's clock, on purpose: a poll of descriptors, whose
//     loop looks at its deadline again on the Env's clock; a child process's limit; the network's limits on a
//     connection; a pause or a pulse of real time (a retry, a quiet moment): a test's clock that stood still would
//     make these wait for ever. A deadline read from the Env's clock is waited for on it (`clock::wait_until`, the
//     server's async sleep) or looked at again on it, never waited out here.
//   - real time: the timer a wait on the Env's clock is, where the Env in use keeps the real clock (`real_time()`).
//
// One Env serves the process, as one disk and one clock do: the file layer and the
// clocks below are called from code that holds no server (the book loader, the command
// line), and a server built in a test takes the Env in use when it starts.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace zenip {

class Env {
 public:
  using SystemTime = std::chrono::system_clock::time_point;
  using SteadyTime = std::chrono::steady_clock::time_point;

  virtual ~Env() = default;

  // Files: the system calls of the same names, with their results and errno.
  virtual int open(const char* path, int flags, unsigned mode) noexcept;
  virtual ssize_t write(int fd, const void* bytes, std::size_t size) noexcept;
  virtual int fsync(int fd) noexcept;
  virtual int fdatasync(int fd) noexcept;
  virtual int ftruncate(int fd, off_t size) noexcept;
  virtual int rename(const char* from, const char* to) noexcept;
  // renameat2 with RENAME_NOREPLACE, both names relative to the working folder.
  virtual int rename_no_replace(const char* from, const char* to) noexcept;
  virtual int link(const char* from, const char* to) noexcept;
  // linkat of an unnamed file's descriptor (O_TMPFILE) to `to`.
  virtual int link_descriptor(int fd, const char* to) noexcept;
  virtual int unlink(const char* path) noexcept;
  virtual int close(int fd) noexcept;
  // Opens `name` in the folder open as `folder_fd`, to read it (a file or a folder).
  virtual int openat(int folder_fd, const char* name, int flags, unsigned mode) noexcept;
  virtual ssize_t read(int fd, void* buffer, std::size_t size) noexcept;
  virtual ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset) noexcept;
  virtual off_t lseek(int fd, off_t offset, int whence) noexcept;

  // What a file is: the calls of the same names.
  virtual int stat(const char* path, struct stat* out) noexcept;
  virtual int lstat(const char* path, struct stat* out) noexcept;
  virtual int fstat(int fd, struct stat* out) noexcept;
  virtual int fstatat(int folder_fd, const char* name, struct stat* out, int flags) noexcept;
  virtual int statx(int folder_fd, const char* name, int flags, unsigned mask, struct statx* out) noexcept;
  virtual int access(const char* path, int how) noexcept;
  virtual ssize_t readlink(const char* path, char* buffer, std::size_t size) noexcept;
  // realpath into a buffer of PATH_MAX bytes.
  virtual char* realpath(const char* path, char* resolved) noexcept;

  // Folders, links and permissions.
  virtual int mkdir(const char* path, mode_t mode) noexcept;
  virtual char* mkdtemp(char* pattern) noexcept;
  virtual int rmdir(const char* path) noexcept;
  virtual int symlink(const char* target, const char* path) noexcept;
  virtual int chmod(const char* path, mode_t mode) noexcept;
  virtual int fchmod(int fd, mode_t mode) noexcept;
  // The process's working folder.
  virtual int chdir(const char* path) noexcept;

  // Listing a folder: opendir, fdopendir (taking the descriptor), readdir, closedir.
  virtual DIR* opendir(const char* path) noexcept;
  virtual DIR* fdopendir(int fd) noexcept;
  virtual dirent* readdir(DIR* folder) noexcept;
  virtual int closedir(DIR* folder) noexcept;

  // Clocks.
  virtual SystemTime system_now() noexcept;
  virtual SteadyTime steady_now() noexcept;

  // Timed waits on this Env's steady clock. `sleep_until` blocks the calling thread.
  // `call_at` arranges for `wake` to be called (on any thread) once the steady clock
  // has reached `deadline`, and answers true; the real Env answers false, meaning the
  // caller's own real timer serves (an asio timer, a condition variable's wait).
  virtual void sleep_until(SteadyTime deadline);
  virtual bool call_at(SteadyTime deadline, std::function<void()> wake);
  // Whether time here is the real clock's (false for a clock a test moves).
  virtual bool real_time() const noexcept { return true; }
};

// The Env in use: real_env() unless a test has put another in place.
Env& env() noexcept;
Env& real_env() noexcept;

// Puts `replacement` in use for the life of this object, then the one before it back.
// For tests; the replacement must outlive every thread that may still call it.
class UseEnv {
 public:
  explicit UseEnv(Env& replacement) noexcept;
  ~UseEnv();
  UseEnv(const UseEnv&) = delete;
  UseEnv& operator=(const UseEnv&) = delete;

 private:
  Env* previous_;
};

// The system calls of the Env in use, under their own names, for code that needs the
// call itself rather than the file layer's (core/fs.hpp, core/fs_ops.hpp) readers,
// writers and questions: `os::stat(path, &st)` where `::stat` would be.
namespace os {
inline int open(const char* path, int flags, unsigned mode = 0) noexcept { return env().open(path, flags, mode); }
inline int openat(int folder_fd, const char* name, int flags, unsigned mode = 0) noexcept {
  return env().openat(folder_fd, name, flags, mode);
}
inline int close(int fd) noexcept { return env().close(fd); }
inline ssize_t read(int fd, void* buffer, std::size_t size) noexcept { return env().read(fd, buffer, size); }
inline ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset) noexcept {
  return env().pread(fd, buffer, size, offset);
}
inline off_t lseek(int fd, off_t offset, int whence) noexcept { return env().lseek(fd, offset, whence); }
inline int stat(const char* path, struct stat* out) noexcept { return env().stat(path, out); }
inline int lstat(const char* path, struct stat* out) noexcept { return env().lstat(path, out); }
inline int fstat(int fd, struct stat* out) noexcept { return env().fstat(fd, out); }
inline int fstatat(int folder_fd, const char* name, struct stat* out, int flags) noexcept {
  return env().fstatat(folder_fd, name, out, flags);
}
inline int statx(int folder_fd, const char* name, int flags, unsigned mask, struct statx* out) noexcept {
  return env().statx(folder_fd, name, flags, mask, out);
}
inline int access(const char* path, int how) noexcept { return env().access(path, how); }
inline int mkdir(const char* path, mode_t mode) noexcept { return env().mkdir(path, mode); }
inline char* mkdtemp(char* pattern) noexcept { return env().mkdtemp(pattern); }
inline int rmdir(const char* path) noexcept { return env().rmdir(path); }
inline int unlink(const char* path) noexcept { return env().unlink(path); }
inline int chmod(const char* path, mode_t mode) noexcept { return env().chmod(path, mode); }
inline DIR* opendir(const char* path) noexcept { return env().opendir(path); }
inline DIR* fdopendir(int fd) noexcept { return env().fdopendir(fd); }
inline dirent* readdir(DIR* folder) noexcept { return env().readdir(folder); }
inline int closedir(DIR* folder) noexcept { return env().closedir(folder); }
}  // namespace os

namespace clock {
// The clocks of the Env in use: what the system reads instead of
// std::chrono::system_clock::now() and steady_clock::now().
inline Env::SystemTime system_now() noexcept { return env().system_now(); }
inline Env::SteadyTime steady_now() noexcept { return env().steady_now(); }
// Blocks the calling thread for `duration` of the Env's time.
template <class Rep, class Period>
void sleep_for(std::chrono::duration<Rep, Period> duration) {
  env().sleep_until(env().steady_now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration));
}
// Waits on `wake`, whose mutex `lock` holds, until `ready()` or the Env's steady clock
// reaches `deadline`, and answers `ready()`: a condition variable's wait_until on the
// Env's clock, so a deadline read from it ends when the test's clock passes it.
bool wait_until(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, Env::SteadyTime deadline,
                const std::function<bool()>& ready);
bool wait_until(std::condition_variable_any& wake, std::unique_lock<std::mutex>& lock, Env::SteadyTime deadline,
                const std::function<bool()>& ready);
}  // namespace clock

}  // namespace zenip
