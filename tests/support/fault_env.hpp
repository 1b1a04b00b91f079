#pragma once
// A disk for tests that does not cooperate: an Env over the real one (core/env.hpp)
// that fails chosen file calls as a full, read-only or failing disk does, and that can
// lose what was not synced, as a machine that loses power does. Put in place with
// UseEnv before the code under test starts; every raw file call of the file layer
// (core/fs.hpp) then passes through it. Clocks and timed waits are the wrapped Env's.
//
// Faults. A `Fault` fails the calls of the kinds in `ops` on files under `under` (a
// folder or a file, compared component by component; a descriptor by the name it was
// opened with, a rename by either name) with `error_number`, optionally only after
// `pass_first` such calls went through and for `times` calls. As the system does:
//   - a write refused for ENOSPC first takes half of what it was given (a short write,
//     what fitted) and refuses the next; so a writer that retries short writes is left
//     with a torn file;
//   - ENOSPC never refuses a truncate or an unlink: a full disk lets files shrink and go;
//   - an open is a write only when it may create or write (O_CREAT, O_WRONLY, O_RDWR,
//     O_TMPFILE); an open to read a file is refused only by a fault on `reads`, which
//     `all_ops` leaves out (reads through a descriptor already open, stats, folder
//     listings and opens in an open folder are never refused). Making a folder, a
//     temporary folder or a link is a create, removing a folder an unlink; `folders`
//     names the folder calls alone. A folder that cannot be changed (immutable) but
//     whose files can is `creates | renames | unlinks`.
//
// Power cuts. The model is conservative: what the system's calls promise and no more
// (ext4 and others often keep more, which is why a kill never shows a missing sync):
//   - a file's data survives as of its last fsync or fdatasync, in full (those bytes,
//     that length); what was written, cut or extended after it is lost;
//   - a name made (created, linked, renamed to) or removed (unlinked, renamed from) in a
//     folder survives only once that folder was fsynced after it; until then a cut
//     puts the name back as it was: a created file disappears, a rename is undone (the
//     old file at the target returns with its synced data, the source name too);
//   - a rename is one change, kept or undone whole: it survives once both its folders
//     (the source's and the target's) were fsynced after it, never as two copies nor
//     as none;
//   - folders are entries as files are: a folder made (mkdir, mkdtemp) disappears with
//     all it holds, a folder removed comes back empty, a folder renamed goes back to its
//     old name with all it holds (the files below it as the model leaves them), each
//     until its parent folder (both, for a rename) was fsynced after it;
//   - a file this Env never saw changed, and the state of each file when first seen
//     (its bytes at that moment), count as synced: the model starts from a disk at rest;
//     so do folders made and removed outside this Env (through the system directly);
//   - two names of one file (a hard link) come back as two files; symbolic links survive.
// `drop_unsynced()` puts every file it saw back as a machine that lost power would show
// it, each as a fresh file; descriptors opened before are refused (EIO) from then on,
// as the processes that held them are gone. `cut_power()` and `cut_power_after(n)` also
// turn the disk off: every call that would change a file fails with EIO (the last
// writes of a machine going down) until `restore_power()`. Sockets and pipes are never
// touched.
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/env.hpp"

namespace zenip::testing {

class FaultEnv : public Env {
 public:
  // The kinds of call a fault fails.
  enum Op : unsigned {
    opens = 1u << 0,      // an open of a file there to write it
    creates = 1u << 1,    // an open that makes a new file (O_CREAT where none is, O_TMPFILE)
    writes = 1u << 2,     // write
    syncs = 1u << 3,      // fsync, fdatasync (of files and folders)
    renames = 1u << 4,    // rename, rename_no_replace, link, link_descriptor
    truncates = 1u << 5,  // ftruncate
    unlinks = 1u << 6,    // unlink, rmdir
    all_ops = (1u << 7) - 1,  // every call that changes the disk
    reads = 1u << 7,          // an open of a file there to read it: a disk that cannot read it
    folders = 1u << 8,        // mkdir, mkdtemp, rmdir alone (which `creates` and `unlinks` count too)
  };
  struct Fault {
    std::filesystem::path under;  // empty: every file
    unsigned ops = all_ops;
    int error_number = ENOSPC;
    std::uint64_t pass_first = 0;  // matching calls that go through first
    std::uint64_t times = 0;       // how many fail, then the fault is spent; 0: until cleared
  };

  explicit FaultEnv(Env& base = real_env());

  // Adds a fault; faults are checked in the order added, the first that matches fails.
  void fail(Fault fault);
  void clear_faults();

  // Every file seen changed back to what a cut would leave (see above); the files then
  // count as synced as they are, and descriptors open now are refused. The disk stays on.
  void drop_unsynced();
  // The power fails now: drop_unsynced, and the disk refuses every change until
  // restore_power.
  void cut_power();
  // The power fails at the `calls`-th call from now that would change a file (0: the
  // next), before that call acts; the call fails with EIO. Counting `every_call`, the
  // looks count too (an open to read, a stat, an lstat): a power cut falls between any
  // two calls. Looks still answer after it, with what the cut left: the code under
  // test goes on to the changes it meant to make, which the dead disk refuses.
  enum class Counting { changes, every_call };
  void cut_power_after(std::uint64_t calls, Counting counting = Counting::changes);
  void restore_power();
  bool power_is_cut() const;
  // Called at each cut, once the disk shows what the cut left and before the call it
  // fell on goes on: what a test reads there is all the machine may keep, as nothing
  // reaches a disk without power. It runs with the disk's lock held, on the thread of
  // that call: it reads with the system's own calls, never through an Env.
  void on_power_cut(std::function<void()> look);
  // How many calls that change a file came through so far.
  std::uint64_t changing_calls() const;

  int open(const char* path, int flags, unsigned mode) noexcept override;
  ssize_t write(int fd, const void* bytes, std::size_t size) noexcept override;
  int fsync(int fd) noexcept override;
  int fdatasync(int fd) noexcept override;
  int ftruncate(int fd, off_t size) noexcept override;
  int rename(const char* from, const char* to) noexcept override;
  int rename_no_replace(const char* from, const char* to) noexcept override;
  int link(const char* from, const char* to) noexcept override;
  int link_descriptor(int fd, const char* to) noexcept override;
  int unlink(const char* path) noexcept override;
  int close(int fd) noexcept override;
  int mkdir(const char* path, mode_t mode) noexcept override;
  char* mkdtemp(char* pattern) noexcept override;
  int rmdir(const char* path) noexcept override;
  int symlink(const char* target, const char* path) noexcept override;
  int stat(const char* path, struct stat* out) noexcept override;
  int lstat(const char* path, struct stat* out) noexcept override;

  SystemTime system_now() noexcept override { return base_.system_now(); }
  SteadyTime steady_now() noexcept override { return base_.steady_now(); }
  void sleep_until(SteadyTime deadline) override { base_.sleep_until(deadline); }
  bool call_at(SteadyTime deadline, std::function<void()> wake) override {
    return base_.call_at(deadline, std::move(wake));
  }
  bool real_time() const noexcept override { return base_.real_time(); }

 private:
  // What a name holds: no entry, a modelled file (its number), or something not
  // modelled (a folder, a link).
  static constexpr std::int64_t absent = -1;
  static constexpr std::int64_t unmodelled = -2;
  struct File {
    std::string synced;  // the bytes a cut leaves
    unsigned mode = 0600;
    ino_t inode = 0;  // which file on the real disk it is
  };
  struct Open {
    std::int64_t file = unmodelled;  // for a folder: unmodelled
    std::string name;                // as opened (absolute): the folder for a folder
    bool folder = false;
    ino_t inode = 0;    // the file it was opened on
    bool dead = false;  // opened before a cut: refused for good
    bool full = false;  // a short write was given for ENOSPC; the next write is refused
  };

  // One change of folder entries a cut undoes until the folders it was made in are
  // synced: names of files changed (each with what it held before), a folder moved
  // (from, to), made or removed (to). Paths are kept as they are now: a folder moved
  // later carries those below it along.
  struct Change {
    enum class Kind { names, folder_moved, folder_made, folder_removed } kind = Kind::names;
    std::vector<std::pair<std::string, std::int64_t>> before;
    std::string from;
    std::string to;
    bool replaced_folder = false;         // a folder moved over an empty one at `to`
    std::vector<std::string> waits_for;   // the folders whose sync makes it durable
  };

  // The checks every changing call makes, with the lock held: EIO when the power is
  // cut (or cut now), the error number of a matching fault, or 0.
  int refuse(unsigned op, const std::string& name, const std::string& other = {}, bool shrinking = false);
  // The error number of a fault on `reads` matching `name`, or 0.
  int refuse_read(const std::string& name);
  // Counts a call toward a cut to come (a look only when looks count), and cuts the
  // power when the cut falls on it.
  void count_toward_cut(bool look);
  // A look (an open to read, a stat): counted toward a cut when looks count.
  void look();
  // A change of something other than a file (a folder or a link made, a folder
  // removed): refused as `op` would be, then made; noted as `kind` when given (a link
  // is not followed: it survives a cut).
  int unmodelled_change(unsigned op, const char* path, bool frees, const std::function<int()>& call,
                        std::optional<Change::Kind> kind = std::nullopt) noexcept;
  std::map<int, Open>::iterator find_open(int fd);
  std::int64_t adopt(const std::string& name);
  std::int64_t new_file(int fd, unsigned mode);
  void note_change(std::initializer_list<std::string> names);
  void note_folder_change(Change::Kind kind, const std::string& to, const std::string& from = {});
  // Every path the model holds at or below `from` (in the first `changes` changes) put below `to`.
  void rename_paths(const std::string& from, const std::string& to, std::size_t changes);
  void sync_file(int fd, std::int64_t file);
  void sync_folder(const std::string& folder);
  void drop_locked();
  int sync(int fd, bool data_only) noexcept;
  enum class Naming { rename, rename_no_replace, link };
  int name_file(const char* from, const char* to, Naming naming) noexcept;

  Env& base_;
  mutable std::mutex mutex_;
  std::vector<Fault> faults_;
  std::vector<std::uint64_t> fault_calls_;
  std::vector<File> files_;
  std::map<std::string, std::int64_t> names_;    // the names seen, as they are now
  std::vector<Change> changes_;  // not yet durable, in the order made
  std::map<int, Open> opens_;
  std::uint64_t calls_ = 0;
  std::optional<std::uint64_t> cut_at_;  // counted from the cut's setting
  std::uint64_t counted_ = 0;
  Counting counting_ = Counting::changes;
  std::function<void()> on_cut_;
  bool power_cut_ = false;
};

}  // namespace zenip::testing
