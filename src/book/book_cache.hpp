#pragma once
// The server's one cache of loaded books. Almost every operation on a book document
// needs its loaded Book; loading reads every page, so the cache hands out the same
// shared, read-only Book for as long as nothing it was built from changed. It decides
// that from fingerprints of file stamps (path, size, modification time): of the book
// folder's tree (hidden and build folders left out), of the book's files outside it
// (and of the files inside it that the tree stamp does not see), and of the plugin
// registry's change counter. It never watches the disk itself: a stale book is replaced
// at the next request for it.
//
// A file watcher can spare it the stamps (follow_watcher). While the watcher covers a
// root (its folder watched with every folder below it, and the folder of each file the
// book uses outside it) and has reported no change there and missed none since the
// book's stamps were last taken, a lookup asks no file's metadata at all. Before every
// lookup the watcher is asked to hand in what the system has queued (`catch_up`), so a
// change written before the lookup is seen by it as the stamps would see it. Any
// reported change, a missed one (a full queue) or a new watch set makes the next lookup
// of the roots it concerns take the stamps again, as without a watcher; a root with a
// reported change is loaded again even when its stamps came out the same (a write of
// the same size within one tick of the file clock changes no stamp).
//
// A reload reuses the renderings of the previous load for pages whose files did not
// change, which gives the same book as a full load. While the watcher covered the book
// and missed nothing, the reload is told which paths it reported (KnownChanges): it
// takes no stamps, asks the file system only about those paths and walks the folders
// again only when more than known pages' texts changed. The stamps of such an entry are
// not known, so the next lookup the watcher cannot answer (a missed change, a new watch
// set) reloads it with its stamps taken: one full pass that repairs the book.
//
// Thread safety: any number of threads may call `load_book_cached` at once. The cache's
// one lock is held only for a lookup (with the stamps of the book's outside files) and
// for an insertion, never while a book loads, and no other lock is taken under it. What
// an insertion replaces is freed on a thread of the cache's own (book_release.hpp).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "book/book.hpp"
#include "book/book_load.hpp"
#include "book/book_release.hpp"

namespace zenip::book {

// At most this many roots are kept; a new root beyond them empties the cache.
inline constexpr std::size_t book_cache_limit = 32;

// Appends a file's stamp: its path's bytes, then one zero byte when its metadata cannot
// be read, else its size (8 bytes) and modification time in nanoseconds since 1970 (16
// bytes, 0 before 1970), little-endian. Links are followed.
void append_file_stamp(std::string& buffer, const std::filesystem::path& path);

// Appends the stamp of a folder's tree: its entries in byte order of their names, hidden
// ones and build folders (dist, build, target, vendor, node_modules) left out; a folder
// (links followed) as its path and its own tree stamp, anything else as its file stamp.
// A folder stamped before (reached again through a link), and every folder past the
// walk's limit (plugin::walk_folder_limit), is stamped as a file.
void append_tree_stamp(std::string& buffer, const std::filesystem::path& folder);

// The fingerprint of a book root: of its tree stamp when it is a folder, else of its
// file stamp.
std::uint64_t root_fingerprint(const std::filesystem::path& root);

class BookCache {
 public:
  // The book of `root`: the cached one while its stamps hold, else a newly loaded one.
  // Never fails, but stops (cancel::Cancelled) once the caller has gone.
  std::shared_ptr<const Book> load(const std::filesystem::path& root, const BookLoadInputs& inputs);

  // The book last loaded for `root`, without checking its stamps (none when there is
  // none): what the book was before a change, for deciding whether the change matters.
  std::shared_ptr<const Book> peek(const std::filesystem::path& root) const;

  // How many roots are cached.
  std::size_t size() const;

  // A folder a file watcher follows: alone, or with every folder below it (hidden ones
  // left out, as the stamps leave them out).
  struct WatchedFolder {
    std::filesystem::path folder;
    bool recursive = false;
  };

  // Follows a file watcher from now on: `catch_up` hands in (through note_changed and
  // note_missed) every change the system queued for the watcher so far, and returns
  // only when they are noted; `watched` is what the watcher follows completely. Called
  // again whenever the watch set changes; each call makes every root take its stamps
  // once more before it is trusted.
  void follow_watcher(std::function<void()> catch_up, std::vector<WatchedFolder> watched);
  // No watcher any more: every lookup takes the stamps.
  void stop_following();
  // A file or folder changed (created, written, removed, renamed).
  void note_changed(const std::filesystem::path& path);
  // The watcher may have missed changes: every root takes its stamps again.
  void note_missed();
  // The watcher no longer follows `folder` (it went away): the books it held are
  // stamped at every lookup until a new watch set is handed in.
  void note_unwatched(const std::filesystem::path& folder);

 private:
  struct CachedBook {
    std::shared_ptr<const Book> book;
    std::uint64_t tree_fingerprint = 0;
    std::uint64_t files_fingerprint = 0;
    std::uint64_t plugin_generation = 0;
    std::shared_ptr<const PageRenderings> renderings;
    // The book this one replaced, kept until it is replaced in turn: a reader that held
    // it then only lets go of it, and the cache frees it off the request's thread.
    std::shared_ptr<const Book> replaced;
    // The watcher's word on the root: changes reported for it, and what held when its
    // stamps were last taken (the changes reported then, the watch epoch, whether the
    // watcher covered it).
    std::uint64_t changes = 0;
    std::uint64_t changes_at_stamps = 0;
    std::uint64_t epoch_at_stamps = 0;
    bool covered_at_stamps = false;
    // The paths reported for the root since its stamps (or its last reload told of
    // them), in order; past changed_paths_limit only `paths_overflowed` is kept.
    std::vector<std::filesystem::path> changed_paths;
    bool paths_overflowed = false;
  };
  static constexpr std::size_t changed_paths_limit = 4096;

  // What a lookup read of the watcher's word before it took the stamps.
  struct WatchWord {
    std::uint64_t changes = 0;
    std::uint64_t epoch = 0;
    bool covered = false;
  };

  // Caches a load's book for `key` and gives it.
  std::shared_ptr<const Book> insert(const std::string& key, std::uint64_t generation, LoadedBook loaded,
                                     CachedBook entry, const WatchWord& word, bool no_links,
                                     const std::shared_ptr<const Book>& seen, std::size_t paths_seen);
  // Drops the paths a load that looked the entry up (holding `seen` and `paths_seen`
  // paths) has dealt with; all of them, and trust in the rest, when the entry is no
  // longer the one it looked up (`held`: what the entry held before, when replaced).
  static void forget_paths(CachedBook& cached, const std::shared_ptr<const Book>& seen, std::size_t paths_seen,
                           const std::shared_ptr<const Book>& held = nullptr);
  // Whether the watcher's word alone answers for the entry.
  bool trusted(const CachedBook& cached) const;
  // Records what held when the entry's stamps were taken.
  void note_stamps(CachedBook& cached, const WatchWord& word, bool no_links);
  // Whether the watcher follows everything the book is made of.
  bool covers(const Book& book) const;
  bool covers_file(const std::filesystem::path& file) const;
  void catch_up() const;

  // Declared first, so that it frees what it was handed last.
  Releaser releaser_;
  mutable std::mutex lock_;
  std::unordered_map<std::string, CachedBook> books_;  // by the root's components
  // The watcher, guarded by lock_; `catch_up_` is called with the lock released.
  std::shared_ptr<const std::function<void()>> catch_up_;
  std::vector<WatchedFolder> watched_;
  std::uint64_t epoch_ = 1;    // moves on a new watch set, a missed change, no watcher
  std::uint64_t changes_ = 0;  // every change reported, for roots not cached yet
};

// The shared Book of a root through the server's cache; see BookCache::load.
std::shared_ptr<const Book> load_book_cached(BookCache& cache, const std::filesystem::path& root,
                                             const BookLoadInputs& inputs);

}  // namespace zenip::book
