#include "server/file_watcher/document_watcher.hpp"

#include "core/env.hpp"
#include "core/fs_ops.hpp"
#include "server/dictation_feature/dictionary_builds.hpp"

#include <algorithm>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <condition_variable>
#include <fmt/format.h>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "book/book_cache.hpp"
#include "core/error.hpp"
#include "core/log.hpp"
#include "server/async/broadcast.hpp"
#include "server/async/runtime.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/filing.hpp"
#include "server/documents/file_watch.hpp"
#include "server/documents/hand_edits.hpp"
#include "server/documents/pages_migration.hpp"
#include "server/state/server_state.hpp"
#include "server/file_watcher/file_fingerprint.hpp"
#include "server/file_watcher/inotify_watcher.hpp"

namespace zenip::server::file_watcher {

namespace {

constexpr std::string_view watcher_target = "zenip::server::watcher";
// Changes within this window from the first one are handled as one batch.
constexpr auto change_window = std::chrono::milliseconds(120);
// How often a watched folder that went away is looked for again.
constexpr auto lost_retry = std::chrono::seconds(1);

// The resource files books name in folders that are watched only for them, and those
// folders, each as given and in canonical form.
struct NamedFiles {
  std::set<std::filesystem::path> files;
  std::set<std::filesystem::path> folders;
};

// A change in a folder watched only for the files books name there counts only for
// those files; a change anywhere else always counts.
bool keep_changed_path(const NamedFiles& named, const std::filesystem::path& path) {
  if (!path.has_parent_path() || named.folders.empty() || !named.folders.contains(path.parent_path())) return true;
  return named.files.contains(path);
}

bool lies_inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto rest = path.lexically_relative(folder);
  return !rest.empty() && *rest.begin() != "..";
}

// The watcher's shared parts: the pending batch, the change loop's thread, the inotify
// handle and the watch set last applied to it.
// The watcher also keeps the book cache informed (BookCache::follow_watcher), so that a
// book whose files it follows is answered without stamping them.
class DocumentWatcher : public std::enable_shared_from_this<DocumentWatcher> {
 public:
  explicit DocumentWatcher(std::shared_ptr<ServerState> state) : state_(std::move(state)) {
    // Runs on the inotify thread, or on a thread catching up before a book lookup: it
    // takes no lock but the watcher's and the cache's own.
    inotify_ = std::make_unique<InotifyWatcher>([this](const FileChange& change) {
      if (change.overflow) {
        state_->books.note_missed();
        recheck_all();
      } else if (change.lost) {
        lose(change.path);
      } else {
        state_->books.note_changed(change.path);
        push(change.path);
      }
    });
    loop_ = std::thread([this] { change_loop(); });
  }

  ~DocumentWatcher() {
    state_->books.stop_following();
    {
      std::lock_guard guard(lock_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (loop_.joinable()) loop_.join();
    inotify_.reset();
  }

  // Follows the state: the watch set brought in line with the open documents, and the
  // documents' files checked again when it changed (`first`: checked again anyway). The
  // watch-list task and an open answering its caller both come here, one at a time.
  void follow_state(bool first = false) {
    std::lock_guard hold(follow_lock_);
    if (refresh() || first) {
      tell_book_cache();
      resync();
    }
  }

 private:
  // Brings the watched folders in line with the open documents; true when they changed.
  // A watched folder that went away counts as not watched, so it is watched anew once
  // it is back.
  bool refresh() {
    std::map<std::filesystem::path, std::uint64_t> lost;
    {
      std::lock_guard guard(lock_);
      lost = lost_;
    }
    std::erase_if(applied_, [&](const WatchedPath& entry) { return lost.contains(entry.path); });
    std::erase_if(complete_, [&](const WatchedPath& entry) { return lost.contains(entry.path); });
    auto wanted = wanted_folders();
    std::set<std::filesystem::path> watching;
    const bool changed = wanted != applied_ && apply(wanted, lost, watching);
    settle_lost(lost, wanted, watching);
    // What changed in a folder while it was not watched is not known: all of it may have.
    std::vector<std::filesystem::path> found_again;
    for (const auto& [path, times] : lost) {
      if (watching.contains(path)) found_again.push_back(path);
    }
    if (!found_again.empty()) push_all(found_again);
    return changed;
  }

  // The folders the open documents want watched. A folder watched only for the
  // resource files books name in it gets a filter, so that the other files there do not
  // count as changes.
  std::set<WatchedPath> wanted_folders() {
    const auto wanted_list = watched_paths(*state_);
    std::set<WatchedPath> wanted(wanted_list.begin(), wanted_list.end());
    NamedFiles named;
    for (const auto& file : outside_resource_files(*state_)) {
      const auto folder = file.parent_path();
      std::error_code error;
      if (!fs::is_directory(folder, error)) continue;
      const bool covered = std::any_of(wanted.begin(), wanted.end(), [&](const WatchedPath& entry) {
        return entry.path == folder || (entry.recursive && lies_inside(folder, entry.path));
      });
      if (covered && !named.folders.contains(folder)) continue;
      auto canonical = fs::canonical(folder, error);
      if (error) canonical = folder;
      if (file.has_filename()) named.files.insert(canonical / file.filename());
      named.files.insert(file);
      named.folders.insert(folder);
      named.folders.insert(canonical);
      wanted.insert({folder, false});
    }
    {
      std::lock_guard guard(lock_);
      named_ = std::move(named);
    }
    return wanted;
  }

  // Watches what is wanted and not applied, unwatches what is applied and no longer
  // wanted; `watching` gets each folder now watched. False when all it did was look
  // for folders that went away, and found none of them back.
  bool apply(std::set<WatchedPath> wanted, const std::map<std::filesystem::path, std::uint64_t>& lost,
             std::set<std::filesystem::path>& watching) {
    bool changed = false;
    for (const auto& entry : wanted) {
      if (applied_.contains(entry)) continue;
      if (!lost.contains(entry.path)) changed = true;
      try {
        if (inotify_->watch(entry.path, entry.recursive)) complete_.insert(entry);
        watching.insert(entry.path);
      } catch (const Error& error) {
        // A folder looked for again after it went away and not back yet is no news.
        if (!lost.contains(entry.path)) {
          log::warn(watcher_target, "cannot watch {}: {}", entry.path.string(), error.message());
        }
      }
    }
    for (const auto& entry : applied_) {
      if (wants(wanted, entry.path)) continue;
      inotify_->unwatch(entry.path);
      changed = true;
    }
    std::erase_if(complete_, [&](const WatchedPath& entry) { return !wanted.contains(entry); });
    applied_ = std::move(wanted);
    return changed || !watching.empty();
  }

  // A folder that went away stops being looked for once it is watched again or no
  // longer wanted; one that went away again meanwhile is still looked for.
  void settle_lost(const std::map<std::filesystem::path, std::uint64_t>& lost, const std::set<WatchedPath>& wanted,
                   const std::set<std::filesystem::path>& watching) {
    std::lock_guard guard(lock_);
    for (const auto& [path, times] : lost) {
      auto still = lost_.find(path);
      if (still == lost_.end() || still->second != times) continue;
      if (watching.contains(path) || !wants(wanted, path)) lost_.erase(still);
    }
  }

  static bool wants(const std::set<WatchedPath>& wanted, const std::filesystem::path& path) {
    return std::any_of(wanted.begin(), wanted.end(), [&](const WatchedPath& entry) { return entry.path == path; });
  }

  // Hands the book cache the folders watched completely, and the way to catch up.
  void tell_book_cache() {
    // Under the lock that `lose` takes: a folder that goes away meanwhile is never
    // handed in as watched after the cache was told it is not.
    std::lock_guard guard(lock_);
    std::vector<book::BookCache::WatchedFolder> folders;
    for (const auto& entry : complete_) {
      if (!lost_.contains(entry.path)) folders.push_back({entry.path, entry.recursive});
    }
    state_->books.follow_watcher(
        [following = weak_from_this()] {
          if (auto watcher = following.lock()) watcher->inotify_->catch_up();
        },
        std::move(folders));
  }

  // A watched folder went away (a checkout, a folder written anew): the cache stamps
  // what it held from now on, and the change loop looks for the folder until it is back
  // and watched again.
  void lose(const std::filesystem::path& folder) {
    {
      std::lock_guard guard(lock_);
      ++lost_[folder];
      state_->books.note_unwatched(folder);
    }
    wake_.notify_all();
  }

  // Changes may have been missed: every open document is checked again, from the
  // change loop (this runs where the state lock may not be taken).
  void recheck_all() {
    {
      std::lock_guard guard(lock_);
      recheck_all_ = true;
    }
    wake_.notify_all();
  }

  // After the watch set changed, the file that stands for each open document is
  // checked again: one whose bytes or presence changed since the watcher last saw it
  // (written while its folder was not watched) is handled as a change. A path seen for
  // the first time belongs to a document its open has just loaded: it is only noted.
  // Rebuilding the set itself never reloads anything.
  void resync() {
    const auto paths = document_watch_list(*state_);
    std::map<std::filesystem::path, FileFingerprint> seen;
    for (const auto& path : paths) seen.emplace(path, fingerprint_of(path));
    std::vector<std::filesystem::path> changed;
    {
      std::lock_guard guard(lock_);
      for (const auto& [path, print] : seen) {
        auto known = known_.find(path);
        if (known != known_.end() && !known->second.same_as(print)) changed.push_back(path);
      }
      known_ = std::move(seen);
    }
    if (!changed.empty()) push_all(changed);
  }

  void push(const std::filesystem::path& path) {
    {
      std::lock_guard guard(lock_);
      pending_.insert(path);
    }
    wake_.notify_all();
  }

  void push_all(const std::vector<std::filesystem::path>& paths) {
    {
      std::lock_guard guard(lock_);
      pending_.insert(paths.begin(), paths.end());
    }
    wake_.notify_all();
  }

  void change_loop() {
    for (;;) {
      std::vector<std::filesystem::path> batch;
      bool look_for_lost = false;
      {
        std::unique_lock guard(lock_);
        auto ready = [&] { return stopping_ || recheck_all_ || !pending_.empty(); };
        if (lost_.empty()) {
          wake_.wait(guard, ready);
        } else if (!wake_.wait_for(guard, lost_retry, ready)) {  // seam: timed wait: the lost, again in real time
          guard.unlock();
          follow_state();
          continue;
        }
        if (stopping_) return;
        look_for_lost = !lost_.empty();
        if (recheck_all_) {
          recheck_all_ = false;
          guard.unlock();
          log::warn(watcher_target, "file changes may have been missed; checking every open document again");
          auto everything = document_watch_list(*state_);
          guard.lock();
          pending_.insert(everything.begin(), everything.end());
        }
        const auto deadline = clock::steady_now() + change_window;
        clock::wait_until(wake_, guard, deadline, [&] { return stopping_; });
        if (stopping_) return;
        for (const auto& path : pending_) {
          if (keep_changed_path(named_, path)) batch.push_back(path);
        }
        pending_.clear();
      }
      if (!batch.empty()) react(batch);
      if (look_for_lost) follow_state();
    }
  }

  // The reactions to one batch: first the human's edits are put back into files the
  // server wrote lately, then every document the batch touches is reloaded once, and
  // after a page or book file changed, the books are brought in line with their book
  // file (a `[[pages]]` table, pages filed by a property).
  void react(const std::vector<std::filesystem::path>& batch) {
    for (const auto& path : batch) {
      try {
        restore_human_edits(*state_, path);
      } catch (const Error& error) {
        log::warn(watcher_target, "could not put the human's edits back into {}: {}", path.string(), error.message());
      }
    }
    // Taken as seen before the reload is announced: the announcement rebuilds the watch
    // set, whose check must not find these files changed and reload them a second time.
    auto before = note_handled(batch);
    std::vector<std::string> reloaded;
    try {
      reloaded = reload_changed_documents(*state_, batch);
    } catch (const Error& error) {
      log::warn(watcher_target, "cannot reload changed documents: {}", error.message());
      forget_handled(before);  // the next check of the files finds them changed again
      return;
    }
    for (const auto& path : batch) dictation::dictionary_page_changed(state_, path);
    if (reloaded.empty()) return;
    log::debug(watcher_target, "{} changed paths, reloaded [\"{}\"]", batch.size(), fmt::join(reloaded, "\", \""));
    if (std::any_of(batch.begin(), batch.end(), touches_book_file)) follow_book_files(reloaded);
  }

  // The files of the batch that stand for documents are taken as seen now, so that the
  // next rebuild of the watch set does not count their change a second time; answers
  // what the watcher knew of them before.
  std::map<std::filesystem::path, FileFingerprint> note_handled(const std::vector<std::filesystem::path>& batch) {
    std::vector<std::filesystem::path> tracked;
    {
      std::lock_guard guard(lock_);
      for (const auto& path : batch) {
        if (known_.contains(path)) tracked.push_back(path);
      }
    }
    std::map<std::filesystem::path, FileFingerprint> before;
    for (const auto& path : tracked) {
      auto print = fingerprint_of(path);
      std::lock_guard guard(lock_);
      auto known = known_.find(path);
      if (known == known_.end()) continue;
      before.emplace(path, known->second);
      known->second = print;
    }
    return before;
  }

  // Puts back what the watcher knew of files before note_handled.
  void forget_handled(const std::map<std::filesystem::path, FileFingerprint>& before) {
    std::lock_guard guard(lock_);
    for (const auto& [path, print] : before) {
      if (auto known = known_.find(path); known != known_.end()) known->second = print;
    }
  }

  // A changed page or book file may have brought a `[[pages]]` table.
  static bool touches_book_file(const std::filesystem::path& path) {
    auto extension = path.extension().native();
    return extension == ".md" || extension == ".markdown" || path.filename() == "zenip.toml";
  }

  void follow_book_files(const std::vector<std::string>& ids) {
    for (const auto& id : ids) {
      try {
        migrate_pages_table(*state_, id);
      } catch (const Error& error) {
        log::warn(watcher_target, "cannot make pages of [[pages]] in {}: {}", id, error.message());
      }
      try {
        if (!book_files_pages_by_property(*state_, id)) continue;
        std::lock_guard moving(page_tree_lock(*state_));
        file_pages_by_property(*state_, id);
      } catch (const Error& error) {
        log::warn(watcher_target, "cannot file the pages of {}: {}", id, error.message());
      }
    }
  }

  std::shared_ptr<ServerState> state_;
  std::unique_ptr<InotifyWatcher> inotify_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::set<std::filesystem::path> pending_;
  NamedFiles named_;  // guarded by lock_
  std::map<std::filesystem::path, FileFingerprint> known_;  // guarded by lock_: the files standing for documents
  bool stopping_ = false;
  bool recheck_all_ = false;  // guarded by lock_
  // Watched folders that went away, each with how often: guarded by lock_.
  std::map<std::filesystem::path, std::uint64_t> lost_;
  std::thread loop_;
  std::mutex follow_lock_;  // one follow_state at a time
  std::set<WatchedPath> applied_;  // guarded by follow_lock_
  std::set<WatchedPath> complete_;  // guarded by follow_lock_: applied, with every folder below
};

async::Task<void> watch_list_loop(std::shared_ptr<ServerState> state, std::shared_ptr<DocumentWatcher> watcher,
                                  async::Runtime& runtime) {
  auto receiver = state->events->subscribe();
  std::function<void()> first = [state, watcher] {
    migrate_pages_tables_at_start(*state);
    watcher->follow_state(true);
  };
  co_await runtime.run_blocking(std::move(first));
  for (;;) {
    co_await async::receiver_ready(receiver.core());
    // Everything that arrived meanwhile is covered by the one refresh below.
    while (receiver.try_receive()) {
    }
    std::function<void()> again = [watcher] { watcher->follow_state(); };
    co_await runtime.run_blocking(std::move(again));
  }
}

}  // namespace

void start_document_watcher(const std::shared_ptr<ServerState>& state, async::Runtime& runtime) {
  std::shared_ptr<DocumentWatcher> watcher;
  try {
    watcher = std::make_shared<DocumentWatcher>(state);
  } catch (const Error&) {
    log::error(watcher_target, "file watching unavailable, documents will not reload on disk changes");
    return;
  }
  state->watch_open_documents = [following = std::weak_ptr<DocumentWatcher>(watcher)] {
    if (auto watcher = following.lock()) watcher->follow_state();
  };
  // The documents the server had open when it stopped are followed before it answers
  // anyone: a page written between its first answer and a later start of the watch
  // would be part of what the watcher first sees, never told as a change.
  watcher->follow_state(true);
  runtime.spawn(watch_list_loop(state, std::move(watcher), runtime), "document watcher");
}

}  // namespace zenip::server::file_watcher
