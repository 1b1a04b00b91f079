/*
 * Opens repositories through libgit2 and lets a cache entry spare the upward search.
 * open_repository starts the library, makes a canonical key and tries the remembered place, which
 * reopen accepts only while the git folder is a real directory and the config file's stamp is
 * unchanged. Otherwise it searches from the path and remembers what it found.
 */
#include "git/builtin_open.hpp"

#include <git2.h>
#include <sys/stat.h>

#include <limits>
#include <mutex>
#include <optional>
#include <string>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "git/repository_cache.hpp"

namespace zenip::git {

namespace {

// In bytes, 8 MiB: the limit for libgit2's object cache, which counts all open repositories
// together.
constexpr std::size_t object_cache_budget = 8 * 1024 * 1024;

}  // namespace

void start_repository_reader() {
  // libgit2's start-up is one per process, whichever server or command reads first:
  // the library's own state is process-wide.
  static std::once_flag once;
  std::call_once(once, [] {
    git_libgit2_init();
    // The value travels as a variadic argument, so it must have exactly the type ssize_t that the
    // library reads.
    git_libgit2_opts(GIT_OPT_SET_CACHE_MAX_SIZE, static_cast<ssize_t>(object_cache_budget));
  });
}

namespace {

using ConfigStamp = RepositoryCache::ConfigStamp;
using CachedRepository = RepositoryCache::Entry;

// Two routes to one folder through links share a key. A path that does not resolve gets an
// absolute, lexically tidied key.
std::filesystem::path canonical_key(const std::filesystem::path& path) {
  std::error_code error;
  auto canonical = fs::canonical(path, error);
  if (!error) return canonical;
  return fs::absolute(path, error).lexically_normal();
}

ConfigStamp stamp_of(const std::filesystem::path& config_file) {
  std::error_code error;
  auto time = fs::last_write_time(config_file, error);
  if (error) return {};
  return {true, time};
}

// lstat does not follow links, so a git folder replaced by a symbolic link fails here.
bool is_real_directory(const std::filesystem::path& path) {
  struct stat info {};
  return os::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::filesystem::path without_trailing_slash(const char* text) {
  std::string path(text == nullptr ? "" : text);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::optional<RepositoryHandle> reopen(const CachedRepository& entry) {
  if (!is_real_directory(entry.git_dir) || stamp_of(entry.config_file) != entry.stamp) return std::nullopt;
  // NO_SEARCH demands a repository at the remembered place itself; without it a folder further up
  // could answer.
  git_repository* raw = nullptr;
  // seam: git
  if (git_repository_open_ext(&raw, entry.open_path.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) != 0) {
    return std::nullopt;
  }
  return RepositoryHandle(raw);
}

CachedRepository describe_opened(git_repository* repository) {
  CachedRepository entry;
  entry.git_dir = without_trailing_slash(git_repository_path(repository));
  const char* workdir = git_repository_workdir(repository);
  // A bare repository has no work tree, so its git folder is what gets reopened.
  entry.open_path = workdir != nullptr ? without_trailing_slash(workdir) : entry.git_dir;
  // Linked worktrees share the config in the common folder, so the stamp is taken there.
  entry.config_file = without_trailing_slash(git_repository_commondir(repository)) / "config";
  entry.stamp = stamp_of(entry.config_file);
  return entry;
}

}  // namespace

void RepositoryCloser::operator()(git_repository* repository) const { git_repository_free(repository); }

std::string last_reader_error(std::string_view fallback) {
  const git_error* error = git_error_last();
  if (error == nullptr || error->message == nullptr || *error->message == '\0') return std::string(fallback);
  return error->message;
}

RepositoryHandle open_repository(RepositoryCache* cache, const std::filesystem::path& path) {
  start_repository_reader();
  auto key = canonical_key(path);
  if (auto found = cache ? cache->find(key) : std::nullopt) {
    if (auto handle = reopen(*found)) return std::move(*handle);
  }
  git_repository* raw = nullptr;
  if (git_repository_open_ext(&raw, key.c_str(), 0, nullptr) != 0) {  // seam: git
    throw Error(key.string() + " is in no git repository");
  }
  RepositoryHandle handle(raw);
  if (cache) cache->remember(key, describe_opened(raw));
  return handle;
}

std::uint64_t rename_limit(git_repository* repository) {
  constexpr std::uint64_t fallback = 1000 * 1000;
  git_config* config = nullptr;
  if (git_repository_config_snapshot(&config, repository) != 0) return fallback;
  std::int64_t value = 0;
  int found = git_config_get_int64(&value, config, "diff.renameLimit");
  git_config_free(config);
  if (found != 0 || value < 0) return fallback;
  auto limit = static_cast<std::uint64_t>(value);
  // Dividing first finds an overflow before the product could wrap, and a limit of 0 must not
  // reach the division. A limit of 1000 gives 1,000,000.
  if (limit != 0 && limit > std::numeric_limits<std::uint64_t>::max() / limit) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return limit * limit;
}

}  // namespace zenip::git
