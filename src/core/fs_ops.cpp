/*
 * Asks and changes the file system by path: status, size, times, links, copies, removals and
 * folder listings, with the raw calls made through env(). The work sits in forms that report
 * through an std::error_code; the throwing forms turn that code into a filesystem_error, and the
 * throwing status questions share status_or_throw. A failure travels in errno from the raw call to
 * last_error or failed_status, so no other call may come between the two. Listings all end in
 * list_folder, which collects entries into a vector before the caller acts on any, and remove_tree
 * relies on that. Nothing is kept between calls.
 */
#include "core/fs_ops.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/env.hpp"

// Each function answers as the std::filesystem function of the same name does on this
// system (libstdc++ on Linux): the same error codes, a missing file reported the same
// way, the same exceptions from the throwing forms; only the calls go to the Env.
namespace zenip::fs {

namespace stdfs = std::filesystem;

namespace {

// Reads errno as it stands, so it has to be the first thing done after the failed call.
std::error_code last_error() noexcept { return {errno, std::generic_category()}; }

// ENOTDIR counts as missing too: for "notes.txt/x", where notes.txt is a regular file, no such
// entry can exist.
bool is_missing(int error_number) noexcept { return error_number == ENOENT || error_number == ENOTDIR; }

stdfs::file_type type_of(mode_t mode) noexcept {
  if (S_ISREG(mode)) return stdfs::file_type::regular;
  if (S_ISDIR(mode)) return stdfs::file_type::directory;
  if (S_ISLNK(mode)) return stdfs::file_type::symlink;
  if (S_ISCHR(mode)) return stdfs::file_type::character;
  if (S_ISBLK(mode)) return stdfs::file_type::block;
  if (S_ISFIFO(mode)) return stdfs::file_type::fifo;
  if (S_ISSOCK(mode)) return stdfs::file_type::socket;
  return stdfs::file_type::unknown;
}

// The mask keeps the permission bits with set-user-id, set-group-id and sticky, and drops the type
// bits: a st_mode of 0100644 gives a regular file with permissions 0644.
stdfs::file_status status_of(const struct stat& info) noexcept {
  return stdfs::file_status(type_of(info.st_mode), static_cast<stdfs::perms>(info.st_mode & 07777));
}

stdfs::file_time_type time_of(const struct timespec& at) noexcept {
  // Seconds and nanoseconds are added up before the cast, so the part below a second counts as
  // well when copy_file compares two times.
  const auto since_epoch = std::chrono::seconds(at.tv_sec) + std::chrono::nanoseconds(at.tv_nsec);
  // The clock of file_time_type need not share the Unix epoch, so the time is converted through
  // system_clock rather than taken over as a bare count.
  return std::chrono::file_clock::from_sys(
      std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(since_epoch)));
}

// A failed stat as std::filesystem reports it: the error set, and a missing file a
// known status (not_found) rather than none.
stdfs::file_status failed_status(std::error_code& error) noexcept {
  const int error_number = errno;
  error.assign(error_number, std::generic_category());
  // The split matters to callers: status_known accepts not_found and refuses none, so a missing
  // file is an answer while a denied one is a failure.
  return stdfs::file_status(is_missing(error_number) ? stdfs::file_type::not_found : stdfs::file_type::none);
}

// With `follow` a link is judged by what it leads to, so a dangling link is not_found; without it
// the same link is a symlink. The error is cleared on success, so a stale code from an earlier
// call does not survive.
stdfs::file_status read_status(const Path& path, bool follow, std::error_code& error) noexcept {
  struct stat info {};
  const int result = follow ? env().stat(path.c_str(), &info) : env().lstat(path.c_str(), &info);
  if (result != 0) return failed_status(error);
  error.clear();
  return status_of(info);
}

// The throwing form of a status question: a status that could not be read fails.
stdfs::file_status status_or_throw(const char* what, const Path& path, bool follow) {
  std::error_code error;
  stdfs::file_status status = read_status(path, follow, error);
  // Only the type none throws. A missing file passes as not_found although `error` is set, which
  // lets the throwing exists and is_directory answer false for it.
  if (status.type() == stdfs::file_type::none) throw stdfs::filesystem_error(what, path, error);
  return status;
}

// Hands back a result already worked out by the error_code form, unless that form set `error`. The
// result is taken by value, so callers with a path move it in.
template <class Result>
Result or_throw(const char* what, const Path& path, std::error_code& error, Result result) {
  if (error) throw stdfs::filesystem_error(what, path, error);
  return result;
}

// The path as a realpath answers it; fails with errno set.
bool resolve(const Path& path, Path& out) noexcept {
  // realpath writes into the caller's buffer and requires room for PATH_MAX bytes.
  char resolved[PATH_MAX];
  if (env().realpath(path.c_str(), resolved) == nullptr) return false;
  out = resolved;
  return true;
}

void remove_tree(const Path& path, std::uintmax_t& removed, std::error_code& error);

}  // namespace

bool exists(const Path& path) { return stdfs::exists(status_or_throw("cannot check file existence", path, true)); }
bool exists(const Path& path, std::error_code& error) noexcept {
  const stdfs::file_status status = read_status(path, true, error);
  if (!stdfs::status_known(status)) return false;
  // A missing file arrives here with ENOENT or ENOTDIR still in `error`; clearing it makes "not
  // there" a plain false, so a set error means the question could not be answered.
  error.clear();
  return stdfs::exists(status);
}
bool is_directory(const Path& path) { return stdfs::is_directory(status_or_throw("cannot check file type", path, true)); }
// Unlike exists, this leaves the error of a missing path set: false with ENOENT means nothing is
// there, false with no error means something else is.
bool is_directory(const Path& path, std::error_code& error) noexcept {
  return stdfs::is_directory(read_status(path, true, error));
}
bool is_regular_file(const Path& path) {
  return stdfs::is_regular_file(status_or_throw("cannot check file type", path, true));
}
bool is_regular_file(const Path& path, std::error_code& error) noexcept {
  return stdfs::is_regular_file(read_status(path, true, error));
}
// Must not follow the link: a status read through it has the type of its destination and is never
// symlink.
bool is_symlink(const Path& path) { return stdfs::is_symlink(status_or_throw("cannot check file type", path, false)); }
bool is_symlink(const Path& path, std::error_code& error) noexcept {
  return stdfs::is_symlink(read_status(path, false, error));
}
stdfs::file_status status(const Path& path) { return status_or_throw("status", path, true); }
stdfs::file_status status(const Path& path, std::error_code& error) noexcept { return read_status(path, true, error); }
stdfs::file_status symlink_status(const Path& path) { return status_or_throw("symlink_status", path, false); }
stdfs::file_status symlink_status(const Path& path, std::error_code& error) noexcept {
  return read_status(path, false, error);
}

// Links are followed, and only a regular file has a size here; a folder gives is_a_directory and a
// device, FIFO or socket gives not_supported. Each failure returns the largest uintmax_t, so
// `error` has to be looked at before the number is used.
std::uintmax_t file_size(const Path& path, std::error_code& error) noexcept {
  struct stat info {};
  if (env().stat(path.c_str(), &info) != 0) {
    error = last_error();
    return static_cast<std::uintmax_t>(-1);
  }
  if (S_ISDIR(info.st_mode)) {
    error = std::make_error_code(std::errc::is_a_directory);
    return static_cast<std::uintmax_t>(-1);
  }
  if (!S_ISREG(info.st_mode)) {
    error = std::make_error_code(std::errc::not_supported);
    return static_cast<std::uintmax_t>(-1);
  }
  error.clear();
  return static_cast<std::uintmax_t>(info.st_size);
}
std::uintmax_t file_size(const Path& path) {
  std::error_code error;
  // The fs:: is needed. A std::filesystem path as argument also brings in the std::filesystem
  // function of this name by argument-dependent lookup, and the unqualified call would be
  // ambiguous. The other throwing forms qualify their calls for the same reason.
  const std::uintmax_t size = fs::file_size(path, error);
  return or_throw("cannot get file size", path, error, size);
}

stdfs::file_time_type last_write_time(const Path& path, std::error_code& error) noexcept {
  struct stat info {};
  if (env().stat(path.c_str(), &info) != 0) {
    error = last_error();
    // The earliest time there is stands in for a failure, so a caller that ignores `error` sees a
    // very old file.
    return stdfs::file_time_type::min();
  }
  error.clear();
  return time_of(info.st_mtim);
}
stdfs::file_time_type last_write_time(const Path& path) {
  std::error_code error;
  const stdfs::file_time_type written = fs::last_write_time(path, error);
  return or_throw("cannot get file time", path, error, written);
}

Path canonical(const Path& path, std::error_code& error) {
  Path resolved;
  if (path.empty()) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return {};
  }
  // realpath needs every component to exist; a path whose end may be missing belongs in
  // weakly_canonical.
  if (!resolve(path, resolved)) {
    error = last_error();
    return {};
  }
  error.clear();
  return resolved;
}
Path canonical(const Path& path) {
  std::error_code error;
  Path resolved = fs::canonical(path, error);
  return or_throw("cannot make canonical path", path, error, std::move(resolved));
}

// The longest leading part that exists made canonical, the rest appended as written,
// the whole made lexically normal.
Path weakly_canonical(const Path& path, std::error_code& error) {
  error.clear();
  Path found;
  auto part = path.begin();
  // Grows `found` one component at a time until one is missing. For "/a/nope/../x" with only /a
  // there, it stops at "nope" with `found` at "/a"; the rest is appended to give "/a/nope/../x",
  // which normalizes to "/a/x".
  for (; part != path.end(); ++part) {
    Path longer = found / *part;
    const stdfs::file_status status = read_status(longer, true, error);
    // A component that could not be checked, for instance behind a folder without search
    // permission, ends the whole call with its error; only a missing one ends the walk quietly.
    if (!stdfs::status_known(status)) return {};
    if (!stdfs::exists(status)) {
      error.clear();
      break;
    }
    found = std::move(longer);
  }
  // `found` is empty when the first component of a relative path is already missing. canonical
  // would fail on it, so it is passed by and the result stays relative.
  if (!found.empty()) {
    found = fs::canonical(found, error);
    if (error) return {};
  }
  for (; part != path.end(); ++part) found /= *part;
  return found.lexically_normal();
}
Path weakly_canonical(const Path& path) {
  std::error_code error;
  Path resolved = fs::weakly_canonical(path, error);
  return or_throw("cannot make weakly canonical path", path, error, std::move(resolved));
}

// The working folder is the process's, not a question to the disk.
Path absolute(const Path& path) { return stdfs::absolute(path); }
Path absolute(const Path& path, std::error_code& error) { return stdfs::absolute(path, error); }
Path current_path() { return stdfs::current_path(); }
Path current_path(std::error_code& error) { return stdfs::current_path(error); }

Path read_symlink(const Path& path, std::error_code& error) {
  std::string target(PATH_MAX, '\0');
  for (;;) {
    const ssize_t length = env().readlink(path.c_str(), target.data(), target.size());
    if (length < 0) {
      error = last_error();
      return {};
    }
    // readlink cuts a long target without saying so and adds no NUL, so a result that fills the
    // buffer may be incomplete. With 4096 bytes, a length of 4095 is accepted and 4096 is read
    // again into 8192.
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      break;
    }
    target.resize(target.size() * 2);
  }
  error.clear();
  return target;
}
Path read_symlink(const Path& path) {
  std::error_code error;
  Path target = fs::read_symlink(path, error);
  return or_throw("read_symlink", path, error, std::move(target));
}

// As std::filesystem does: TMPDIR (or its fellows), else /tmp, which must be a folder.
Path temp_directory_path(std::error_code& error) {
  Path folder = "/tmp";
  for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    // The first variable that is set and not empty decides, even when it names no folder: the call
    // then fails instead of trying the next variable or /tmp.
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
      folder = value;
      break;
    }
  }
  if (!stdfs::is_directory(read_status(folder, true, error))) {
    // read_status leaves its own error for a missing path, which is kept; something that exists
    // but is no folder leaves none, so one is set here.
    if (!error) error = std::make_error_code(std::errc::not_a_directory);
    return {};
  }
  return folder;
}
Path temp_directory_path() {
  std::error_code error;
  Path folder = temp_directory_path(error);
  return or_throw("temp_directory_path", folder, error, folder);
}

// Walks up from `path` to the first folder that exists, then makes the missing ones from the
// outside in. With only "a" there, "a/b/c" collects "a/b/c" and "a/b" and makes them in reverse.
// True when at least one folder was made; false with no error when all were there. Folders made
// before a failure stay.
bool create_directories(const Path& path, std::error_code& error) {
  error.clear();
  if (path.empty()) {
    error = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  // The folders to make, the innermost first, up to the first that exists.
  std::vector<Path> missing;
  for (Path at = path;;) {
    if (!at.has_filename() && at.has_relative_path()) {  // "a/b/": its folder is "a/b"
      at = at.parent_path();
      continue;
    }
    const stdfs::file_status status = read_status(at, true, error);
    if (stdfs::is_directory(status)) {
      error.clear();
      break;
    }
    if (stdfs::exists(status)) {
      error = std::make_error_code(std::errc::not_a_directory);
      return false;
    }
    // Any status other than not_found is a failed check, and read_status has already put its
    // reason in `error`.
    if (status.type() != stdfs::file_type::not_found) return false;
    error.clear();
    missing.push_back(at);
    Path parent = at.parent_path();
    // An empty parent means the working folder holds this component, and a parent equal to the
    // path is the root; neither leaves anything further up to check.
    if (parent.empty() || parent == at) break;
    at = std::move(parent);
  }
  bool made = false;
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    if (env().mkdir(folder->c_str(), 0777) == 0) {
      made = true;
      continue;
    }
    const int error_number = errno;
    std::error_code ignored;
    // The name can be taken by now because another process made the folder after the check, or
    // because it is one like "a/..", which exists as soon as "a" does. A folder there is as good
    // as one made here; `ignored` keeps this check out of the caller's error.
    if (error_number == EEXIST && stdfs::is_directory(read_status(*folder, true, ignored))) continue;
    error.assign(error_number, std::generic_category());
    return false;
  }
  return made;
}
bool create_directories(const Path& path) {
  std::error_code error;
  const bool made = fs::create_directories(path, error);
  return or_throw("cannot create directories", path, error, made);
}

bool remove(const Path& path, std::error_code& error) noexcept {
  // On Linux unlink answers EISDIR for a folder, and only then is rmdir tried. errno below is
  // therefore rmdir's when both ran, such as ENOTEMPTY for a folder that still holds something. A
  // link is removed itself, not what it leads to.
  if (env().unlink(path.c_str()) == 0 || (errno == EISDIR && env().rmdir(path.c_str()) == 0)) {
    error.clear();
    return true;
  }
  if (errno == ENOENT) {
    error.clear();
    return false;
  }
  error = last_error();
  return false;
}
bool remove(const Path& path) {
  std::error_code error;
  const bool removed = fs::remove(path, error);
  return or_throw("cannot remove", path, error, removed);
}

namespace {

// Removes the contents before the folder, since rmdir takes only an empty one, and stops at the
// first error. `removed` counts each entry really removed: a folder with two files and a subfolder
// holding one file adds 5. `error` must be clear on entry.
void remove_tree(const Path& path, std::uintmax_t& removed, std::error_code& error) {
  struct stat info {};
  // lstat, so that a link to a folder is removed as a link and the folder behind it keeps its
  // contents.
  if (env().lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) error = last_error();
    return;
  }
  if (S_ISDIR(info.st_mode)) {
    for (const Entry& entry : folder_entries(path, stdfs::directory_options::none, error)) {
      // The listing is complete before the loop starts, so an error on the first pass means it
      // broke off partway; nothing of this folder has been removed yet.
      if (error) return;
      remove_tree(entry.path(), removed, error);
      if (error) return;
    }
    // Catches a listing that failed without giving a single entry, where the loop body never ran.
    if (error) return;
  }
  if (fs::remove(path, error)) ++removed;
}

}  // namespace

std::uintmax_t remove_all(const Path& path, std::error_code& error) {
  error.clear();
  std::uintmax_t removed = 0;
  remove_tree(path, removed, error);
  // The count is given up on an error, though entries removed before it are gone.
  return error ? static_cast<std::uintmax_t>(-1) : removed;
}
std::uintmax_t remove_all(const Path& path) {
  std::error_code error;
  const std::uintmax_t removed = fs::remove_all(path, error);
  return or_throw("cannot remove all", path, error, removed);
}

// rename(2) replaces an existing file at `to`; rename_no_replace is the call that refuses a taken
// name.
void rename(const Path& from, const Path& to, std::error_code& error) noexcept {
  if (env().rename(from.c_str(), to.c_str()) == 0) {
    error.clear();
  } else {
    error = last_error();
  }
}
void rename(const Path& from, const Path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (error) throw stdfs::filesystem_error("cannot rename", from, to, error);
}

// Copies the bytes of a regular file and its permissions; what to do when `to` exists
// is `options`' (skip, overwrite, update when older), else it fails with EEXIST.
bool copy_file(const Path& from, const Path& to, stdfs::copy_options options, std::error_code& error) {
  error.clear();
  struct stat source {};
  if (env().stat(from.c_str(), &source) != 0) {
    error = last_error();
    return false;
  }
  if (!S_ISREG(source.st_mode)) {
    error = std::make_error_code(std::errc::not_supported);
    return false;
  }
  struct stat target {};
  const bool target_exists = env().stat(to.c_str(), &target) == 0;
  // Only ENOENT makes the target count as free; any other failed stat leaves unknown what is
  // there, so the copy ends before anything is opened.
  if (!target_exists && errno != ENOENT) {
    error = last_error();
    return false;
  }
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  if (target_exists) {
    // The same device and inode mean one file under two names, by a hard link or a symbolic one.
    // It must be refused before the open, because O_TRUNC would empty the source.
    if (source.st_dev == target.st_dev && source.st_ino == target.st_ino) {
      error = std::make_error_code(std::errc::file_exists);
      return false;
    }
    if (!S_ISREG(target.st_mode)) {
      error = std::make_error_code(std::errc::not_supported);
      return false;
    }
    using enum stdfs::copy_options;
    if ((options & skip_existing) != none) return false;
    if ((options & update_existing) != none) {
      // Equal times count as up to date, so only a strictly newer source is copied.
      if (time_of(source.st_mtim) <= time_of(target.st_mtim)) return false;
    } else if ((options & overwrite_existing) == none) {
      error = std::make_error_code(std::errc::file_exists);
      return false;
    }
    flags |= O_TRUNC;
  } else {
    // With O_EXCL a file that appeared since the stat is not overwritten, and a dangling link at
    // `to`, which stat reports as missing, is not written through; the open fails with EEXIST in
    // both cases.
    flags |= O_EXCL;
  }
  OwnedFd in(env().open(from.c_str(), O_RDONLY | O_CLOEXEC, 0));
  if (!in) {
    error = last_error();
    return false;
  }
  OwnedFd out(env().open(to.c_str(), flags, source.st_mode & 07777));
  if (!out) {
    error = last_error();
    return false;
  }
  // The mode given to open is narrowed by the umask and has no effect on a file that already
  // exists, so the permissions are set again on the descriptor.
  if (env().fchmod(out.get(), source.st_mode & 07777) != 0) {
    error = last_error();
    return false;
  }
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read_some(in.get(), buffer, sizeof buffer);
    if (got < 0) {
      error = last_error();
      return false;
    }
    if (got == 0) break;
    if (const int error_number = write_all(out.get(), std::string_view(buffer, static_cast<std::size_t>(got)));
        error_number != 0) {
      error.assign(error_number, std::generic_category());
      return false;
    }
  }
  // Closed by hand because the destructor has no way to report a close that fails.
  if (const int error_number = out.close(); error_number != 0) {
    error.assign(error_number, std::generic_category());
    return false;
  }
  return true;
}
bool copy_file(const Path& from, const Path& to, stdfs::copy_options options) {
  std::error_code error;
  const bool copied = fs::copy_file(from, to, options, error);
  if (error) throw stdfs::filesystem_error("cannot copy file", from, to, error);
  return copied;
}

void create_symlink(const Path& target, const Path& link, std::error_code& error) noexcept {
  if (env().symlink(target.c_str(), link.c_str()) == 0) {
    error.clear();
  } else {
    error = last_error();
  }
}
void create_symlink(const Path& target, const Path& link) {
  std::error_code error;
  fs::create_symlink(target, link, error);
  if (error) throw stdfs::filesystem_error("cannot create symlink", target, link, error);
}

namespace {

// The entry `name` of the open folder `folder` at `path`, with the status read now.
bool read_entry(DIR* folder, const Path& path, const char* name, Entry& out, std::error_code& error) {
  struct stat own {};
  // The name is looked up in the open folder rather than through `path`, so the entry belongs to
  // the folder being listed even if that was renamed meanwhile.
  if (env().fstatat(::dirfd(folder), name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;  // gone since the listing read it
    error = last_error();
    return false;
  }
  // For anything but a link, the entry and what it leads to are the same, and one stat serves for
  // both.
  struct stat followed = own;
  stdfs::file_status leads_to = status_of(own);
  if (S_ISLNK(own.st_mode)) {
    if (env().fstatat(::dirfd(folder), name, &followed, 0) == 0) {
      leads_to = status_of(followed);
    } else {
      // A link that cannot be followed is still listed: it leads to not_found when dangling and to
      // unknown otherwise, for instance when its destination may not be searched. The zeroed stat
      // gives it size 0 and the epoch as its time.
      leads_to = stdfs::file_status(is_missing(errno) ? stdfs::file_type::not_found : stdfs::file_type::unknown);
      followed = {};
    }
  }
  out = Entry(path / name, status_of(own), leads_to, static_cast<std::uintmax_t>(followed.st_size),
              time_of(followed.st_mtim));
  return true;
}

// Appends the entries of `path` to `entries`, and when `descend`, each folder's own
// after it, depth first.
void list_folder(const Path& path, stdfs::directory_options options, bool descend, std::vector<Entry>& entries,
                 std::error_code& error) {
  using enum stdfs::directory_options;
  // `error` has to be clear on entry, because nothing here clears it and the loop takes a set one
  // as a failure of its own; folder_entries and tree_entries see to that.
  DIR* folder = env().opendir(path.c_str());
  if (folder == nullptr) {
    if (errno == EACCES && (options & skip_permission_denied) != none) return;
    error = last_error();
    return;
  }
  for (;;) {
    // readdir returns null both at the end and on a failure, and leaves errno alone at the end, so
    // only a zero set before each call tells them apart.
    errno = 0;
    const dirent* item = env().readdir(folder);
    if (item == nullptr) {
      if (errno != 0) error = last_error();
      break;
    }
    const std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    Entry entry;
    if (!read_entry(folder, path, item->d_name, entry, error)) {
      if (error) break;
      continue;
    }
    entries.push_back(entry);
    if (!descend) continue;
    // A link to a folder is listed like any entry but entered only with follow_directory_symlink.
    const bool into = entry.is_symlink() ? (options & follow_directory_symlink) != none && entry.is_directory()
                                         : entry.is_directory();
    if (!into) continue;
    // This folder stays open during the descent, so a tree holds one open folder for each level.
    list_folder(entry.path(), options, true, entries, error);
    if (error) break;
  }
  // Errors inside the loop break rather than return, so that the folder is closed on those paths
  // too.
  env().closedir(folder);
}

}  // namespace

std::vector<Entry> folder_entries(const Path& path, stdfs::directory_options options) {
  std::error_code error;
  std::vector<Entry> entries = folder_entries(path, options, error);
  if (error) throw stdfs::filesystem_error("directory iterator cannot open directory", path, error);
  return entries;
}

// On an error the entries read before it are returned as well, so a caller has to check `error`
// before taking the list as complete. The throwing form drops them.
std::vector<Entry> folder_entries(const Path& path, stdfs::directory_options options, std::error_code& error) {
  error.clear();
  std::vector<Entry> entries;
  list_folder(path, options, false, entries, error);
  return entries;
}

std::vector<Entry> folder_entries(const Path& path, std::error_code& error) {
  return folder_entries(path, stdfs::directory_options::none, error);
}

// A folder comes before its contents in the result. An error anywhere below ends the whole walk,
// except for folders passed over with skip_permission_denied.
std::vector<Entry> tree_entries(const Path& path, stdfs::directory_options options, std::error_code& error) {
  error.clear();
  std::vector<Entry> entries;
  list_folder(path, options, true, entries, error);
  return entries;
}

// A failed open gives an empty OwnedFd and leaves the reason in errno, to be read before any other
// call.
OwnedFd open_file(const Path& path, int flags, unsigned mode) noexcept {
  return OwnedFd(env().open(path.c_str(), flags, mode));
}

}  // namespace zenip::fs
