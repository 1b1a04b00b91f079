#pragma once
// Opening a repository with the built-in reader (libgit2), through its owner's cache
// of where each path's repository lies (git/repository_cache.hpp). Each call gets a
// handle of its own: handles are never shared between threads. Only the built-in
// reader's sources use this; libgit2's own header stays in them.
#include <cstdint>
#include <filesystem>
#include <memory>

struct git_repository;

namespace zenip::git {

class RepositoryCache;

struct RepositoryCloser {
  void operator()(git_repository* repository) const;
};
using RepositoryHandle = std::unique_ptr<git_repository, RepositoryCloser>;

// Starts libgit2 once per process (its state is process-wide); every entry into the
// reader calls it first.
void start_repository_reader();

// The repository that holds `path` (the path or the nearest folder above it), found
// through `cache` (none: searched for every time). Fails with "{} is in no git
// repository" naming the canonical path.
RepositoryHandle open_repository(RepositoryCache* cache, const std::filesystem::path& path);

// diff.renameLimit squared (saturating); 1,000,000 when unset or negative.
std::uint64_t rename_limit(git_repository* repository);

// libgit2's last error as text, for errors that pass the reader's own words on.
std::string last_reader_error(std::string_view fallback);

}  // namespace zenip::git
