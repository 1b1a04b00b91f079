#pragma once
// A real file watcher over a benchmark book that a book cache follows, as the server's
// document watcher makes its cache follow every open book: a step is then measured with
// the cache updated from the watcher's word, as in the server, not from stamps.
#include <filesystem>

#include "book/book_cache.hpp"
#include "server/file_watcher/inotify_watcher.hpp"

namespace zenip::bench {

class FollowedBooks {
 public:
  FollowedBooks(book::BookCache& cache, const std::filesystem::path& root)
      : cache_(cache), watcher_([this](const server::file_watcher::FileChange& change) {
          if (change.overflow) {
            cache_.note_missed();
          } else {
            cache_.note_changed(change.path);
          }
        }) {
    watcher_.watch(root, true);
    cache_.follow_watcher([this] { watcher_.catch_up(); }, {{root, true}});
  }
  ~FollowedBooks() { cache_.stop_following(); }
  FollowedBooks(const FollowedBooks&) = delete;
  FollowedBooks& operator=(const FollowedBooks&) = delete;

 private:
  book::BookCache& cache_;
  server::file_watcher::InotifyWatcher watcher_;
};

}  // namespace zenip::bench
