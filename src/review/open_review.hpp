#pragma once
// Opening a review: from a review page's properties to the computed review (the
// ReviewScope) of its repository: branch and base resolved, the merge base, the
// commits and changed files between them with hunk scopes, what is not committed,
// what changed since the commit last read, the project kind, and the pull request's
// head. The result is kept in the review cache under (document id, page key) and
// answered from there while the page's properties stay the same; the expensive
// history (merge base, log, diff, scopes) is shared between pages through the cache's
// history list.
//
//   review::ReviewCache cache;
//   auto scope = review::open_review(cache, {"d1", "reviews/x"}, properties);
//
// All of it blocks (git and the disk): call it on the blocking pool.
#include <cstdint>
#include <memory>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "git/choice.hpp"
#include "git/repository.hpp"
#include "model/reviews/review_diff.hpp"
#include "model/reviews/review_scope.hpp"
#include "review/cache.hpp"

namespace zenip::review {

struct ReviewPageProperties {
  std::filesystem::path file;  // the page's markdown file
  bool pull_kind = false;      // `Review: pull`, else a branch review
  std::optional<std::string> pull_repo;       // `PR`'s owner/name
  std::optional<std::uint64_t> pull_number;   // `PR`'s number
  std::optional<std::string> done;
  std::optional<std::filesystem::path> repo;  // absolute
  std::optional<std::string> branch;
  std::optional<std::string> base;
  std::optional<std::string> reviewed;
  std::optional<std::string> conversation;
  bool operator==(const ReviewPageProperties&) const = default;
};

// The properties as the cache keeps them (compared whole).
json::value properties_value(const ReviewPageProperties& properties);

// The computed review (threads empty; pull's drafts, GitHub threads and no_git not
// filled in), shared with the cache. From the cache when the page's properties are
// unchanged and the entry was not found stale.
std::shared_ptr<const model::ReviewScope> open_review(ReviewCache& cache, const git::GitChoice& choice,
                                                      const ReviewKey& key, const ReviewPageProperties& properties);

// `Repo`, else the page's folder: "Repo {} is no folder", "the page has no folder".
git::RepositoryFolders review_repository_of_page(const git::GitChoice& choice,
                                                 const ReviewPageProperties& properties);

// The lines that tell whether a review's repository changed under it.
std::string review_state_signature(const git::GitChoice& choice, const std::filesystem::path& top,
                                   const ReviewPageProperties& properties);
// The same over the cache's JSON form of the properties (the watcher's recheck).
std::string review_state_signature_of(const git::GitChoice& choice, const json::value& properties,
                                      const std::filesystem::path& top);
// review_state_signature_of by that choice, as ReviewCache::refresh_review_entries takes it.
SignatureOf state_signatures_by(std::shared_ptr<const git::GitChoice> choice);

// The worktree's changes against HEAD, then its untracked files (not ignored).
std::vector<model::DiffFile> uncommitted_review_files(const git::GitChoice& choice, const std::filesystem::path& top);

// Names the hunks' scopes of the files from their texts at the commit (one batch).
void fill_hunk_scopes(const git::GitChoice& choice, const std::filesystem::path& top, std::string_view commit,
                      std::vector<model::DiffFile>& files);

// The kind of project the folder is ("other" when no detector knows it).
std::string project_kind_of_folder(const std::filesystem::path& folder);

// An untracked file as the review shows it: large above 512 KiB, binary (no text)
// when it is no regular file, holds a NUL byte among its first 8000 bytes or is not
// UTF-8. Reads at most 512 KiB + 1 bytes; none when its metadata cannot be read.
std::optional<model::DiffFile> untracked_review_file(const std::filesystem::path& top, const std::string& path);

}  // namespace zenip::review
