#pragma once
// A file-change watcher over Linux inotify. inotify watches single folders, so a
// recursive watch walks the tree and adds every folder below it, and adds folders that
// appear later as they are created. Hidden folders below a watched root (.git and the
// like) are not walked: no change inside them ever counts for a document.
//
// One thread reads the notifications and hands each changed path to the callback
// (creation, modification, removal, moves in and out). When the kernel's queue
// overflows, changes were lost: the callback gets `overflow` instead, so the owner can
// check everything again rather than miss a change silently. Running out of watches
// is logged once, with the system's limit named.
//
// Thread safety: watch, unwatch and the destructor may be called from any thread; the
// callback runs on the watcher's own thread.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zenip::server::watch {

struct FileChange {
  std::filesystem::path path;  // empty for an overflow
  bool overflow = false;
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
  // (fs::on_system_view), whose changes are no one's edits.
  void watch(const std::filesystem::path& folder, bool recursive);
  // Stops watching the folder and, for a recursive watch, the folders added below it.
  void unwatch(const std::filesystem::path& folder);

 private:
  struct Watched {
    std::filesystem::path folder;
    std::filesystem::path root;  // the folder whose watch added it
    bool recursive = false;
  };
  void add_tree(const std::filesystem::path& folder, const std::filesystem::path& root, bool recursive);
  int add_one(const std::filesystem::path& folder, const std::filesystem::path& root, bool recursive);
  void run();
  void handle_buffer(const char* data, std::size_t size);

  Callback callback_;
  int fd_ = -1;
  int wake_[2] = {-1, -1};
  std::size_t tree_budget_ = 0;  // folders the recursive watch being added may still take
  std::mutex lock_;
  std::map<int, Watched> by_descriptor_;
  bool limit_logged_ = false;
  std::thread thread_;
};

}  // namespace zenip::server::watch
