#include "book/book_cache.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "book/book_read.hpp"
#include "book/known_changes.hpp"
#include "book/work_pool.hpp"
#include "core/env.hpp"
#include "core/fs_ops.hpp"
#include "plugin/page_walk.hpp"

namespace zenip::book {

namespace {

// Nanoseconds since 1970 as a 128-bit number (low and high halves); 0 before 1970.
std::pair<std::uint64_t, std::uint64_t> nanoseconds_since_epoch(const struct timespec& time) {
  if (time.tv_sec < 0) return {0, 0};
  const std::uint64_t seconds = static_cast<std::uint64_t>(time.tv_sec);
  const std::uint64_t giga = 1'000'000'000u;
  const std::uint64_t low_product = (seconds & 0xFFFFFFFFu) * giga;
  const std::uint64_t high_product = (seconds >> 32) * giga;
  std::uint64_t low = low_product + (high_product << 32);
  std::uint64_t high = (high_product >> 32) + (low < low_product ? 1 : 0);
  const std::uint64_t with_fraction = low + static_cast<std::uint64_t>(time.tv_nsec);
  if (with_fraction < low) ++high;
  return {with_fraction, high};
}

// Where stamp bytes go: hashed as they come, and appended to a buffer when one is given.
// A fingerprint needs no buffer, which saves growing (and giving back) tens of kilobytes
// on every cache hit.
class StampSink {
 public:
  explicit StampSink(std::string* buffer = nullptr) : buffer_(buffer) {}
  void add(std::string_view bytes) {
    hash_.add(bytes);
    if (buffer_) buffer_->append(bytes);
  }
  void add_little_endian(std::uint64_t value) {
    char bytes[8];
    for (auto& byte : bytes) {
      byte = static_cast<char>(static_cast<unsigned char>(value & 0xFF));
      value >>= 8;
    }
    add(std::string_view(bytes, sizeof bytes));
  }
  std::uint64_t value() const { return hash_.value(); }
  // A symbolic link was met: what it leads to changes without its folder changing, so
  // no watcher of the folders sees it.
  void saw_link() { saw_link_ = true; }
  bool link_seen() const { return saw_link_; }

 private:
  std::string* buffer_;
  Fnv64 hash_;
  bool saw_link_ = false;
};

// What a stamp reads of a file: its size, modification time, type and identity.
// statx with only these asks the file system for less than stat.
struct StampStatus {
  std::uint64_t size = 0;
  struct timespec modified {};
  bool folder = false;
  dev_t device = 0;
  ino_t inode = 0;
};

bool read_stamp_status(int dir_fd, const char* name, int flags, StampStatus& out) {
  struct statx sx {};
  if (os::statx(dir_fd, name, flags | AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_INO, &sx) != 0)
    return false;
  out.size = sx.stx_size;
  out.modified.tv_sec = static_cast<time_t>(sx.stx_mtime.tv_sec);
  out.modified.tv_nsec = static_cast<long>(sx.stx_mtime.tv_nsec);
  out.folder = S_ISDIR(sx.stx_mode);
  out.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  out.inode = static_cast<ino_t>(sx.stx_ino);
  return true;
}

void add_status_stamp(StampSink& sink, std::string_view path, const StampStatus* status) {
  sink.add(path);
  if (!status) {
    sink.add(std::string_view("\0", 1));
    return;
  }
  sink.add_little_endian(status->size);
  auto [low, high] = nanoseconds_since_epoch(status->modified);
  sink.add_little_endian(low);
  sink.add_little_endian(high);
}

// The entries of the folders a stamp walk is inside, kept from call to call on each
// thread: the names in one buffer (entries point into it by offset, so it may grow),
// each entry with what its metadata gave.
struct StampEntry {
  std::uint32_t name_at = 0;
  std::uint32_t name_size = 0;
  bool known = false;
  StampStatus status;
};

struct StampScratch {
  std::string names;
  std::vector<StampEntry> entries;
};

thread_local StampScratch stamp_scratch;

// Folders with at least this many entries have their metadata read with help.
constexpr std::size_t helped_stamp_entries = 128;

// The tree stamp of the open folder `fd` whose path is `path`.
void stamp_folder(StampSink& sink, int fd, std::string& path, plugin::FolderTrail& trail) {
  DIR* dir = os::fdopendir(fd);
  if (!dir) {
    os::close(fd);
    return;
  }
  StampScratch& scratch = stamp_scratch;
  const std::size_t names_base = scratch.names.size();
  const std::size_t first = scratch.entries.size();
  while (const dirent* entry = os::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.starts_with('.') || plugin::is_never_walked_name(name)) continue;  // also "." and ".."
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) sink.saw_link();
    StampEntry& e = scratch.entries.emplace_back();
    e.name_at = static_cast<std::uint32_t>(scratch.names.size());
    e.name_size = static_cast<std::uint32_t>(name.size());
    scratch.names.append(name);
    scratch.names.push_back('\0');  // a C string for the metadata call
  }
  const std::size_t count = scratch.entries.size() - first;
  auto name_of = [&](const StampEntry& e) { return std::string_view(scratch.names).substr(e.name_at, e.name_size); };
  std::sort(scratch.entries.begin() + static_cast<std::ptrdiff_t>(first), scratch.entries.end(),
            [&](const StampEntry& a, const StampEntry& b) { return name_of(a) < name_of(b); });
  const int dir_fd = ::dirfd(dir);
  auto stat_entry = [&, dir_fd](std::size_t i) {
    StampEntry& e = scratch.entries[first + i];
    e.known = read_stamp_status(dir_fd, scratch.names.c_str() + e.name_at, 0, e.status);
  };
  if (count >= helped_stamp_entries) {
    helped_for(count, stat_entry);
  } else {
    for (std::size_t i = 0; i < count; ++i) stat_entry(i);
  }
  const std::size_t base = path.size();
  for (std::size_t i = 0; i < count; ++i) {
    // By index: the walk below adds entries, which may move them.
    const StampEntry e = scratch.entries[first + i];
    path.resize(base);
    if (base == 0 || path.back() != '/') path.push_back('/');
    path.append(name_of(e));
    if (e.known && e.status.folder && trail.enter(e.status.device, e.status.inode)) {
      sink.add(path);
      int child = os::openat(dir_fd, scratch.names.c_str() + e.name_at, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (child >= 0) stamp_folder(sink, child, path, trail);
    } else {
      add_status_stamp(sink, path, e.known ? &e.status : nullptr);
    }
  }
  path.resize(base);
  scratch.entries.resize(first);
  scratch.names.resize(names_base);
  os::closedir(dir);
}

void stamp_tree(StampSink& sink, const std::filesystem::path& folder) {
  int fd = fs::open_file(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC).release();
  if (fd < 0) return;
  plugin::FolderTrail trail;
  StampStatus status;
  if (read_stamp_status(fd, "", AT_EMPTY_PATH, status)) trail.enter(status.device, status.inode);
  std::string path = folder.native();
  stamp_folder(sink, fd, path, trail);
}

void stamp_file(StampSink& sink, const std::filesystem::path& path) {
  StampStatus status;
  add_status_stamp(sink, path.native(), read_stamp_status(AT_FDCWD, path.c_str(), 0, status) ? &status : nullptr);
}

// The cache key of a root: its components, so "a//b" and "a/b/" are "a/b".
std::string root_key(const std::filesystem::path& root) {
  std::string key;
  for (const auto& part : root) {
    const auto& name = part.native();
    if (name.empty()) continue;
    if (!key.empty() && key.back() != '/') key.push_back('/');
    key.append(name);
  }
  return key;
}

std::uint64_t generation_of(const BookLoadInputs& inputs) {
  return inputs.plugin_generation ? inputs.plugin_generation->load(std::memory_order_relaxed) : 0;
}

std::uint64_t stamped_files_fingerprint(const Book& book) {
  StampSink sink;
  for (const auto& file : book.files) stamp_file(sink, file);
  for (const auto& file : book.unwalked_files) stamp_file(sink, file);
  return sink.value();
}

}  // namespace

void append_file_stamp(std::string& buffer, const std::filesystem::path& path) {
  StampSink sink(&buffer);
  stamp_file(sink, path);
}

void append_tree_stamp(std::string& buffer, const std::filesystem::path& folder) {
  StampSink sink(&buffer);
  stamp_tree(sink, folder);
}

namespace {

void stamp_root(StampSink& sink, const std::filesystem::path& root) {
  StampStatus status;
  if (read_stamp_status(AT_FDCWD, root.c_str(), 0, status) && status.folder) {
    stamp_tree(sink, root);
  } else {
    stamp_file(sink, root);
  }
}

// Whether `path` is `folder` or lies below it, by the bytes of their spellings.
bool is_at_or_below(std::string_view path, std::string_view folder) {
  if (!path.starts_with(folder)) return false;
  return path.size() == folder.size() || folder.ends_with('/') || path[folder.size()] == '/';
}

// Whether `path` lies below `folder` with no hidden part in between (which the
// recursive watch leaves out).
bool is_watched_below(std::string_view path, std::string_view folder) {
  if (!is_at_or_below(path, folder)) return false;
  std::string_view rest = path.substr(folder.size());
  for (std::size_t at = 0; at < rest.size();) {
    std::size_t slash = rest.find('/', at);
    if (slash == std::string_view::npos) slash = rest.size();
    if (slash > at && rest[at] == '.') return false;
    at = slash + 1;
  }
  return true;
}

bool is_link(const std::filesystem::path& file) {
  struct stat st {};
  return os::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

std::uint64_t root_fingerprint(const std::filesystem::path& root) {
  StampSink sink;
  stamp_root(sink, root);
  return sink.value();
}

std::shared_ptr<const Book> BookCache::load(const std::filesystem::path& root, const BookLoadInputs& inputs) {
  catch_up();
  const std::string key = root_key(root);
  const std::uint64_t generation = generation_of(inputs);
  WatchWord word;
  // What the entry held when it was looked up: its book, how many paths had been
  // reported for it, and those paths when the watcher's word alone tells what changed.
  std::shared_ptr<const Book> seen;
  std::size_t paths_seen = 0;
  std::optional<std::vector<std::filesystem::path>> known_paths;
  std::shared_ptr<const PageRenderings> earlier;
  {
    std::lock_guard guard(lock_);
    word.epoch = epoch_;
    word.changes = changes_;
    auto found = books_.find(key);
    if (found != books_.end()) {
      const CachedBook& cached = found->second;
      if (cached.plugin_generation == generation && trusted(cached)) return cached.book;
      word.changes = cached.changes;
      seen = cached.book;
      paths_seen = cached.changed_paths.size();
      if (cached.plugin_generation == generation && catch_up_ && cached.covered_at_stamps &&
          cached.epoch_at_stamps == epoch_ && !cached.paths_overflowed) {
        known_paths = cached.changed_paths;
        earlier = cached.renderings;
      }
    }
  }
  if (known_paths && std::none_of(known_paths->begin(), known_paths->end(), is_link)) {
    const KnownChanges known(std::move(*known_paths));
    std::optional<LoadedBook> updated;
    if (seen) updated = update_book(root, inputs, *seen, earlier, known);
    auto loaded = updated ? std::move(*updated) : load_book_reusing(root, inputs, earlier.get(), &known);
    // No stamps were taken: the next lookup the watcher cannot answer takes them.
    auto book = insert(key, generation, std::move(loaded), CachedBook{}, word, true, seen, paths_seen);
    releaser_.release(std::move(earlier));  // it may hold the last reference
    return book;
  }
  // Stamped by its components too, so that every spelling of a root stamps alike.
  StampSink tree_sink;
  stamp_root(tree_sink, key);
  const std::uint64_t tree = tree_sink.value();
  earlier.reset();
  {
    std::lock_guard guard(lock_);
    auto found = books_.find(key);
    if (found != books_.end()) {
      CachedBook& cached = found->second;
      // A change the watcher reported since the stamps were taken may have left them as
      // they were (a write of the same size within one tick of the file clock): the book
      // is loaded again then, reusing what did not change.
      const bool reported = catch_up_ && cached.changes_at_stamps != word.changes;
      if (!reported && cached.tree_fingerprint == tree && cached.plugin_generation == generation &&
          stamped_files_fingerprint(*cached.book) == cached.files_fingerprint) {
        note_stamps(cached, word, !tree_sink.link_seen());
        forget_paths(cached, seen, paths_seen);
        return cached.book;
      }
      earlier = cached.renderings;
    }
  }
  auto loaded = load_book_reusing(root, inputs, earlier.get());
  CachedBook stamps;
  stamps.tree_fingerprint = tree;
  stamps.files_fingerprint = stamped_files_fingerprint(loaded.book);
  auto book = insert(key, generation, std::move(loaded), std::move(stamps), word, !tree_sink.link_seen(), seen, paths_seen);
  releaser_.release(std::move(earlier));
  return book;
}

std::shared_ptr<const Book> BookCache::insert(const std::string& key, std::uint64_t generation, LoadedBook loaded,
                                              CachedBook entry, const WatchWord& word, bool no_links,
                                              const std::shared_ptr<const Book>& seen, std::size_t paths_seen) {
  auto book = std::make_shared<const Book>(std::move(loaded.book));
  entry.book = book;
  entry.plugin_generation = generation;
  entry.renderings = std::move(loaded.renderings);
  // What the insertion replaces is freed on the releasing thread, never under the lock:
  // freeing a whole book is no work to hold the lock or the request for.
  std::unordered_map<std::string, CachedBook> dropped;
  {
    std::lock_guard guard(lock_);
    if (books_.size() >= book_cache_limit && !books_.contains(key)) dropped.swap(books_);
    auto at = books_.try_emplace(key).first;
    // Changes reported since the stamps were taken count against the new entry, and
    // so do the paths reported since the lookup.
    entry.changes = at->second.book ? at->second.changes : changes_;
    note_stamps(entry, word, no_links);
    if (at->second.book) {
      entry.changed_paths = std::move(at->second.changed_paths);
      entry.paths_overflowed = at->second.paths_overflowed;
      forget_paths(entry, seen, paths_seen, at->second.book);
    } else if (seen) {
      entry.paths_overflowed = true;  // another load replaced the entry meanwhile
    }
    entry.replaced = at->second.book;
    std::swap(at->second, entry);  // `entry` now holds what was replaced
  }
  releaser_.release(std::move(entry.replaced));
  releaser_.release(std::move(entry.renderings));
  for (auto& [key, cached] : dropped) {
    releaser_.release(std::move(cached.book));
    releaser_.release(std::move(cached.replaced));
    releaser_.release(std::move(cached.renderings));
  }
  return book;
}

void BookCache::forget_paths(CachedBook& cached, const std::shared_ptr<const Book>& seen, std::size_t paths_seen,
                             const std::shared_ptr<const Book>& held) {
  const auto& book = held ? held : cached.book;
  if (book != seen || cached.changed_paths.size() < paths_seen) {
    // The entry changed hands since the lookup: which of its paths this load saw is
    // not known, so none is trusted.
    cached.changed_paths.clear();
    cached.paths_overflowed = true;
    return;
  }
  cached.changed_paths.erase(cached.changed_paths.begin(),
                             cached.changed_paths.begin() + static_cast<std::ptrdiff_t>(paths_seen));
}

void BookCache::note_stamps(CachedBook& cached, const WatchWord& word, bool no_links) {
  cached.changes_at_stamps = word.changes;
  cached.epoch_at_stamps = word.epoch;
  cached.covered_at_stamps = no_links && catch_up_ && covers(*cached.book);
}

bool BookCache::trusted(const CachedBook& cached) const {
  return catch_up_ && cached.covered_at_stamps && cached.epoch_at_stamps == epoch_ &&
         cached.changes == cached.changes_at_stamps;
}

bool BookCache::covers(const Book& book) const {
  const std::string& root = book.outline.root.native();
  const bool tree = std::any_of(watched_.begin(), watched_.end(), [&](const WatchedFolder& watched) {
    return watched.recursive ? is_watched_below(root, watched.folder.native()) : false;
  });
  if (!tree) return false;
  auto covered = [&](const std::filesystem::path& file) { return covers_file(file); };
  return std::all_of(book.files.begin(), book.files.end(), covered) &&
         std::all_of(book.unwalked_files.begin(), book.unwalked_files.end(), covered);
}

bool BookCache::covers_file(const std::filesystem::path& file) const {
  if (is_link(file)) return false;
  const std::string folder = file.parent_path().native();
  return std::any_of(watched_.begin(), watched_.end(), [&](const WatchedFolder& watched) {
    return watched.recursive ? is_watched_below(folder, watched.folder.native()) : folder == watched.folder.native();
  });
}

void BookCache::catch_up() const {
  std::shared_ptr<const std::function<void()>> feed;
  {
    std::lock_guard guard(lock_);
    feed = catch_up_;
  }
  if (feed) (*feed)();
}

void BookCache::follow_watcher(std::function<void()> catch_up, std::vector<WatchedFolder> watched) {
  std::lock_guard guard(lock_);
  catch_up_ = std::make_shared<const std::function<void()>>(std::move(catch_up));
  watched_ = std::move(watched);
  ++epoch_;
}

void BookCache::stop_following() {
  std::lock_guard guard(lock_);
  catch_up_.reset();
  watched_.clear();
  ++epoch_;
}

void BookCache::note_changed(const std::filesystem::path& path) {
  const std::string& changed = path.native();
  const std::string folder = path.parent_path().native();
  auto same_folder = [&](const std::filesystem::path& file) { return file.parent_path().native() == folder; };
  std::lock_guard guard(lock_);
  ++changes_;
  for (auto& [key, cached] : books_) {
    const Book& book = *cached.book;
    if (is_at_or_below(changed, book.dir.native()) || is_at_or_below(book.dir.native(), changed) ||
        std::any_of(book.files.begin(), book.files.end(), same_folder) ||
        std::any_of(book.unwalked_files.begin(), book.unwalked_files.end(), same_folder)) {
      ++cached.changes;
      if (cached.paths_overflowed) continue;
      if (cached.changed_paths.size() >= changed_paths_limit) {
        cached.changed_paths.clear();
        cached.paths_overflowed = true;
      } else {
        cached.changed_paths.push_back(path);
      }
    }
  }
}

void BookCache::note_missed() {
  std::lock_guard guard(lock_);
  ++epoch_;
}

void BookCache::note_unwatched(const std::filesystem::path& folder) {
  std::lock_guard guard(lock_);
  std::erase_if(watched_, [&](const WatchedFolder& watched) { return watched.folder == folder; });
  ++epoch_;
}

std::shared_ptr<const Book> BookCache::peek(const std::filesystem::path& root) const {
  const std::string key = root_key(root);
  std::lock_guard guard(lock_);
  auto found = books_.find(key);
  return found == books_.end() ? nullptr : found->second.book;
}

std::size_t BookCache::size() const {
  std::lock_guard guard(lock_);
  return books_.size();
}

std::shared_ptr<const Book> load_book_cached(BookCache& cache, const std::filesystem::path& root,
                                             const BookLoadInputs& inputs) {
  return cache.load(root, inputs);
}

}  // namespace zenip::book
