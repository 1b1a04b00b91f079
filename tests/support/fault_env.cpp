/*
 * Passes file calls on to a base Env, refuses those a fault rule picks, and can act out a power
 * cut. Beside the real disk it keeps a model: which file each name holds, the bytes each file had
 * at its last sync, and the naming changes whose folders have not been synced yet. A changing call
 * takes mutex_, asks refuse, does the real call and then records its effect; syncs make effects
 * durable. On a cut, drop_locked rewrites the disk from the model, and descriptors tracked until
 * then stay dead. The private helpers expect mutex_ to be held already.
 */
#include "support/fault_env.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "core/fs.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

std::string absolute_name(const char* path) {
  std::error_code error;
  stdfs::path absolute = stdfs::absolute(path, error);
  return (error ? stdfs::path(path) : absolute).lexically_normal().string();
}

ino_t inode_of(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 ? info.st_ino : 0;
}

std::string folder_of(const std::string& name) { return stdfs::path(name).parent_path().string(); }

// `path` with its start `from` (a whole component or more) put as `to`; none when
// `path` does not lie at or below `from`.
std::optional<std::string> moved_path(const std::string& path, const std::string& from, const std::string& to) {
  if (from.empty() || !path.starts_with(from)) return std::nullopt;
  if (path.size() == from.size()) return to;
  // The slash check keeps siblings apart: with from /a/b, the path /a/b/c becomes to + /c, while
  // /a/bc is left alone.
  if (path[from.size()] != '/') return std::nullopt;
  return to + path.substr(from.size());
}

// The bytes of the regular file at `name`, read with raw calls: the model's own reads,
// beside the Env (whose lock is held, and which the file layer's readers go through).
std::optional<std::string> raw_bytes_of(const std::string& name) {
  // O_NONBLOCK keeps the open from hanging on a FIFO nobody writes to; the S_ISREG test below then
  // turns it away. An empty regular file gives an empty string, not none.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> bytes;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    bytes.emplace();
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) bytes.reset();
      if (n <= 0) break;
      bytes->append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return bytes;
}

// The bytes of an open file as it is now, read through a descriptor of its own (the
// writer's may be write-only).
std::optional<std::string> bytes_of(int fd) { return raw_bytes_of("/proc/self/fd/" + std::to_string(fd)); }

// Puts `bytes` at `name` as a fresh file: a descriptor still open on the file there
// before no longer reaches the name.
void put_fresh(const std::string& name, std::string_view bytes, unsigned mode) {
  // Written beside the target and renamed over it, so the name holds either its old file or the
  // complete new one. The fchmod is needed because the umask may take bits from the mode given to
  // open.
  const std::string temporary = name + ".fault-env-restore";
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return;
  // Raw writes: the model's own, beside the Env (whose lock is held).
  bool written = ::fchmod(fd, mode) == 0;
  while (written && !bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    written = n > 0;
    if (written) bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), name.c_str()) != 0) ::unlink(temporary.c_str());
}

}  // namespace

FaultEnv::FaultEnv(Env& base) : base_(base) {}

void FaultEnv::fail(Fault fault) {
  if (!fault.under.empty()) fault.under = stdfs::absolute(fault.under).lexically_normal();
  std::lock_guard lock(mutex_);
  faults_.push_back(std::move(fault));
  fault_calls_.push_back(0);
}

void FaultEnv::clear_faults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
  fault_calls_.clear();
}

void FaultEnv::drop_unsynced() {
  std::lock_guard lock(mutex_);
  drop_locked();
}

void FaultEnv::cut_power() {
  std::lock_guard lock(mutex_);
  power_cut_ = true;
  cut_at_.reset();
  drop_locked();
  // The callback runs with mutex_ held, after the disk has reached its surviving state and before
  // another call through this Env can alter it.
  if (on_cut_) on_cut_();
}

void FaultEnv::on_power_cut(std::function<void()> look) {
  std::lock_guard lock(mutex_);
  on_cut_ = std::move(look);
}

// `calls` is how many counted calls still go through: with 2, the third cuts the power and, if it
// is a changing call, fails with EIO itself. With 0 the very next one does.
void FaultEnv::cut_power_after(std::uint64_t calls, Counting counting) {
  std::lock_guard lock(mutex_);
  cut_at_ = calls;
  counted_ = 0;
  counting_ = counting;
}

// Descriptors from before the cut stay dead, so files have to be opened again.
void FaultEnv::restore_power() {
  std::lock_guard lock(mutex_);
  power_cut_ = false;
  cut_at_.reset();
}

void FaultEnv::count_toward_cut(bool look) {
  if (!cut_at_ || (look && counting_ != Counting::every_call)) return;
  if (counted_ < *cut_at_) {
    ++counted_;
    return;
  }
  cut_at_.reset();
  power_cut_ = true;
  drop_locked();
  if (on_cut_) on_cut_();
}

void FaultEnv::look() { count_toward_cut(true); }

bool FaultEnv::power_is_cut() const {
  std::lock_guard lock(mutex_);
  return power_cut_;
}

// Refused calls are counted too, and neither clear_faults nor restore_power resets the count. If a
// run raises it by n, cut_power_after with 0 to n - 1, looks not counted, puts a cut before each
// of the run's changing calls.
std::uint64_t FaultEnv::changing_calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

int FaultEnv::refuse(unsigned op, const std::string& name, const std::string& other, bool frees) {
  // Counting comes first, so the call that uses up the count finds power_cut_ set and is refused
  // before it touches the disk.
  count_toward_cut(false);
  ++calls_;
  if (power_cut_) return EIO;
  for (std::size_t i = 0; i < faults_.size(); ++i) {
    const Fault& fault = faults_[i];
    if ((fault.ops & op) == 0) continue;
    // A full disk does not stop a call that gives space back.
    if (fault.error_number == ENOSPC && frees) continue;
    if (!fault.under.empty() && !fs::path_starts_with(name, fault.under) &&
        (other.empty() || !fs::path_starts_with(other, fault.under))) {
      continue;
    }
    // Only calls that match the fault are counted. With pass_first 2 and times 1, calls 1 and 2
    // pass, call 3 fails and later ones pass; with times 0, all from call 3 on fail. The first
    // fault to fire ends the search, so those after it do not count this call.
    const std::uint64_t count = ++fault_calls_[i];
    if (count <= fault.pass_first) continue;
    if (fault.times != 0 && count > fault.pass_first + fault.times) continue;
    return fault.error_number;
  }
  return 0;
}

// Uses the same counters as refuse, so a fault on both reads and writes counts them together. It
// does not test power_cut_: files can still be opened for reading after a cut, and show what
// survived.
int FaultEnv::refuse_read(const std::string& name) {
  for (std::size_t i = 0; i < faults_.size(); ++i) {
    const Fault& fault = faults_[i];
    if ((fault.ops & reads) == 0) continue;
    if (!fault.under.empty() && !fs::path_starts_with(name, fault.under)) continue;
    const std::uint64_t count = ++fault_calls_[i];
    if (count <= fault.pass_first) continue;
    if (fault.times != 0 && count > fault.pass_first + fault.times) continue;
    return fault.error_number;
  }
  return 0;
}

// The file at `name` as the model knows it, taking in what is there when the model
// has not seen it yet or something outside this Env replaced it (then as synced).
std::int64_t FaultEnv::adopt(const std::string& name) {
  struct stat info {};
  const bool exists = ::lstat(name.c_str(), &info) == 0;
  auto known = names_.find(name);
  if (known != names_.end()) {
    const std::int64_t now = known->second;
    if (!exists && now != unmodelled) return known->second = absent;
    if (exists && now >= 0 && files_[static_cast<std::size_t>(now)].inode == info.st_ino) return now;
    if (exists && now == unmodelled && !S_ISREG(info.st_mode)) return now;
  }
  if (!exists) return names_[name] = absent;
  if (!S_ISREG(info.st_mode)) return names_[name] = unmodelled;
  std::optional<std::string> bytes = raw_bytes_of(name);
  if (!bytes) return names_[name] = unmodelled;
  // Bytes found at first sight count as synced, so a file older than the model comes back from a
  // cut as it was found.
  files_.push_back(File{std::move(*bytes), static_cast<unsigned>(info.st_mode & 07777), info.st_ino});
  return names_[name] = static_cast<std::int64_t>(files_.size() - 1);
}

// The descriptor as this Env opened it; none when it was not, or when it was closed
// outside this Env and its number now names another file, socket or pipe.
std::map<int, FaultEnv::Open>::iterator FaultEnv::find_open(int fd) {
  auto known = opens_.find(fd);
  if (known != opens_.end() && inode_of(fd) != known->second.inode) {
    opens_.erase(known);
    return opens_.end();
  }
  return known;
}

// Must run before names_ is updated: the values saved here are what a cut puts back. A rename from
// /a/x to /b/y waits for both /a and /b; within one folder it waits for that one only.
void FaultEnv::note_change(std::initializer_list<std::string> names) {
  Change change;
  for (const auto& name : names) {
    change.before.emplace_back(name, names_[name]);
    const std::string folder = folder_of(name);
    if (std::find(change.waits_for.begin(), change.waits_for.end(), folder) == change.waits_for.end()) {
      change.waits_for.push_back(folder);
    }
  }
  changes_.push_back(std::move(change));
}

void FaultEnv::note_folder_change(Change::Kind kind, const std::string& to, const std::string& from) {
  Change change;
  change.kind = kind;
  change.from = from;
  change.to = to;
  change.waits_for.push_back(folder_of(to));
  if (!from.empty() && folder_of(from) != folder_of(to)) change.waits_for.push_back(folder_of(from));
  changes_.push_back(std::move(change));
}

// Carries the model over to a folder's new name. Only the first `changes` entries are rewritten:
// drop_locked walks backwards and passes its index, since later entries have been undone already.
void FaultEnv::rename_paths(const std::string& from, const std::string& to, std::size_t changes) {
  auto follow = [&](std::string& path) {
    if (auto moved = moved_path(path, from, to)) path = std::move(*moved);
  };
  std::map<std::string, std::int64_t> names;
  for (auto& [name, now] : names_) {
    std::string renamed = name;
    follow(renamed);
    names[renamed] = now;
  }
  names_ = std::move(names);
  for (auto& [fd, open] : opens_) follow(open.name);
  for (std::size_t n = 0; n < changes && n < changes_.size(); ++n) {
    Change& change = changes_[n];
    for (auto& [name, before] : change.before) follow(name);
    follow(change.from);
    follow(change.to);
    for (auto& folder : change.waits_for) follow(folder);
  }
}

std::int64_t FaultEnv::new_file(int fd, unsigned mode) {
  struct stat info {};
  ::fstat(fd, &info);
  // The synced bytes start out empty: if the folder is synced but the file is not, a cut leaves an
  // empty file under the name.
  files_.push_back(File{std::string(), mode & 07777, info.st_ino});
  return static_cast<std::int64_t>(files_.size() - 1);
}

void FaultEnv::sync_file(int fd, std::int64_t file) {
  if (file < 0) return;
  std::optional<std::string> bytes = bytes_of(fd);
  if (bytes) files_[static_cast<std::size_t>(file)].synced = std::move(*bytes);
}

void FaultEnv::sync_folder(const std::string& folder) {
  // A change is durable once it has no folder left to wait for. A rename across two folders with
  // only one of them synced is still undone as a whole.
  for (auto& change : changes_) std::erase(change.waits_for, folder);
  std::erase_if(changes_, [](const Change& change) { return change.waits_for.empty(); });
}

void FaultEnv::drop_locked() {
  // The changes not made durable, last first: the names they changed take back what
  // they held; folders go back where they were, made ones go, removed ones return.
  for (std::size_t n = changes_.size(); n-- > 0;) {
    const Change change = changes_[n];
    switch (change.kind) {
      case Change::Kind::names:
        for (const auto& [name, before] : change.before) names_[name] = before;
        break;
      case Change::Kind::folder_moved: {
        struct stat info {};
        if (::lstat(change.to.c_str(), &info) == 0 && ::lstat(change.from.c_str(), &info) != 0) {
          ::rename(change.to.c_str(), change.from.c_str());
        }
        // Entries before n were renamed along with the folder; they need their old paths back
        // before the loop undoes them.
        rename_paths(change.to, change.from, n);
        if (change.replaced_folder) ::mkdir(change.to.c_str(), 0755);
        break;
      }
      case Change::Kind::folder_made: {
        std::error_code ignored;
        stdfs::remove_all(change.to, ignored);
        // Without this, the pass below would try to write files into the folder just removed.
        // moved_path serves here as a test for "at or below".
        std::erase_if(names_, [&](const auto& entry) { return moved_path(entry.first, change.to, change.to).has_value(); });
        break;
      }
      case Change::Kind::folder_removed:
        ::mkdir(change.to.c_str(), 0755);
        break;
    }
  }
  // Names now point at their durable files, so the disk is made to match. A file synced as "one"
  // and then rewritten as "two" without a sync comes back as "one".
  for (const auto& [name, after] : names_) {
    if (after == unmodelled) continue;
    if (after == absent) {
      struct stat info {};
      if (::lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(name.c_str());
      continue;
    }
    const File& file = files_[static_cast<std::size_t>(after)];
    put_fresh(name, file.synced, file.mode);
  }
  // The disk is the new starting point: adopt will read whatever survived as synced.
  names_.clear();
  changes_.clear();
  files_.clear();
  for (auto& [fd, open] : opens_) open.dead = true;
}

int FaultEnv::open(const char* path, int flags, unsigned mode) noexcept {
  // O_TMPFILE includes the O_DIRECTORY bit, so only a comparison with the whole mask tells the two
  // apart.
  const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
  const bool writing = unnamed || (flags & O_CREAT) != 0 || (flags & O_ACCMODE) != O_RDONLY;
  try {
    const std::string name = absolute_name(path);
    std::lock_guard lock(mutex_);
    if (!writing) {
      look();
      if (int error_number = refuse_read(name)) {
        errno = error_number;
        return -1;
      }
      const int fd = base_.open(path, flags, mode);
      if (fd >= 0 && (flags & O_DIRECTORY) != 0) {
        // A folder's descriptor is kept so that an fsync on it can find whose name changes become
        // durable.
        opens_[fd] = Open{unmodelled, name, true, inode_of(fd)};
      } else if (fd >= 0) {
        opens_.erase(fd);  // a number a descriptor closed outside this Env had
      }
      return fd;
    }
    struct stat info {};
    const bool creating = unnamed || ((flags & O_CREAT) != 0 && ::lstat(name.c_str(), &info) != 0 && errno == ENOENT);
    if (int error_number = refuse(creating ? creates : opens, name)) {
      errno = error_number;
      return -1;
    }
    if (unnamed) {
      const int fd = base_.open(path, flags, mode);
      // names_ gets no entry until link_descriptor gives the file a name; the name kept here is
      // the folder's, which is what faults match.
      if (fd >= 0) opens_[fd] = Open{new_file(fd, mode), name, false, inode_of(fd)};
      return fd;
    }
    // Taken in before the real open, since O_TRUNC would empty the file and the old bytes, which a
    // cut must bring back, would be lost.
    const std::int64_t before = adopt(name);
    const int fd = base_.open(path, flags, mode);
    if (fd < 0) return fd;
    const int saved = errno;
    std::int64_t file = before;
    ::fstat(fd, &info);
    if (before == absent || (before >= 0 && files_[static_cast<std::size_t>(before)].inode != info.st_ino)) {
      file = new_file(fd, mode);
      note_change({name});
      names_[name] = file;
    }
    opens_[fd] = Open{file, name, false, info.st_ino};
    errno = saved;
    return fd;
  } catch (...) {
    errno = ENOMEM;
    return -1;
  }
}

ssize_t FaultEnv::write(int fd, const void* bytes, std::size_t size) noexcept {
  std::unique_lock lock(mutex_);
  auto known = find_open(fd);
  // Descriptors not tracked here are written with the lock released, as a pipe or socket may block
  // for long.
  if (known == opens_.end() || known->second.folder) {
    lock.unlock();
    return base_.write(fd, bytes, size);
  }
  if (known->second.dead) {
    errno = EIO;
    return -1;
  }
  const std::string name = known->second.name;
  const int error_number = refuse(writes, name);
  known = find_open(fd);
  if (known == opens_.end()) return base_.write(fd, bytes, size);
  // A disk fills up in the middle of a write: the first refused call writes half and returns a
  // short count, the next one fails. Of 100 bytes, at most 50 are written and the retry gets
  // ENOSPC. Both count toward the fault, so with times 1 the retry passes.
  if (error_number == ENOSPC && size > 1 && !known->second.full) {
    known->second.full = true;
    return base_.write(fd, bytes, size / 2);
  }
  known->second.full = false;
  if (error_number != 0) {
    errno = error_number;
    return -1;
  }
  return base_.write(fd, bytes, size);
}

int FaultEnv::sync(int fd, bool data_only) noexcept {
  std::unique_lock lock(mutex_);
  auto known = find_open(fd);
  if (known == opens_.end()) {
    lock.unlock();
    return data_only ? base_.fdatasync(fd) : base_.fsync(fd);
  }
  if (known->second.dead) {
    errno = EIO;
    return -1;
  }
  const Open open = known->second;
  if (int error_number = refuse(syncs, open.name)) {
    errno = error_number;
    return -1;
  }
  const int result = data_only ? base_.fdatasync(fd) : base_.fsync(fd);
  if (result != 0) return result;
  try {
    // Syncing a file saves its bytes but not its name, and syncing a folder saves names but no
    // bytes; a new file needs both to survive whole.
    if (open.folder) {
      sync_folder(open.name);
    } else {
      sync_file(fd, open.file);
    }
  } catch (...) {
  }
  return 0;
}

int FaultEnv::fsync(int fd) noexcept { return sync(fd, false); }
int FaultEnv::fdatasync(int fd) noexcept { return sync(fd, true); }

int FaultEnv::ftruncate(int fd, off_t size) noexcept {
  std::unique_lock lock(mutex_);
  auto known = find_open(fd);
  if (known == opens_.end()) {
    lock.unlock();
    return base_.ftruncate(fd, size);
  }
  if (known->second.dead) {
    errno = EIO;
    return -1;
  }
  if (int error_number = refuse(truncates, known->second.name, {}, true)) {
    errno = error_number;
    return -1;
  }
  // The new size is not recorded: until the file is synced, a cut brings back its last synced
  // bytes.
  return base_.ftruncate(fd, size);
}

// A rename takes the name from its source; a link gives the file a second one. Both
// make a name in the target's folder, so a fault on renames refuses both.
int FaultEnv::name_file(const char* from, const char* to, Naming naming) noexcept {
  try {
    const std::string source = absolute_name(from);
    const std::string target = absolute_name(to);
    std::lock_guard lock(mutex_);
    if (int error_number = refuse(renames, source, target)) {
      errno = error_number;
      return -1;
    }
    struct stat info {};
    const bool folder = naming != Naming::link && ::lstat(source.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    const bool over_folder = folder && ::lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (!folder) {
      // Both names are taken in while they still hold their old files, so that a replaced target
      // can be brought back.
      adopt(source);
      adopt(target);
    }
    const int result = naming == Naming::rename             ? base_.rename(from, to)
                       : naming == Naming::rename_no_replace ? base_.rename_no_replace(from, to)
                                                             : base_.link(from, to);
    if (result != 0) return result;
    const int saved = errno;
    if (folder) {
      // Everything the model knows below the folder is below its new name now, the
      // changes not yet durable too: they were made in the same folders.
      rename_paths(source, target, changes_.size());
      // The move is noted after rename_paths, so that its own from and to are not rewritten.
      note_folder_change(Change::Kind::folder_moved, target, source);
      changes_.back().replaced_folder = over_folder;
    } else if (naming == Naming::link) {
      note_change({target});
      // Both names share one entry in files_, so a sync through either saves the bytes for both.
      names_[target] = names_[source];
    } else {
      // One change of both names: a cut keeps the rename whole or undoes it whole.
      note_change({source, target});
      // Take a new file tmp, synced and renamed over f: a cut before the folder's sync gives back
      // the old f and a tmp with the new bytes; after it, f has the new bytes. Without the file's
      // own sync, f would come back empty.
      names_[target] = names_[source];
      names_[source] = absent;
    }
    errno = saved;
    return 0;
  } catch (...) {
    errno = ENOMEM;
    return -1;
  }
}

int FaultEnv::rename(const char* from, const char* to) noexcept { return name_file(from, to, Naming::rename); }
int FaultEnv::rename_no_replace(const char* from, const char* to) noexcept {
  return name_file(from, to, Naming::rename_no_replace);
}
int FaultEnv::link(const char* from, const char* to) noexcept { return name_file(from, to, Naming::link); }

int FaultEnv::link_descriptor(int fd, const char* to) noexcept {
  try {
    const std::string target = absolute_name(to);
    std::lock_guard lock(mutex_);
    auto known = find_open(fd);
    if (known != opens_.end() && known->second.dead) {
      errno = EIO;
      return -1;
    }
    if (int error_number = refuse(renames, target)) {
      errno = error_number;
      return -1;
    }
    adopt(target);
    const int result = base_.link_descriptor(fd, to);
    if (result == 0) {
      note_change({target});
      // A file from an untracked descriptor is unmodelled: once the folder is synced, a cut leaves
      // it as it lies on disk.
      names_[target] = known == opens_.end() ? unmodelled : known->second.file;
    }
    return result;
  } catch (...) {
    errno = ENOMEM;
    return -1;
  }
}

int FaultEnv::unlink(const char* path) noexcept {
  try {
    const std::string name = absolute_name(path);
    std::lock_guard lock(mutex_);
    if (int error_number = refuse(unlinks, name, {}, true)) {
      errno = error_number;
      return -1;
    }
    // The bytes have to be read before the file goes, as a cut before the folder's sync puts it
    // back.
    adopt(name);
    const int result = base_.unlink(path);
    if (result == 0) {
      note_change({name});
      names_[name] = absent;
    }
    return result;
  } catch (...) {
    errno = ENOMEM;
    return -1;
  }
}

int FaultEnv::close(int fd) noexcept {
  {
    std::lock_guard lock(mutex_);
    // Forgotten before the real close: once the number is free, another thread's open may get it,
    // and a later erase would remove the new entry.
    opens_.erase(fd);
  }
  return base_.close(fd);
}

// For calls that leave names_ alone. With no kind, as for symlink, nothing is noted and a cut does
// not undo the call.
int FaultEnv::unmodelled_change(unsigned op, const char* path, bool frees, const std::function<int()>& call,
                                std::optional<Change::Kind> kind) noexcept {
  try {
    const std::string name = absolute_name(path);
    std::lock_guard lock(mutex_);
    if (int error_number = refuse(op, name, {}, frees)) {
      errno = error_number;
      return -1;
    }
    const int result = call();
    // A temporary folder's name is known once it is made.
    if (result == 0 && kind) note_folder_change(*kind, absolute_name(path));
    return result;
  } catch (...) {
    errno = ENOMEM;
    return -1;
  }
}

int FaultEnv::mkdir(const char* path, mode_t mode) noexcept {
  return unmodelled_change(creates | folders, path, false, [&] { return base_.mkdir(path, mode); },
                           Change::Kind::folder_made);
}

char* FaultEnv::mkdtemp(char* pattern) noexcept {
  char* made = nullptr;
  // Faults are matched against the pattern as passed in, before base_ fills in the real name.
  const int result = unmodelled_change(
      creates | folders, pattern, false,
      [&] {
        made = base_.mkdtemp(pattern);
        return made == nullptr ? -1 : 0;
      },
      Change::Kind::folder_made);
  return result == 0 ? made : nullptr;
}

int FaultEnv::rmdir(const char* path) noexcept {
  return unmodelled_change(unlinks | folders, path, true, [&] { return base_.rmdir(path); },
                           Change::Kind::folder_removed);
}

int FaultEnv::symlink(const char* target, const char* path) noexcept {
  return unmodelled_change(creates, path, false, [&] { return base_.symlink(target, path); });
}

int FaultEnv::stat(const char* path, struct stat* out) noexcept {
  {
    std::lock_guard lock(mutex_);
    // A stat is not refused, but with Counting::every_call it counts toward the cut, and if it
    // sets the cut off, the real call below sees the surviving disk.
    look();
  }
  return base_.stat(path, out);
}

int FaultEnv::lstat(const char* path, struct stat* out) noexcept {
  {
    std::lock_guard lock(mutex_);
    look();
  }
  return base_.lstat(path, out);
}

}  // namespace zenip::testing
