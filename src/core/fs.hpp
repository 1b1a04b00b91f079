#pragma once
// The file-system layer: every file the system writes and every descriptor it holds
// goes through here, and its raw calls go through the Env in use (core/env.hpp), where
// a test can put a disk that fails or loses what was not synced. File operations fail with the contexts every failure names:
// "reading ", "writing ", "creating ", "removing " + path, then the system's text.
//
// The pieces:
// - `OwnedFd`, an open descriptor closed when dropped (the one such type);
// - `write_all` and `read_some`, the loops that retry interrupted and short calls
//   (nothing else outside the socket and process code retries EINTR);
// - `replace_file`, the one atomic replace: the bytes go to a temporary sibling whose
//   name no other writer uses, created with O_CREAT|O_EXCL|O_NOFOLLOW so a file or
//   link planted at that name is never opened, then renamed over the target;
//   `FileReplacement` is the same replace for writers that write their file piece by
//   piece, or go on writing it once it is in place.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::fs {

// An open file descriptor (or none, -1) that closes itself.
class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) noexcept : fd_(fd) {}
  OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept;
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd();

  int get() const noexcept { return fd_; }
  explicit operator bool() const noexcept { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() noexcept;
  // Closes the held descriptor (if any) and holds `fd`.
  void reset(int fd = -1) noexcept;
  // Closes now; the error number of the close, or 0. For writers, whose last data
  // may fail only at the close.
  int close() noexcept;

 private:
  int fd_ = -1;
};

// Writes all of `bytes`, retrying short and interrupted writes. The error number, or 0.
int write_all(int fd, std::string_view bytes) noexcept;

// One read, retried while interrupted; as ::read otherwise.
ssize_t read_some(int fd, void* buffer, std::size_t size) noexcept;

// Reads `fd` to its end, appending to `out`. The error number, or 0.
int read_all(int fd, std::string& out);

// The whole file. Fails with "reading <path>: <system text>".
std::string read_file(const std::filesystem::path& path);

// The whole file, or nothing when it does not exist. Other failures as read_file.
std::optional<std::string> read_file_if_exists(const std::filesystem::path& path);

// The whole file when it is a regular file that can be read; nothing for anything
// else (a FIFO, a device such as /dev/zero, a folder, a missing or unreadable path),
// so no outside path can hold the reader. Opening never blocks.
std::optional<std::string> read_regular_file(const std::filesystem::path& path);
// The same, reading at most `limit` bytes (a longer file gives its first `limit`).
std::optional<std::string> read_regular_file_prefix(const std::filesystem::path& path, std::size_t limit);

// How `replace_file` writes.
struct ReplaceOptions {
  unsigned mode = 0644;      // the new file's permission bits
  bool exact_mode = true;    // set exactly (false: narrowed by the process's umask)
  bool flush = true;         // flushed to disk before the rename, the folder after it
  bool keep_existing = false;  // never replace a file at the target: fails with EEXIST instead
  // Large files: each mebibyte starts on its way to the disk as soon as it is written,
  // so the flush at the end has little left and other files' flushes meanwhile do not
  // queue behind the whole file.
  bool trickle = false;
};

// Why `replace_file` failed: writing the temporary file, or renaming it over the target.
struct ReplaceFailure {
  enum class Step { writing, replacing };
  Step step = Step::writing;
  int error_number = 0;
  std::filesystem::path temporary;  // the name that was (to be) written
};

// Replaces `target` with `bytes` so readers see the old file or the new one, never a
// part: a temporary sibling (`temporary_sibling`) is created exclusively and never
// through a link, written whole, optionally flushed, and renamed over the target (the
// rename replaces a link at the target instead of following it; with `keep_existing`
// the new file is linked in only where nothing is). A failure removes the
// temporary file and is returned; the target is then unchanged.
std::optional<ReplaceFailure> replace_file(const std::filesystem::path& target, std::string_view bytes,
                                           const ReplaceOptions& options = {});

// The atomic replace of `replace_file` for a writer that streams its bytes: the
// temporary file is made as replace_file makes it (read-write), written through
// `fd()`, and put in place by `put_in_place`; dropped before that, it is removed.
// With `unnamed`, the file has no name until it is put in place (an unnamed file of
// the folder, where the file system has them), so a crash leaves nothing behind.
class FileReplacement {
 public:
  // What becomes of the descriptor once the file is in place.
  enum class After { close, keep_open };

  // No file: putting it in place fails.
  FileReplacement();
  // The temporary file for `target`; `failure()` tells when it could not be made.
  explicit FileReplacement(const std::filesystem::path& target, ReplaceOptions options = {}, bool unnamed = false);
  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  const std::optional<ReplaceFailure>& failure() const { return failure_; }
  int fd() const { return fd_.get(); }
  // The temporary file's name; empty while it has none.
  const std::filesystem::path& temporary() const { return temporary_; }

  // Flushes the file (when the options say so), closes it unless kept open, and puts
  // it in place of `target`, which must lie in the folder of the target it was made
  // for (the first, when none is given). A failure removes the temporary file and is
  // returned; the target is then unchanged. Once only.
  std::optional<ReplaceFailure> put_in_place(After after = After::close);
  std::optional<ReplaceFailure> put_in_place(const std::filesystem::path& target, After after = After::close);

  // The descriptor kept open by `put_in_place`, now of the file in place.
  OwnedFd take_fd() { return std::move(fd_); }

 private:
  void remove_temporary() noexcept;

  std::filesystem::path target_;
  ReplaceOptions options_;
  OwnedFd fd_;
  std::filesystem::path temporary_;  // empty while the file has no name
  std::optional<ReplaceFailure> failure_;
  bool placed_ = false;
};

// replace_file, flushed, failing with "writing <path>: <system text>". `mode` sets the
// new file's permission bits exactly (0600 for files with secrets).
void write_file_atomic(const std::filesystem::path& path, std::string_view bytes, unsigned mode = 0644);

// Creates `path` only when nothing is there yet and writes `bytes` into it. False
// when an entry already has that name (nothing is written then). A file it created
// and could not fill is removed again. Fails with "creating <path>: <system text>".
// Never through a link: one planted at `path` is an entry, so false. The bytes and the
// name are on the disk (the file and its folder synced) when it returns true.
bool create_new_file(const std::filesystem::path& path, std::string_view bytes, unsigned mode = 0644);

// Renames `from` to `to` only where `to` is free: 0, or the error number (EEXIST for a
// taken name). A file system without RENAME_NOREPLACE gets a hard link and an unlink
// of `from` instead, which refuses a taken name just the same.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;

// Flushes the folder that holds `entry`: a name made, renamed or removed there reaches
// the disk only with its folder. A folder that cannot be opened or flushed (some file
// systems refuse) leaves the name as the system keeps it.
void flush_folder_of(const std::filesystem::path& entry);

// The temporary sibling of `target` that a writer takes as its `number`-th: hidden,
// named after the target, the process id and the number, ending in ".tmp"
// (.state.json.4242-7.tmp). Numbers come from one counter of the process, so no two
// writers, in this process or another, share a name.
std::filesystem::path temporary_sibling(const std::filesystem::path& target, std::uint64_t number);

// Removes the temporary siblings of `target` (named as `temporary_sibling` names them)
// whose process no longer runs: what a writer killed in the middle of a write left.
// Those of a live process, this one included, are its writer's own and stay, as do
// entries that are no plain file and every other name. Answers how many it removed.
std::size_t remove_dead_temporaries(const std::filesystem::path& target);

// A temporary name already taken (by a file, a link or a folder) is passed over for
// the next number; this many taken names in a row fail the write.
inline constexpr int temporary_attempts = 1000;

// How many temporary names this process has taken so far: the next writer takes this
// number (or a later one, when a name is already there).
std::uint64_t temporaries_taken();

// Whether `path` starts with `prefix`, compared component by component as written
// ("/a/bc" does not start with "/a/b"); an empty prefix starts nothing.
bool path_starts_with(const std::filesystem::path& path, const std::filesystem::path& prefix);

// Whether the file system can hold `name` as one entry of a folder: not empty, not "."
// or "..", no "/" and no NUL (the system's calls end a name at a NUL, so "x\0y" would
// become "x"), and at most NAME_MAX (255) bytes. Every name a caller gives for a file
// or folder is checked here before it is joined to a path.
bool can_hold_name(std::string_view name);

// Whether the file system can hold `path` as written: no NUL anywhere and every
// component one `can_hold_name` accepts (separators, "." and ".." aside).
bool can_hold_path(std::string_view path);

// Whether `path`, links followed, is a regular file that is no view of the system: not
// under /proc, /sys or /dev, nor on a proc or sysfs file system mounted elsewhere
// (/proc/self/environ reads as a regular file, and holds the process's secrets).
bool is_plain_regular_file(const std::filesystem::path& path);

// Whether `path` lies on a file system that shows the kernel's state (proc, sysfs)
// rather than files anyone writes: nothing there is a book's, and watching it is of no use.
bool on_system_view(const std::filesystem::path& path);

// Opens an existing regular file to append to it, never through a link. Fails with
// "opening <path>: <system text>".
OwnedFd open_append(const std::filesystem::path& path);

// Flushes a file's data, and what reading it back needs, to the disk: the error
// number, or 0. What an append is durable with.
int sync_data(int fd) noexcept;

// Cuts a file back to `size` bytes (what an append that failed halfway left behind):
// the error number, or 0.
int truncate_to(int fd, std::uint64_t size) noexcept;

// Creates a folder and its missing parents. Fails with "creating <path>: ...".
void create_dirs(const std::filesystem::path& path);

// Removes a file; a missing file is no failure. Fails with "removing <path>: ...".
void remove_file(const std::filesystem::path& path);

// Makes `path` the working directory. Fails with "changing into <path>: ...".
void change_dir(const std::filesystem::path& path);

}  // namespace zenip::fs
