#include "server/file_watcher/inotify_watcher.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "plugin/page_walk.hpp"
#include "core/env.hpp"

namespace zenip::server::file_watcher {

namespace {

constexpr std::string_view watch_target = "zenip::server::watcher";
constexpr std::uint32_t watch_mask = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB | IN_ONLYDIR;

std::string watch_limit() {
  const std::optional<std::string> limit = fs::read_regular_file("/proc/sys/fs/inotify/max_user_watches");
  const std::string_view number = limit ? text::trim_ascii(*limit) : std::string_view();
  return number.empty() ? "unknown" : std::string(number);
}

bool is_hidden(const std::filesystem::path& name) {
  auto text = name.filename().native();
  return !text.empty() && text[0] == '.';
}

// At most this many entries of a folder that appeared are handed in one by one; what
// it holds beyond them is handed in as a possible miss.
constexpr std::size_t held_entries_limit = 10000;

}  // namespace

InotifyWatcher::InotifyWatcher(Callback callback) : callback_(std::move(callback)) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);  // seam: watch
  if (fd_ < 0) throw Error::from_errno(errno).context("starting the file watcher");
  if (::pipe2(wake_, O_CLOEXEC) != 0) {
    int code = errno;
    os::close(fd_);
    throw Error::from_errno(code).context("starting the file watcher");
  }
  mounts_fd_ = fs::open_file("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC).release();
  mounts_wake_fd_ = fs::open_file("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC).release();
  mounts_changed();  // from now on
  mounts_ = read_mount_table();
  thread_ = std::thread([this] { run(); });
}

InotifyWatcher::~InotifyWatcher() {
  [[maybe_unused]] int written = fs::write_all(wake_[1], "\1");
  if (thread_.joinable()) thread_.join();
  os::close(fd_);
  os::close(wake_[0]);
  os::close(wake_[1]);
  if (mounts_fd_ >= 0) os::close(mounts_fd_);
  if (mounts_wake_fd_ >= 0) os::close(mounts_wake_fd_);
}

int InotifyWatcher::add_one(const std::filesystem::path& folder, const std::filesystem::path& root, bool recursive) {
  int descriptor = ::inotify_add_watch(fd_, folder.c_str(), watch_mask);  // seam: watch
  if (descriptor < 0) {
    if (errno == ENOSPC && !limit_logged_) {
      limit_logged_ = true;
      log::warn(watch_target,
                "out of file watches at {}: the system allows {} (fs.inotify.max_user_watches); changes below it "
                "are not seen",
                folder.string(), watch_limit());
    }
    return -errno;
  }
  // The system answers a folder watched already with its watch: it is this one's too.
  auto& holders = by_descriptor_[descriptor];
  auto same = std::find_if(holders.begin(), holders.end(),
                           [&](const Watched& held) { return held.root == root && held.folder == folder; });
  if (same == holders.end()) {
    holders.push_back(Watched{folder, root, recursive});
  } else {
    same->recursive = same->recursive || recursive;
  }
  return descriptor;
}

bool InotifyWatcher::add_tree(const std::filesystem::path& folder, const std::filesystem::path& root, bool recursive,
                              std::vector<FileChange>* held) {
  // A tree as large as / or /proc would take the user's every watch (shared by all of
  // the user's programs) and a long while: one watch takes at most as many folders as
  // one book walk enters.
  if (tree_budget_ == 0 || fs::on_system_view(folder)) return false;
  --tree_budget_;
  const int descriptor = add_one(folder, root, recursive);
  // A folder removed (or made a file) before it was reached holds nothing to miss: its
  // going is a change of the folder above it.
  if (descriptor == -ENOENT || descriptor == -ENOTDIR) return true;
  if (descriptor < 0) return false;
  return !recursive || add_below(folder, root, held);
}

// Watches the folders below `folder`; true when every one of them is watched (and,
// with `held`, every entry below it handed in).
bool InotifyWatcher::add_below(const std::filesystem::path& folder, const std::filesystem::path& root,
                               std::vector<FileChange>* held) {
  bool complete = true;
  std::error_code error;
  for (const auto& entry :
       fs::folder_entries(folder, std::filesystem::directory_options::skip_permission_denied, error)) {
    if (is_hidden(entry.path())) continue;
    // Its watch is in place: what is written there from now on is told by the system,
    // what was written before is told here.
    if (held != nullptr) {
      if (held_budget_ == 0) {
        complete = false;
      } else {
        --held_budget_;
        held->push_back({entry.path(), false});
      }
    }
    std::error_code kind_error;
    if (!entry.is_directory(kind_error) || entry.is_symlink(kind_error)) continue;
    if (!add_tree(entry.path(), root, true, held)) complete = false;
  }
  const bool gone = error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
  return complete && (!error || gone);
}

bool InotifyWatcher::watch(const std::filesystem::path& folder, bool recursive) {
  // /proc and /sys change with every process and device, not by anyone's edit: a book
  // of them is never reloaded for their churn.
  if (fs::on_system_view(folder)) return false;
  std::lock_guard guard(lock_);
  int descriptor = add_one(folder, folder, recursive);
  if (descriptor < 0) throw Error::from_errno(-descriptor);
  if (!recursive) return true;
  tree_budget_ = plugin::walk_folder_limit;
  return add_below(folder, folder);
}

void InotifyWatcher::unwatch(const std::filesystem::path& folder) {
  std::lock_guard guard(lock_);
  remove_root(folder);
}

void InotifyWatcher::remove_root(const std::filesystem::path& root) {
  for (auto it = by_descriptor_.begin(); it != by_descriptor_.end();) {
    // A folder another watch still reaches stays watched for it.
    const auto removed = std::erase_if(it->second, [&](const Watched& held) { return held.root == root; });
    if (removed > 0 && it->second.empty()) {
      ::inotify_rm_watch(fd_, it->first);  // seam: watch
      it = by_descriptor_.erase(it);
    } else {
      ++it;
    }
  }
}

void InotifyWatcher::changes_of(const inotify_event& event, std::vector<FileChange>& changes) {
  auto found = by_descriptor_.find(event.wd);
  if (found == by_descriptor_.end()) return;
  if (event.mask & IN_IGNORED) {
    const std::vector<Watched> gone = std::move(found->second);
    by_descriptor_.erase(found);
    for (const auto& watched : gone) {
      if (watched.folder == watched.root) changes.push_back({watched.folder, false, true});
    }
    return;
  }
  // A copy: watching a folder that appeared, or leaving a root that moved, changes the map.
  const std::vector<Watched> holders = found->second;
  std::vector<std::filesystem::path> told;
  for (const auto& watched : holders) {
    std::filesystem::path path = watched.folder;
    if (event.len > 0) path /= std::string(event.name);
    // A folder that appears inside a recursive watch is watched too, with what it holds.
    if (watched.recursive && (event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO)) &&
        !is_hidden(path)) {
      tree_budget_ = plugin::walk_folder_limit;
      held_budget_ = held_entries_limit;
      std::vector<FileChange> held;
      // What could not be watched below it goes unseen from now on.
      if (!add_tree(path, watched.root, true, &held)) changes.push_back({{}, true});
      for (auto& change : held) {
        if (std::find(told.begin(), told.end(), change.path) != told.end()) continue;
        told.push_back(change.path);
        changes.push_back(std::move(change));
      }
    }
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) path = watched.folder;
    if (std::find(told.begin(), told.end(), path) == told.end()) {
      told.push_back(path);
      changes.push_back({path, false});
    }
    // A watch follows its folder where it moves, and would tell of it under the old
    // path: a watched folder moved away is not watched any more.
    if ((event.mask & IN_MOVE_SELF) && watched.folder == watched.root) {
      remove_root(watched.root);
      changes.push_back({watched.folder, false, true});
    }
  }
}

void InotifyWatcher::handle_buffer(const char* data, std::size_t size) {
  std::vector<FileChange> changes;
  {
    std::lock_guard guard(lock_);
    for (std::size_t at = 0; at + sizeof(inotify_event) <= size;) {
      const auto* event = reinterpret_cast<const inotify_event*>(data + at);
      at += sizeof(inotify_event) + event->len;
      if (event->mask & IN_Q_OVERFLOW) {
        changes.push_back({{}, true});
        continue;
      }
      changes_of(*event, changes);
    }
  }
  for (const auto& change : changes) callback_(change);
}

// Reads the queue until it is empty and hands in what it held, under the read lock:
// another reader waits until these changes reached the callback.
void InotifyWatcher::read_queued(char* buffer, std::size_t size) {
  std::lock_guard reading(read_lock_);
  for (;;) {
    ssize_t n = fs::read_some(fd_, buffer, size);
    if (n <= 0) break;
    handle_buffer(buffer, static_cast<std::size_t>(n));
  }
}

// Whether the mount table changed since the last look (a look re-arms it).
bool InotifyWatcher::mounts_changed() {
  if (mounts_fd_ < 0) return false;
  pollfd mounts{mounts_fd_, POLLPRI, 0};
  return ::poll(&mounts, 1, 0) > 0 && (mounts.revents & (POLLPRI | POLLERR));
}

// Hands in what the mount table's changes since the last look mean for the watches,
// under the read lock as the queue is: a catch_up waits for a change the thread is
// handing in, and one that finds the table changed first hands it in itself.
void InotifyWatcher::look_at_mounts() {
  std::lock_guard reading(read_lock_);
  if (!mounts_changed()) return;
  auto table = read_mount_table();
  std::vector<FileChange> changes;
  if (!table || !mounts_) {
    changes.push_back({{}, true});  // where it changed cannot be told
  } else {
    const auto points = changed_mount_points(*mounts_, *table);
    std::lock_guard guard(lock_);
    changes = mount_changes(points);
  }
  mounts_ = std::move(table);
  for (const auto& change : changes) callback_(change);
}

std::vector<FileChange> InotifyWatcher::mount_changes(const std::vector<std::filesystem::path>& points) {
  std::vector<Watched> roots;
  for (const auto& [descriptor, holders] : by_descriptor_) {
    for (const auto& watched : holders) {
      if (watched.folder == watched.root) roots.push_back(watched);
    }
  }
  std::vector<FileChange> changes;
  for (const auto& root : roots) {
    // The table names folders as the system resolves them.
    std::error_code error;
    auto real = fs::canonical(root.root, error);
    if (error) real = root.root.lexically_normal();
    for (const auto& point : points) {
      // The root's path shows another folder now: its watch follows the one it had.
      if (fs::path_starts_with(real, point)) {
        remove_root(root.root);
        changes.push_back({root.root, false});
        changes.push_back({root.root, false, true});
        break;
      }
      if (!fs::path_starts_with(point, real)) continue;
      const auto rest = point.lexically_relative(real);
      const bool seen = root.recursive ? std::none_of(rest.begin(), rest.end(), is_hidden) : point.parent_path() == real;
      const auto folder = root.root / rest;
      if (!seen || fs::on_system_view(folder)) continue;
      changes.push_back({folder, false});
      std::error_code kind_error;
      if (root.recursive && fs::is_directory(folder, kind_error) && !watch_again_below(folder, root.root)) {
        changes.push_back({{}, true});  // what could not be watched below it goes unseen
      }
    }
  }
  return changes;
}

// The folders of a recursive watch at and below `folder` are watched as the path shows
// them now: those watched before lie on the file system mounted over, or on one gone.
bool InotifyWatcher::watch_again_below(const std::filesystem::path& folder, const std::filesystem::path& root) {
  for (auto it = by_descriptor_.begin(); it != by_descriptor_.end();) {
    const auto removed = std::erase_if(it->second, [&](const Watched& held) {
      return held.root == root && fs::path_starts_with(held.folder, folder);
    });
    if (removed > 0 && it->second.empty()) {
      ::inotify_rm_watch(fd_, it->first);  // seam: watch
      it = by_descriptor_.erase(it);
    } else {
      ++it;
    }
  }
  tree_budget_ = plugin::walk_folder_limit;
  return add_tree(folder, root, true);
}

void InotifyWatcher::catch_up() {
  look_at_mounts();
  alignas(inotify_event) char buffer[16 * 1024];
  read_queued(buffer, sizeof(buffer));
}

void InotifyWatcher::run() {
  alignas(inotify_event) char buffer[64 * 1024];
  pollfd fds[3] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}, {mounts_wake_fd_, POLLPRI, 0}};
  for (;;) {
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (fds[2].revents & (POLLPRI | POLLERR)) look_at_mounts();
    if (fds[0].revents & POLLIN) read_queued(buffer, sizeof(buffer));
  }
}

}  // namespace zenip::server::file_watcher
