/*
 * Computes a review from a page's properties and keeps it in the cache. open_review answers from
 * the cache if it can; otherwise it finds the repository, takes a state signature and lets
 * compute_scope resolve the tips and gather history, changes since the last reading, uncommitted
 * files and pull state. The history of two commits is shared between pages through the cache's
 * history list, while the rest is worked out for each computation. The signature functions serve
 * the later recheck, which starts from the JSON form of the properties.
 */
#include "review/open_review.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "git/lookups.hpp"
#include "git/queries.hpp"
#include "git/files_at_commit.hpp"
#include "git/review_diff.hpp"
#include "github/pull_ref.hpp"
#include "project/project.hpp"
#include "review/pull.hpp"
#include "review/scope.hpp"

namespace zenip::review {

namespace {

constexpr std::size_t untracked_size_limit = 524288;
constexpr std::size_t binary_probe = 8000;

// The part of a review that depends only on the repository, a start and the branch.
struct ReviewHistory {
  // Empty also serves as a signal in since_reading: the commit last read is no ancestor of the
  // branch.
  std::string leading;  // the merge base; for the changes since a reading, that commit or ""
  std::vector<model::ReviewCommit> commits;
  std::vector<model::DiffFile> files;
};

// Revisions come from page properties, and git takes a word starting with a dash as an option, so
// it must not reach a command line.
void refuse_option(std::string_view revision) {
  if (revision.starts_with('-')) throw Error(std::string(revision) + " is no commit");
}

std::string resolve_checked(const git::GitChoice& choice, const std::filesystem::path& top,
                            std::string_view revision) {
  refuse_option(revision);
  return git::resolve_commit(choice, top, revision);
}

// One line of the state signature. A revision that does not resolve gives an empty line instead of
// an error, so the lines keep their places and a branch that appears or vanishes later still
// changes the signature.
std::string commit_line(const git::GitChoice& choice, const std::filesystem::path& top,
                        const std::optional<std::string>& revision, std::string_view fallback) {
  std::string_view wanted = revision ? std::string_view(*revision) : fallback;
  if (wanted.starts_with('-')) return "\n";
  try {
    return git::resolve_commit(choice, top, wanted) + "\n";
  } catch (const Error&) {
    return "\n";
  }
}

std::vector<model::ReviewCommit> commits_of_range(const git::GitChoice& choice, const std::filesystem::path& top,
                                                  const std::string& from, const std::string& to) {
  // Covers the commits reachable from the second end but not from the first, so the first commit
  // itself is not listed.
  std::string range = from + ".." + to;
  if (range.starts_with('-')) throw Error(range + " is no range of commits");
  std::vector<model::ReviewCommit> commits;
  for (auto& line : git::commit_log(choice, top, range)) commits.push_back({line.id, line.subject});
  return commits;
}

// Scopes are filled from the texts at the newer end, the side the changed files have after the
// diff.
std::vector<model::DiffFile> diff_with_scopes(const git::GitChoice& choice, const std::filesystem::path& top,
                                              const std::string& from, const std::string& to) {
  refuse_option(from);
  refuse_option(to);
  auto files = git::review_diff(choice, top, {from, to});
  fill_hunk_scopes(choice, top, to, files);
  return files;
}

// The cache holds these records as untyped pointers. The cast is valid because both writers to the
// history list, branch_history and since_reading, store a ReviewHistory; another type stored under
// a HistoryKey would be undefined behaviour here.
std::shared_ptr<const ReviewHistory> cached_history(ReviewCache& cache, const HistoryKey& key) {
  return std::static_pointer_cast<const ReviewHistory>(cache.review_history(key));
}

// Callers pass resolved commit ids, not branch names. A merge base, log and diff between two fixed
// commits do not change, so a cached history needs no staleness check; a moved branch simply gives
// another key.
std::shared_ptr<const ReviewHistory> branch_history(ReviewCache& cache, const git::GitChoice& choice,
                                                    const std::filesystem::path& top, const std::string& base,
                                                    const std::string& branch) {
  HistoryKey key{top, base, branch};
  if (auto found = cached_history(cache, key)) return found;
  auto history = std::make_shared<ReviewHistory>();
  history->leading = git::find_merge_base(choice, top, base, branch);
  history->commits = commits_of_range(choice, top, history->leading, branch);
  history->files = diff_with_scopes(choice, top, history->leading, branch);
  // Stored only once complete: an error in any step above leaves nothing half-made in the cache.
  cache.remember_review_history(key, history);
  return history;
}

// No result means there is nothing to compare: no commit was read, it does not resolve, or it is
// the branch tip itself. An unresolvable commit is tolerated here because it may have gone after a
// rewrite, and the rest of the review is still useful.
std::optional<model::ReviewSince> since_reading(ReviewCache& cache, const git::GitChoice& choice,
                                                const std::filesystem::path& top,
                                                const std::optional<std::string>& reviewed,
                                                const std::string& branch) {
  if (!reviewed || reviewed->starts_with('-')) return std::nullopt;
  std::string from;
  try {
    from = git::resolve_commit(choice, top, *reviewed);
  } catch (const Error&) {
    return std::nullopt;
  }
  if (from == branch) return std::nullopt;
  // The "since " prefix keeps these records apart from branch_history's for the same two commits.
  // Their leading commit has another meaning, so one must not be answered for the other.
  HistoryKey key{top, "since " + from, branch};
  auto history = cached_history(cache, key);
  if (!history) {
    auto made = std::make_shared<ReviewHistory>();
    // Without ancestry the commit list stays empty and leading stays "", but the diff between the
    // two commits is still made. The last value returned below then tells the caller that the
    // branch no longer contains the commit read.
    if (git::is_ancestor(choice, top, from, branch)) {
      made->commits = commits_of_range(choice, top, from, branch);
      made->leading = from;
    }
    made->files = diff_with_scopes(choice, top, from, branch);
    cache.remember_review_history(key, made);
    history = made;
  }
  return model::ReviewSince{from, history->commits, history->files, history->leading.empty()};
}

// The review page's own file as the worktree lists it, relative to the top folder; empty
// when it lies outside.
std::string page_file_in_worktree(const std::filesystem::path& top, const std::filesystem::path& page) {
  std::error_code error;
  // Both paths have links resolved before they are compared, otherwise a top folder reached
  // through a link would seem not to contain the page. The weak form also accepts a page that is
  // not on disk yet.
  const auto canonical_top = fs::weakly_canonical(top, error);
  if (error) return {};
  const auto canonical_page = fs::weakly_canonical(page, error);
  if (error) return {};
  const auto relative = canonical_page.lexically_relative(canonical_top);
  if (relative.empty() || *relative.begin() == "..") return {};
  return relative.generic_string();
}

// What is not committed, without the review page itself: a page written into the work
// tree it reviews is no change of the branch.
std::optional<std::vector<model::DiffFile>> worktree_part(const git::GitChoice& choice,
                                                          const std::filesystem::path& top,
                                                          const std::string& branch,
                                                          const std::filesystem::path& page_file) {
  std::string head;
  try {
    head = git::resolve_commit(choice, top, "HEAD");
  } catch (const Error&) {
    return std::nullopt;
  }
  // Uncommitted changes belong to what is checked out, so they count only when HEAD is the very
  // commit under review. No value means they do not apply; an empty list means the worktree has no
  // changes to show.
  if (head != branch) return std::nullopt;
  auto files = uncommitted_review_files(choice, top);
  if (const std::string own = page_file_in_worktree(top, page_file); !own.empty()) {
    std::erase_if(files, [&](const model::DiffFile& file) { return file.path == own; });
  }
  return files;
}

// Needs the pull kind, the repository and the number together; with one missing the review carries
// no pull part. The behind value is set only when a head change against the reviewed branch commit
// is reported.
std::optional<model::ReviewPull> pull_part(const git::GitChoice& choice, const std::filesystem::path& top,
                                           const ReviewPageProperties& properties, const std::string& branch) {
  if (!properties.pull_kind || !properties.pull_repo || !properties.pull_number) return std::nullopt;
  model::ReviewPull pull;
  pull.number = *properties.pull_number;
  pull.url = github::pull_url({*properties.pull_repo, pull.number});
  pull.done = properties.done;
  if (auto change = pull_request_head_change(choice, top, pull.number, branch)) {
    pull.behind = model::PullBehind{change->head, change->rewritten};
  }
  return pull;
}

struct Tips {
  model::ReviewRef branch;
  model::ReviewRef base;
};

// A base named by the page must resolve, with no fallback. Without one, origin/main is tried first
// and then the local main, and a failure of the latter goes to the caller. The name is set after
// resolving, so name and commit belong to the same choice.
Tips resolve_tips(const git::GitChoice& choice, const std::filesystem::path& top,
                  const ReviewPageProperties& properties) {
  Tips tips;
  tips.branch.name = properties.branch.value_or("HEAD");
  tips.branch.sha = resolve_checked(choice, top, tips.branch.name);
  if (properties.base) {
    tips.base.name = *properties.base;
    tips.base.sha = resolve_checked(choice, top, tips.base.name);
    return tips;
  }
  try {
    tips.base.sha = git::resolve_commit(choice, top, "origin/main");
    tips.base.name = "origin/main";
  } catch (const Error&) {
    tips.base.sha = git::resolve_commit(choice, top, "main");
    tips.base.name = "main";
  }
  return tips;
}

model::ReviewScope compute_scope(ReviewCache& cache, const git::GitChoice& choice,
                                 const std::filesystem::path& top, const ReviewPageProperties& properties) {
  Tips tips = resolve_tips(choice, top, properties);
  auto history = branch_history(cache, choice, top, tips.base.sha, tips.branch.sha);
  model::ReviewScope scope;
  scope.since = since_reading(cache, choice, top, properties.reviewed, tips.branch.sha);
  scope.uncommitted = worktree_part(choice, top, tips.branch.sha, properties.file);
  scope.kind = project_kind_of_folder(top);
  scope.pull = pull_part(choice, top, properties, tips.branch.sha);
  scope.root = top;
  // The tips are moved out only here, after the last step that reads the branch commit; moving
  // them earlier would hand later steps an empty id.
  scope.branch = std::move(tips.branch);
  scope.base = std::move(tips.base);
  scope.merge_base = history->leading;
  scope.reviewed = properties.reviewed;
  // Copied, not moved: the history is shared with the cache and with other reviews.
  scope.commits = history->commits;
  scope.files = history->files;
  return scope;
}

void put_text(json::object& object, std::string_view key, const std::optional<std::string>& text) {
  if (text) object[key] = *text;
}

std::optional<std::string> text_at(const json::object& object, std::string_view key) {
  auto found = object.find(key);
  if (found == object.end() || !found->value().is_string()) return std::nullopt;
  return std::string(found->value().get_string());
}

}  // namespace

// Absent values get no key at all, so a missing branch and an empty one compare as different. A
// property left out here would change without open_review noticing, and properties_of_value must
// read the same keys back.
json::value properties_value(const ReviewPageProperties& properties) {
  json::object object;
  object["file"] = properties.file.string();
  object["kind"] = properties.pull_kind ? "pull" : "branch";
  put_text(object, "pull_repo", properties.pull_repo);
  if (properties.pull_number) object["pull_number"] = *properties.pull_number;
  put_text(object, "done", properties.done);
  if (properties.repo) object["repo"] = properties.repo->string();
  put_text(object, "branch", properties.branch);
  put_text(object, "base", properties.base);
  put_text(object, "reviewed", properties.reviewed);
  put_text(object, "conversation", properties.conversation);
  return object;
}

namespace {

// The inverse of properties_value for the recheck. Missing or non-text entries become absent
// values, whereas a value that is no object, or a pull number that is no number, throws.
ReviewPageProperties properties_of_value(const json::value& value) {
  const auto& object = value.as_object();
  ReviewPageProperties properties;
  properties.file = text_at(object, "file").value_or("");
  properties.pull_kind = text_at(object, "kind") == std::optional<std::string>("pull");
  properties.pull_repo = text_at(object, "pull_repo");
  // The number is converted rather than read as one fixed type, since JSON may hold it as signed
  // or unsigned.
  if (auto found = object.find("pull_number"); found != object.end()) {
    properties.pull_number = found->value().to_number<std::uint64_t>();
  }
  properties.done = text_at(object, "done");
  if (auto repo = text_at(object, "repo")) properties.repo = *repo;
  properties.branch = text_at(object, "branch");
  properties.base = text_at(object, "base");
  properties.reviewed = text_at(object, "reviewed");
  properties.conversation = text_at(object, "conversation");
  return properties;
}

}  // namespace

git::RepositoryFolders review_repository_of_page(const git::GitChoice& choice,
                                                 const ReviewPageProperties& properties) {
  std::filesystem::path folder;
  if (properties.repo) {
    std::error_code error;
    // A named folder must exist as it stands; there is no climbing to a parent, which could land
    // in a different repository.
    if (!fs::is_directory(*properties.repo, error)) {
      throw Error("Repo " + properties.repo->string() + " is no folder");
    }
    folder = *properties.repo;
  } else {
    if (!properties.file.has_parent_path()) throw Error("the page has no folder");
    folder = properties.file.parent_path();
  }
  return git::repository_folders(choice, folder);
}

// Joins the commits of the branch, base, HEAD and, for pulls, the pull request's ref with one line
// per changed worktree file. Two signatures are compared as whole strings, so the order of the
// parts must stay fixed.
std::string review_state_signature(const git::GitChoice& choice, const std::filesystem::path& top,
                                   const ReviewPageProperties& properties) {
  std::string signature = commit_line(choice, top, properties.branch, "HEAD");
  signature += commit_line(choice, top, properties.base, "origin/main");
  signature += commit_line(choice, top, std::nullopt, "HEAD");
  if (properties.pull_kind && properties.pull_number) {
    signature += commit_line(choice, top, pull_request_ref(*properties.pull_number), "");
  }
  // Size and modification time catch a further edit to a file that was already listed as changed.
  // A file of 120 bytes modified at 5 s and 7 ns gives "a.cpp 120 5000000007"; a deleted one
  // cannot be read and gives "a.cpp 0 0".
  for (const auto& path : git::worktree_changes(choice, top)) {
    struct stat info {};
    std::uint64_t size = 0;
    std::int64_t nanoseconds = 0;
    if (os::stat((top / path).c_str(), &info) == 0) {
      size = static_cast<std::uint64_t>(info.st_size);
      nanoseconds = info.st_mtim.tv_sec < 0 ? 0 : info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
    }
    signature += path + " " + std::to_string(size) + " " + std::to_string(nanoseconds) + "\n";
  }
  return signature;
}

std::string review_state_signature_of(const git::GitChoice& choice, const json::value& properties,
                                      const std::filesystem::path& top) {
  return review_state_signature(choice, top, properties_of_value(properties));
}

SignatureOf state_signatures_by(std::shared_ptr<const git::GitChoice> choice) {
  // The function owns a share of the choice, so it stays usable after the caller has let go of its
  // own.
  return [choice = std::move(choice)](const json::value& properties, const std::filesystem::path& top) {
    return review_state_signature_of(*choice, properties, top);
  };
}

// Decides in order: no metadata, too large, binary, text. Large files get an empty text and the
// large mark, binary ones no text at all.
std::optional<model::DiffFile> untracked_review_file(const std::filesystem::path& top, const std::string& path) {
  struct stat info {};
  if (os::stat((top / path).c_str(), &info) != 0) return std::nullopt;
  // Known large files are settled without reading them. The size is trusted for regular files
  // only, since for others it does not tell how much there is to read.
  if (S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) > untracked_size_limit) {
    auto file = git::new_file_review(path, std::string(), 0);
    file.large = true;
    return file;
  }
  // One byte beyond the limit separates a file of exactly 524288 bytes, which is shown, from a
  // longer one. It also catches a file that grew after its size was taken.
  auto bytes = fs::read_regular_file_prefix(top / path, untracked_size_limit + 1);
  if (bytes && bytes->size() > untracked_size_limit) {
    auto file = git::new_file_review(path, std::string(), 0);
    file.large = true;
    return file;
  }
  // The NUL search covers the first 8000 bytes, but the UTF-8 check covers everything read. Bytes
  // that could not be read count as binary.
  bool text = bytes && std::string_view(*bytes).substr(0, binary_probe).find('\0') == std::string_view::npos &&
              text::is_valid_utf8(*bytes);
  if (!text) return git::new_file_review(path, std::nullopt, 0);
  return git::new_file_review(path, *bytes, bytes->size());
}

std::vector<model::DiffFile> uncommitted_review_files(const git::GitChoice& choice, const std::filesystem::path& top) {
  auto files = git::review_diff(choice, top, {"HEAD"});
  for (auto& file : files) {
    if (file.hunks.empty()) continue;
    // The new side of this diff is the worktree, so scopes come from the file on disk and not from
    // a commit. A file that cannot be read keeps its hunks without scopes.
    if (auto text = fs::read_regular_file(top / file.path)) find_hunk_scopes(file, *text);
  }
  for (const auto& path : git::untracked_files(choice, top)) {
    if (auto file = untracked_review_file(top, path)) files.push_back(std::move(*file));
  }
  return files;
}

// Files without hunks are skipped, so paths and picked hold the same files in the same order and
// texts[i] belongs to picked[i]. The pointers lead into the caller's list, which must not grow or
// shrink before the loop ends. A missing text leaves that file unchanged.
void fill_hunk_scopes(const git::GitChoice& choice, const std::filesystem::path& top, std::string_view commit,
                      std::vector<model::DiffFile>& files) {
  std::vector<std::string> paths;
  std::vector<model::DiffFile*> picked;
  for (auto& file : files) {
    if (file.hunks.empty()) continue;
    paths.push_back(file.path);
    picked.push_back(&file);
  }
  if (paths.empty()) return;
  auto texts = git::files_at_commit(choice, top, commit, paths);
  for (std::size_t i = 0; i < picked.size() && i < texts.size(); ++i) {
    if (texts[i]) find_hunk_scopes(*picked[i], *texts[i]);
  }
}

std::string project_kind_of_folder(const std::filesystem::path& folder) {
  auto kinds = project::load_project();
  auto found = project::best_project(kinds, project::folder_chain(folder, std::nullopt));
  return found ? found->kind : "other";
}

std::shared_ptr<const model::ReviewScope> open_review(ReviewCache& cache, const git::GitChoice& choice,
                                                      const ReviewKey& key, const ReviewPageProperties& properties) {
  json::value wanted = properties_value(properties);
  // All three must hold: an entry, equal properties and a scope that refresh_review_entries has
  // not dropped. A hit runs no git command.
  if (auto entry = cache.entry(key); entry && entry->properties == wanted && entry->scope) return entry->scope;
  git::RepositoryFolders folders = review_repository_of_page(choice, properties);
  // Taken before the review is computed. If the repository moves during the computation, the
  // stored signature is the older one, so the next recheck sees a difference and drops the scope;
  // taken afterwards, it would hide that change.
  std::string signature = review_state_signature(choice, folders.top, properties);
  auto scope = std::make_shared<const model::ReviewScope>(compute_scope(cache, choice, folders.top, properties));
  ReviewCacheEntry entry{std::move(wanted), folders, std::move(signature), scope, {}};
  // The watcher is woken after put_entry has released its lock, and only for a repository not yet
  // in the map. An error in any earlier step leaves the cached entry as it was.
  if (cache.put_entry(key, std::move(entry))) cache.wake_watcher();
  return scope;
}

}  // namespace zenip::review
