#pragma once
// A file-change watcher over Linux inotify. inotify watches single folders, so a
// recursive watch walks the tree and adds every folder below it, and adds folders that
// appear later as they are created. Hidden folders below a watched root (.git and the
// like) are not walked: no change inside them ever counts for a document.
//
// One thread reads the notifications and hands each changed path to the callback
// (creation, modification, removal, moves in and out). When the kernel's queue
// overflows, changes were lost: the callback gets `overflow` instead, so the owner can
// check everything again rather than miss a change silently; so it does when a folder
// that appeared could not be watched (one already gone again held nothing to miss). When a folder given to `watch` itself goes away,
// its change is followed by one marked `lost`. Running out of watches is logged once,
// with the system's limit named.
//
// A folder that appears inside a recursive watch is watched at once, with the folders
// below it, and what it already holds is handed in as changed too: whatever was
// written there before its watch was added is seen like what is written later.
//
// The system keeps one watch per folder, whoever asks for it: a folder that two
// watches reach (a book's tree and a document's own folder in it, a book inside another
// one) is followed for each of them, under each one's path, and a folder made there is
// watched for each recursive one; unwatching one leaves the folder watched for the
// other.
//
// A file system mounted or unmounted changes what a folder's path shows without any
// notification of its watch, so the watcher follows the mount table too, and only
// where it concerns a watch: a mount on a folder inside a recursive watch, or right in
// a watched folder, is a change of that folder (a recursive watch then watches what it
// shows now); one on or above a folder given to `watch` loses that watch. Mounts
// elsewhere on the machine change nothing.
//
// `catch_up` hands in on the caller's thread what the system has queued so far, after
// whatever the watcher's own thread is handing in: when it returns, every change made
// before the call has reached the callback.
//
// Thread safety: watch, unwatch and the destructor may be called from any thread; the
// callback runs on the watcher's own thread.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/file_watcher/mount_table.hpp"

struct inotify_event;

namespace zenip::server::file_watcher {

struct FileChange {
  std::filesystem::path path;  // empty for an overflow
  bool overflow = false;
  // The folder given to `watch` is gone (removed, moved away, unmounted) and no longer
  // watched: a folder made again at its path is not seen until it is watched again.
  bool lost = false;
};

class InotifyWatcher {
 public:
  using Callback = std::function<void(const FileChange&)>;
  // Fails (a zenip::Error) when inotify cannot be set up.
  explicit InotifyWatcher(Callback callback);
  ~InotifyWatcher();
  InotifyWatcher(const InotifyWatcher&) = delete;
  InotifyWatcher& operator=(const InotifyWatcher&) = delete;

  // Watches the folder (with every folder below it when recursive). Fails with the
  // system's reason when the folder itself cannot be watched; folders below it that
  // cannot be watched are skipped, and so are folders of /proc and /sys
  // (fs::on_system_view), whose changes are no one's edits. True when every folder
  // below it (hidden ones left out) is watched.
  bool watch(const std::filesystem::path& folder, bool recursive);
  // Hands every change queued so far to the callback, on this thread.
  void catch_up();
  // Stops watching the folder and, for a recursive watch, the folders added below it.
  void unwatch(const std::filesystem::path& folder);

 private:
  struct Watched {
    std::filesystem::path folder;
    std::filesystem::path root;  // the folder whose watch added it
    bool recursive = false;
  };
  // `held`, when given, gets what the folders below hold (a folder that appeared).
  bool add_tree(const std::filesystem::path& folder, const std::filesystem::path& root, bool recursive,
                std::vector<FileChange>* held = nullptr);
  bool add_below(const std::filesystem::path& folder, const std::filesystem::path& root,
                 std::vector<FileChange>* held = nullptr);
  // The changes of one event, for each watch that holds its folder.
  void changes_of(const struct inotify_event& event, std::vector<FileChange>& changes);  // with lock_ held
  void read_queued(char* buffer, std::size_t size);
  bool mounts_changed();
  void look_at_mounts();
  std::vector<FileChange> mount_changes(const std::vector<std::filesystem::path>& points);  // with lock_ held
  bool watch_again_below(const std::filesystem::path& folder, const std::filesystem::path& root);  // with lock_ held
  int add_one(const std::filesystem::path& folder, const std::filesystem::path& root, bool recursive);
  void run();
  void handle_buffer(const char* data, std::size_t size);
  void remove_root(const std::filesystem::path& root);  // with lock_ held

  Callback callback_;
  int fd_ = -1;
  int wake_[2] = {-1, -1};
  // /proc/self/mountinfo, which polls as changed after a mount: looked at under the
  // read lock, and a second one opened for the thread's wait (each open file keeps its
  // own "changed since my last look", and a look re-arms it).
  int mounts_fd_ = -1;
  int mounts_wake_fd_ = -1;
  std::mutex read_lock_;  // one reader of the queue at a time, held until it is handed in
  std::optional<MountTable> mounts_;  // guarded by read_lock_: the table last looked at
  std::size_t tree_budget_ = 0;  // folders the recursive watch being added may still take
  std::size_t held_budget_ = 0;  // entries of a folder that appeared that may still be handed in
  std::mutex lock_;
  // Each system watch, with every watch given to `watch` that reaches its folder.
  std::map<int, std::vector<Watched>> by_descriptor_;
  bool limit_logged_ = false;
  std::thread thread_;
};

}  // namespace zenip::server::file_watcher
