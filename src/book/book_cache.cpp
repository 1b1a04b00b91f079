#include "book/book_cache.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "book/book_read.hpp"
#include "plugin/page_walk.hpp"

namespace zenip::book {

namespace {

void append_little_endian(std::string& buffer, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) {
    buffer.push_back(static_cast<char>(static_cast<unsigned char>(value & 0xFF)));
    value >>= 8;
  }
}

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

void append_stat_stamp(std::string& buffer, std::string_view path, const struct stat* st) {
  buffer.append(path);
  if (!st) {
    buffer.push_back('\0');
    return;
  }
  append_little_endian(buffer, static_cast<std::uint64_t>(st->st_size));
  auto [low, high] = nanoseconds_since_epoch(st->st_mtim);
  append_little_endian(buffer, low);
  append_little_endian(buffer, high);
}

// The tree stamp of the open folder `fd` whose path is `path`.
void stamp_folder(std::string& buffer, int fd, std::string& path, plugin::FolderTrail& trail) {
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.starts_with('.') || plugin::is_never_walked_name(name)) continue;  // also "." and ".."
    names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  const std::size_t base = path.size();
  for (const auto& name : names) {
    path.resize(base);
    if (base == 0 || path.back() != '/') path.push_back('/');
    path.append(name);
    struct stat st {};
    bool known = ::fstatat(::dirfd(dir), name.c_str(), &st, 0) == 0;
    if (known && S_ISDIR(st.st_mode) && trail.enter(st.st_dev, st.st_ino)) {
      buffer.append(path);
      int child = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (child >= 0) stamp_folder(buffer, child, path, trail);
      trail.leave();
    } else {
      append_stat_stamp(buffer, path, known ? &st : nullptr);
    }
  }
  path.resize(base);
  ::closedir(dir);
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

std::uint64_t fingerprint_of(const std::string& buffer) {
  Fnv64 hash;
  hash.add(buffer);
  return hash.value();
}

std::uint64_t generation_of(const BookLoadInputs& inputs) {
  return inputs.plugin_generation ? inputs.plugin_generation->load(std::memory_order_relaxed) : 0;
}

std::uint64_t stamped_files_fingerprint(const Book& book) {
  std::string buffer;
  for (const auto& file : book.files) append_file_stamp(buffer, file);
  for (const auto& file : book.unwalked_files) append_file_stamp(buffer, file);
  return fingerprint_of(buffer);
}

}  // namespace

void append_file_stamp(std::string& buffer, const std::filesystem::path& path) {
  struct stat st {};
  append_stat_stamp(buffer, path.native(), ::stat(path.c_str(), &st) == 0 ? &st : nullptr);
}

void append_tree_stamp(std::string& buffer, const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  plugin::FolderTrail trail;
  struct stat st {};
  if (::fstat(fd, &st) == 0) trail.enter(st.st_dev, st.st_ino);
  std::string path = folder.native();
  stamp_folder(buffer, fd, path, trail);
}

std::uint64_t root_fingerprint(const std::filesystem::path& root) {
  std::string buffer;
  struct stat st {};
  if (::stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    buffer.reserve(64 * 1024);
    append_tree_stamp(buffer, root);
  } else {
    append_file_stamp(buffer, root);
  }
  return fingerprint_of(buffer);
}

std::uint64_t files_fingerprint(const std::vector<std::filesystem::path>& files) {
  std::string buffer;
  for (const auto& file : files) append_file_stamp(buffer, file);
  return fingerprint_of(buffer);
}

std::shared_ptr<const Book> BookCache::load(const std::filesystem::path& root, const BookLoadInputs& inputs) {
  const std::string key = root_key(root);
  // Stamped by its components too, so that every spelling of a root stamps alike.
  const std::uint64_t tree = root_fingerprint(key);
  std::shared_ptr<const PageRenderings> earlier;
  {
    std::lock_guard guard(lock_);
    auto found = books_.find(key);
    if (found != books_.end()) {
      const CachedBook& cached = found->second;
      if (cached.tree_fingerprint == tree && cached.plugin_generation == generation_of(inputs) &&
          stamped_files_fingerprint(*cached.book) == cached.files_fingerprint)
        return cached.book;
      earlier = cached.renderings;
    }
  }
  auto loaded = load_book_reusing(root, inputs, earlier.get());
  auto book = std::make_shared<const Book>(std::move(loaded.book));
  CachedBook entry{book, tree, stamped_files_fingerprint(*book), generation_of(inputs), std::move(loaded.renderings)};
  std::lock_guard guard(lock_);
  if (books_.size() >= book_cache_limit && !books_.contains(key)) books_.clear();
  books_.insert_or_assign(key, std::move(entry));
  return book;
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
