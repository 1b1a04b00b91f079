/*
 * Reads, writes, replaces and removes files by descriptor, mostly through env(). A replacement
 * runs in a fixed order: FileReplacement opens an unnamed or named temporary file in the target's
 * folder, the caller writes to its descriptor, and put_in_place flushes, names, closes and renames
 * it. Temporary names carry the process id and a number from the shared temporary_counter, and
 * remove_dead_temporaries reads that id back to clear what ended processes left. The lower
 * functions report failure by error number, empty optional or ReplaceFailure; those that go
 * through fail throw an Error.
 */
#include "core/fs.hpp"
#include "core/fd_io.hpp"
#include "core/fs_ops.hpp"

#include <algorithm>
#include <fcntl.h>
#include <stdio.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fnv.hpp"
#include "core/text.hpp"

namespace zenip::fs {
namespace {

// `verb` brings its own trailing space, so "reading " and "/a/b" give "reading /a/b: No such file
// or directory" for ENOENT.
[[noreturn]] void fail(std::string_view verb, const std::filesystem::path& path, int error_number) {
  throw Error(std::string(verb) + path.string(), Error::from_errno(error_number));
}

std::optional<std::string> read_optional(const std::filesystem::path& path, bool missing_ok) {
  OwnedFd fd(env().open(path.c_str(), O_RDONLY | O_CLOEXEC, 0));
  if (!fd) {
    // Only ENOENT counts as missing; a path that exists but may not be opened still throws.
    if (missing_ok && errno == ENOENT) return std::nullopt;
    fail("reading ", path, errno);
  }
  std::string bytes;
  if (int error_number = read_all(fd.get(), bytes)) fail("reading ", path, error_number);
  return bytes;
}

// One counter serves named and unnamed files, and every attempt takes a fresh number, so threads
// of this process never try the same name twice for a target.
std::atomic<std::uint64_t> temporary_counter{0};

// Creates the writer's temporary file: the descriptor, or the error number of the
// last attempt. `temporary` names the file (or the last name tried).
OwnedFd create_temporary(const std::filesystem::path& target, unsigned mode, std::filesystem::path& temporary,
                         int& error_number) {
  for (int attempt = 0; attempt < temporary_attempts; ++attempt) {
    temporary = temporary_sibling(target, temporary_counter.fetch_add(1));
    // O_EXCL makes the open fail on a name already taken, a symbolic link included, so nobody
    // else's file is opened here.
    OwnedFd fd(env().open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd) return fd;
    error_number = errno;
    // Only a taken name is worth another number; a full disk or a refused folder would fail the
    // same way again.
    if (error_number != EEXIST) break;
  }
  return OwnedFd();
}

// write_all in pieces, each handed to the disk's queue once written (not waited for).
int write_trickling(int fd, std::string_view bytes) noexcept {
  constexpr std::size_t piece = std::size_t{1} << 20;
  // Counted from 0, so the descriptor must stand at the start of the file for the hinted ranges to
  // match the bytes written. With 2.5 MiB the pieces are 1, 1 and 0.5 MiB.
  std::uint64_t offset = 0;
  while (!bytes.empty()) {
    const std::string_view next = bytes.substr(0, piece);
    if (int error_number = write_all(fd, next)) return error_number;
    // seam: file system: a hint that promises nothing a cut keeps.
    ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(next.size()), SYNC_FILE_RANGE_WRITE);
    offset += next.size();
    bytes.remove_prefix(next.size());
  }
  return 0;
}

// Gives an unnamed file the writer's temporary name: 0, or the error number of the
// last attempt. `temporary` names the file (or the last name tried).
int name_unnamed(int fd, const std::filesystem::path& target, std::filesystem::path& temporary) {
  // Starting as EEXIST lets the loop run its first attempt; success (0) or any other error ends
  // it.
  int error_number = EEXIST;
  for (int attempt = 0; attempt < temporary_attempts && error_number == EEXIST; ++attempt) {
    temporary = temporary_sibling(target, temporary_counter.fetch_add(1));
    error_number = env().link_descriptor(fd, temporary.c_str()) == 0 ? 0 : errno;
  }
  return error_number;
}

std::filesystem::path folder_of(const std::filesystem::path& file) {
  // A bare "a.txt" has an empty parent path, which cannot be opened, so the current folder is
  // named explicitly.
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// Renames the temporary file over the target, or, keeping what is there, only where
// the target's name is free. False with errno set.
bool rename_into_place(const std::filesystem::path& temporary, const std::filesystem::path& target,
                       bool keep_existing) {
  if (!keep_existing) return env().rename(temporary.c_str(), target.c_str()) == 0;
  int error_number = rename_no_replace(temporary, target);
  // rename_no_replace returns its error number, while the caller reads errno as after a plain
  // rename.
  errno = error_number;
  return error_number == 0;
}

}  // namespace

// Through the Env, as the rename is: a disk that loses what was not synced must see
// which renames their folder's flush made durable.
void flush_folder_of(const std::filesystem::path& entry) {
  OwnedFd fd(env().open(folder_of(entry).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  // Best effort: a folder that cannot be opened or flushed is not reported, as the entry itself is
  // already in place.
  if (fd) env().fsync(fd.get());
}

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
  // The descriptor held so far is closed and the other object is left with -1, so one descriptor
  // never has two owners that would both close it.
  if (this != &other) reset(other.release());
  return *this;
}

OwnedFd::~OwnedFd() { reset(); }

int OwnedFd::release() noexcept {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

// The result of the close is dropped; use close() where a late write error matters. Passing the
// descriptor already held would close it and then keep its number.
void OwnedFd::reset(int fd) noexcept {
  if (fd_ >= 0) env().close(fd_);
  fd_ = fd;
}

int OwnedFd::close() noexcept {
  if (fd_ < 0) return 0;
  // release() empties the object before the close, so the destructor does not close the number
  // again after a failure, when another thread may already have been given it.
  int result = env().close(release());
  return result == 0 ? 0 : errno;
}

int write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    ssize_t n = write_some(fd, bytes);
    if (n < 0) return errno;
    // A write may take only part: if 4 of 10 bytes go out, the next round offers the remaining 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

ssize_t write_some(int fd, std::string_view bytes) noexcept {
  for (;;) {
    ssize_t n = env().write(fd, bytes.data(), bytes.size());
    // EINTR is reported only when nothing was transferred, so the retry from the same pointer
    // repeats no bytes. A short count goes back to the caller.
    if (n >= 0 || errno != EINTR) return n;
  }
}

ssize_t read_some(int fd, void* buffer, std::size_t size) noexcept {
  for (;;) {
    ssize_t n = env().read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

int read_at(int fd, std::string& out, std::size_t size, std::uint64_t offset) {
  // Replaces what `out` held, unlike read_all. For 100 bytes at offset 950 of a 1000-byte file,
  // the first read gives 50, the next gives 0, and `out` shrinks to 50.
  out.resize(size);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = read_some_at(fd, out.data() + got, size - got, offset + got);
    if (n < 0) {
      // Taken before any further call can change errno; the bytes read up to the failure stay in
      // `out`.
      const int error_number = errno;
      out.resize(got);
      return error_number;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return 0;
}

ssize_t read_some_at(int fd, void* buffer, std::size_t size, std::uint64_t offset) noexcept {
  for (;;) {
    ssize_t n = env().pread(fd, buffer, size, static_cast<off_t>(offset));
    if (n >= 0 || errno != EINTR) return n;
  }
}

ssize_t send_some(int fd, std::string_view bytes) noexcept {
  for (;;) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n >= 0 || errno != EINTR) return n;
  }
}

int send_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    ssize_t n = send_some(fd, bytes);
    if (n < 0) return errno;
    if (n == 0) return EPIPE;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Appends after what `out` already holds, and keeps the bytes read so far when a read fails.
int read_all(int fd, std::string& out) {
  // Straight into the string, sized once from what the file holds: a large file read in
  // small pieces was copied again at every growth, into memory touched afresh each time.
  constexpr std::size_t piece = 65536;
  std::size_t expected = piece;
  struct stat info {};
  // Files under /proc report size 0 though they have content, so they start with the default
  // piece, as pipes do.
  if (env().fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    // One byte more, so the read that finds the end needs no growth.
    expected = static_cast<std::size_t>(info.st_size) + 1;
  }
  std::size_t used = out.size();
  out.resize(used + expected);
  for (;;) {
    // There must be free room before each read: a read of 0 bytes returns 0 and would pass for the
    // end. A 1000-byte file starts with 1001, so its second read meets the end without growth; an
    // unsized source goes from 65536 to 131072, and later by half its size.
    if (used == out.size()) out.resize(out.size() + std::max(piece, out.size() / 2));
    const ssize_t n = read_some(fd, out.data() + used, out.size() - used);
    if (n <= 0) {
      const int error_number = n < 0 ? errno : 0;
      out.resize(used);
      return error_number;
    }
    used += static_cast<std::size_t>(n);
  }
}

// read_optional returns none only when missing_ok is true, so with false there is a value to
// dereference or an exception was thrown.
std::string read_file(const std::filesystem::path& path) { return *read_optional(path, false); }

std::optional<std::string> read_file_if_exists(const std::filesystem::path& path) {
  return read_optional(path, true);
}

std::optional<std::string> read_regular_file(const std::filesystem::path& path) {
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
  OwnedFd fd(env().open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0));
  if (!fd) return std::nullopt;
  struct stat info {};
  // The open descriptor is examined and not the path, so the check and the read concern the same
  // file even if the path is replaced meanwhile.
  if (env().fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::string bytes;
  if (read_all(fd.get(), bytes) != 0) return std::nullopt;
  return bytes;
}

std::optional<std::string> read_regular_file_prefix(const std::filesystem::path& path, std::size_t limit) {
  OwnedFd fd(env().open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0));
  if (!fd) return std::nullopt;
  struct stat info {};
  if (env().fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::string bytes;
  // The size is only a hint for the reservation; the loop below reads until the limit or the real
  // end.
  bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), limit));
  char buffer[64 * 1024];
  while (bytes.size() < limit) {
    // Never asks for more than is left: with a limit of 100000 the first read takes at most 65536
    // and, if that is filled, the second at most 34464. A limit of 0 gives an empty string.
    ssize_t got = read_some(fd.get(), buffer, std::min(sizeof buffer, limit - bytes.size()));
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

std::optional<std::uint64_t> fnv1a64_of_regular_file(const std::filesystem::path& path) {
  OwnedFd fd(env().open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0));
  if (!fd) return std::nullopt;
  struct stat info {};
  if (env().fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::uint64_t hash = text::fnv1a64_basis;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t got = read_some(fd.get(), buffer, sizeof buffer);
    // A failure part way gives none, not the hash of the part read. An empty file hashes to
    // fnv1a64_basis.
    if (got < 0) return std::nullopt;
    if (got == 0) return hash;
    hash = text::fnv1a64_continue(hash, std::string_view(buffer, static_cast<std::size_t>(got)));
  }
}

// For "/a/b.txt", process 42 and number 3 this gives "/a/.b.txt.42-3.tmp". It has to be in the
// target's own folder, as a rename cannot cross file systems. temporary_owner takes this shape
// apart, so the two must change together.
std::filesystem::path temporary_sibling(const std::filesystem::path& target, std::uint64_t number) {
  std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path();
  // Cut so the temporary fits wherever the target's name fits (255 bytes).
  std::string name = target.filename().string().substr(0, 200);
  return folder / ("." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(number) + ".tmp");
}

// Counts the numbers handed out in this process, failed attempts included, not the files that
// exist.
std::uint64_t temporaries_taken() { return temporary_counter.load(); }

namespace {

// The writer's process id in a temporary sibling's name ".<name>.<pid>-<n>.tmp", or none
// for a name of another shape.
std::optional<pid_t> temporary_owner(std::string_view entry, std::string_view prefix) {
  constexpr std::string_view suffix = ".tmp";
  if (!entry.starts_with(prefix) || !entry.ends_with(suffix)) return std::nullopt;
  // With the prefix ".b.txt.", ".b.txt.42-3.tmp" leaves "42-3". In ".a.tmp" with the prefix ".a."
  // one dot serves both ends; the length then wraps round, substr gives "tmp", and the missing
  // dash refuses it.
  const std::string_view middle = entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
  const std::size_t dash = middle.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  auto digits = [](std::string_view part) {
    return !part.empty() && part.size() <= 20 &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const std::string_view pid_text = middle.substr(0, dash);
  // At most 9 digits keeps the id within both long and a 32-bit pid_t, so std::stol cannot throw
  // here.
  if (!digits(pid_text) || !digits(middle.substr(dash + 1)) || pid_text.size() > 9) return std::nullopt;
  const long pid = std::stol(std::string(pid_text));
  // Zero must not reach kill, where it means the caller's whole process group.
  if (pid <= 0) return std::nullopt;
  return static_cast<pid_t>(pid);
}

// Signal 0 delivers nothing and only checks. EPERM means the process exists but belongs to another
// user.
bool process_runs(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

std::size_t remove_dead_temporaries(const std::filesystem::path& target) {
  const std::filesystem::path folder = folder_of(target);
  // Must be cut and dotted exactly as in temporary_sibling, or the files left for long names would
  // not be found.
  const std::string prefix = "." + target.filename().string().substr(0, 200) + ".";
  std::size_t removed = 0;
  std::error_code error;
  for (const Entry& it : folder_entries(folder, error)) {
    const std::string entry = it.path().filename().string();
    const std::optional<pid_t> owner = temporary_owner(entry, prefix);
    // This process may still be writing its own temporaries, and so may any other running one. An
    // id since reused by a new process keeps its file until a later call.
    if (!owner || *owner == ::getpid() || process_runs(*owner)) continue;
    if (!it.is_regular_file() || it.is_symlink()) continue;
    if (env().unlink(it.path().c_str()) == 0) ++removed;
  }
  return removed;
}

// Holds no file: the preset failure is what put_in_place returns, and placed_ keeps the destructor
// from removing anything.
FileReplacement::FileReplacement() : failure_(ReplaceFailure{ReplaceFailure::Step::writing, EBADF, {}}), placed_(true) {}

// Does not throw when the file cannot be opened or given its mode; the reason is kept in failure_,
// which callers check before writing.
FileReplacement::FileReplacement(const std::filesystem::path& target, ReplaceOptions options, bool unnamed)
    : target_(target), options_(options) {
  ReplaceFailure failure;
  // O_TMPFILE takes the folder, not a file name; the file has no name until put_in_place links it,
  // so a process that dies before then leaves nothing behind.
  if (unnamed) fd_.reset(env().open(folder_of(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, options.mode));
  // File systems without unnamed files get a named temporary.
  if (!fd_) fd_ = create_temporary(target, options.mode, temporary_, failure.error_number);
  // Copied before the checks so that both failures below can report the name; it is empty for an
  // unnamed file.
  failure.temporary = temporary_;
  if (!fd_) {
    failure_ = failure;
    return;
  }
  // A umask may have narrowed the mode; the bytes follow only once the rights are set.
  if (options.exact_mode && env().fchmod(fd_.get(), options.mode) != 0) {
    failure.error_number = errno;
    failure_ = failure;
    remove_temporary();
  }
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_(std::move(other.target_)),
      options_(other.options_),
      fd_(std::move(other.fd_)),
      temporary_(std::move(other.temporary_)),
      failure_(std::move(other.failure_)),
      placed_(other.placed_) {
  // A moved-from path has no promised value, so it is cleared, and placed_ tells the old object's
  // destructor that the file is no longer its concern.
  other.temporary_.clear();
  other.placed_ = true;
}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this == &other) return *this;
  // The unfinished file of this object has to go before its name is overwritten, or it would stay
  // in the folder.
  if (!placed_) remove_temporary();
  target_ = std::move(other.target_);
  options_ = other.options_;
  fd_ = std::move(other.fd_);
  temporary_ = std::move(other.temporary_);
  failure_ = std::move(other.failure_);
  placed_ = other.placed_;
  other.temporary_.clear();
  other.placed_ = true;
  return *this;
}

FileReplacement::~FileReplacement() {
  // Leaving scope before put_in_place throws the written bytes away and leaves the target as it
  // was; replace_file relies on this when a write fails.
  if (!placed_) remove_temporary();
}

void FileReplacement::remove_temporary() noexcept {
  // For an unnamed file this is the whole removal, as the system frees it with its last
  // descriptor.
  fd_.reset();
  if (!temporary_.empty()) env().unlink(temporary_.c_str());
  temporary_.clear();
}

std::optional<ReplaceFailure> FileReplacement::put_in_place(After after) { return put_in_place(target_, after); }

std::optional<ReplaceFailure> FileReplacement::put_in_place(const std::filesystem::path& target, After after) {
  // Works once: after a failure each further call returns that same failure, and after a success
  // it returns EBADF.
  if (failure_) return failure_;
  if (placed_) return ReplaceFailure{ReplaceFailure::Step::replacing, EBADF, {}};
  // Set before the first step, so from here on this method does the cleaning up and the destructor
  // does not.
  placed_ = true;
  ReplaceFailure failure;
  int error_number = 0;
  // The bytes must reach the disk before the rename, or a power cut could leave the target's name
  // on a file without its content.
  if (options_.flush && env().fsync(fd_.get()) != 0) error_number = errno;
  // Linking needs the open descriptor, so an unnamed file gets its name before the close below.
  if (error_number == 0 && temporary_.empty()) error_number = name_unnamed(fd_.get(), target, temporary_);
  failure.temporary = temporary_;
  if (after == After::close) {
    // The close happens in any case, but its error counts only when no earlier step failed: the
    // first error is the one reported.
    if (int closed = fd_.close(); error_number == 0) error_number = closed;
  }
  // Reached with error 0 only when flush, naming and close went well, so a failure in those never
  // touches the target.
  if (error_number == 0 && !rename_into_place(temporary_, target, options_.keep_existing)) {
    failure.step = ReplaceFailure::Step::replacing;
    error_number = errno;
  }
  // With keep_existing the temporary name is unlinked after a success too, because the link
  // fallback in rename_no_replace does not tell whether its own unlink worked.
  if (error_number != 0 || options_.keep_existing) {
    if (error_number != 0) fd_.reset();
    if (!temporary_.empty()) env().unlink(temporary_.c_str());
  }
  temporary_.clear();
  if (error_number != 0) {
    failure.error_number = error_number;
    failure_ = failure;
    return failure;
  }
  // Comes after the rename, since it is the rename that the folder's flush makes durable.
  if (options_.flush) flush_folder_of(target);
  return std::nullopt;
}

std::optional<ReplaceFailure> replace_file(const std::filesystem::path& target, std::string_view bytes,
                                           const ReplaceOptions& options) {
  FileReplacement file(target, options);
  if (file.failure()) return file.failure();
  const int error_number = options.trickle ? write_trickling(file.fd(), bytes) : write_all(file.fd(), bytes);
  // The name is copied into the result before the destructor of `file` removes the temporary.
  if (error_number != 0) return ReplaceFailure{ReplaceFailure::Step::writing, error_number, file.temporary()};
  return file.put_in_place();
}

void write_file_atomic(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
  // Readers of the path see the old content or the whole new one, as the rename swaps them in one
  // step. The Error names the target, not the temporary file.
  if (auto failure = replace_file(path, bytes, {.mode = mode})) fail("writing ", path, failure->error_number);
}

bool is_plain_regular_file(const std::filesystem::path& path) {
  std::error_code error;
  // Links are resolved first, so a link that leads into /proc is judged by where it ends.
  const std::filesystem::path real = fs::canonical(path, error);
  if (error || !fs::is_regular_file(real, error)) return false;
  auto first = ++real.begin();  // after the root "/"
  // "/proc/cpuinfo" splits into "/", "proc" and "cpuinfo", so the second part decides. The file
  // system check below also finds proc or sysfs mounted elsewhere.
  if (first != real.end() && (*first == "proc" || *first == "sys" || *first == "dev")) return false;
  struct statfs where {};
  // Asked here as well because on_system_view answers false when statfs fails, which would
  // otherwise let an unknown file system pass as plain.
  return ::statfs(real.c_str(), &where) == 0 && !on_system_view(real);  // seam: file system
}

bool on_system_view(const std::filesystem::path& path) {
  struct statfs where {};
  if (::statfs(path.c_str(), &where) != 0) return false;  // seam: file system
  return where.f_type == PROC_SUPER_MAGIC || where.f_type == SYSFS_MAGIC;
}

bool create_new_file(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
  // O_EXCL settles a race: of several creators of one path, one gets true and the others false.
  OwnedFd fd(env().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!fd) {
    if (errno == EEXIST) return false;
    fail("creating ", path, errno);
  }
  int error_number = write_all(fd.get(), bytes);
  if (error_number == 0 && env().fdatasync(fd.get()) != 0) error_number = errno;
  if (int closed = fd.close(); error_number == 0) error_number = closed;
  if (error_number != 0) {
    // The file was made by this call, so it may be removed; left behind half written, it would
    // make the next attempt return false.
    env().unlink(path.c_str());
    fail("creating ", path, error_number);
  }
  // The new name is the folder's: without its flush a power cut can take the file away
  // after its creator was told it is there.
  flush_folder_of(path);
  return true;
}

int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
  if (env().rename_no_replace(from.c_str(), to.c_str()) == 0) return 0;
  const int error_number = errno;
  // EINVAL and ENOSYS mean the file system or the kernel lacks this rename. The fallback keeps the
  // rule because link fails with EEXIST on a taken name, though for a moment the file has both
  // names.
  if (error_number != EINVAL && error_number != ENOSYS) return error_number;
  if (env().link(from.c_str(), to.c_str()) != 0) return errno;
  env().unlink(from.c_str());
  return 0;
}

void create_dirs(const std::filesystem::path& path) {
  std::error_code ec;
  // Folders that are already there are no error, so this may be repeated.
  fs::create_directories(path, ec);
  if (ec) fail("creating ", path, ec.value());
}

OwnedFd open_append(const std::filesystem::path& path) {
  // Without O_CREAT a missing file throws, and O_NOFOLLOW refuses a symbolic link as the last part
  // of the path. O_APPEND puts each write at the current end.
  int fd = env().open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0);
  if (fd < 0) fail("opening ", path, errno);
  return OwnedFd(fd);
}

int sync_data(int fd) noexcept {
  while (env().fdatasync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int truncate_to(int fd, std::uint64_t size) noexcept {
  // A size beyond the end lengthens the file with zero bytes.
  while (env().ftruncate(fd, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

void remove_file(const std::filesystem::path& path) {
  // A file already gone counts as removed, so a second call succeeds.
  if (env().unlink(path.c_str()) != 0 && errno != ENOENT) fail("removing ", path, errno);
}

void change_dir(const std::filesystem::path& path) {
  // The working folder belongs to the whole process, so relative paths in every thread change
  // their meaning.
  if (env().chdir(path.c_str()) != 0) fail("changing into ", path, errno);
}

bool can_hold_name(std::string_view name) {
  constexpr std::size_t name_max = 255;
  if (name.empty() || name == "." || name == ".." || name.size() > name_max) return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool can_hold_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, slash - start);
    // "." and ".." are fine inside a path though can_hold_name refuses them as names. Empty parts
    // from "a//b" or a leading slash pass, and so does an empty path; only the parts' lengths are
    // checked, not the total.
    if (!part.empty() && part != "." && part != ".." && !can_hold_name(part)) return false;
    // For "a/b" start goes 0, 2, 4; stepping past the size is what ends the loop.
    start = slash + 1;
  }
  return true;
}

// Compares whole parts, so "/a/bc" does not start with "/a/b". Nothing is resolved: links and ".."
// are compared as written, and an empty prefix matches nothing.
bool path_starts_with(const std::filesystem::path& path, const std::filesystem::path& prefix) {
  if (prefix.empty()) return false;
  auto here = path.begin();
  for (const auto& part : prefix) {
    if (part.empty()) continue;  // a trailing separator
    while (here != path.end() && here->empty()) ++here;
    // Running out of path first means the prefix is longer, which is no match.
    if (here == path.end() || *here != part) return false;
    ++here;
  }
  return true;
}

}  // namespace zenip::fs
