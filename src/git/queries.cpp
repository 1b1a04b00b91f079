/*
 * Answers each repository question by one of two routes: when the choice has a `reads` program,
 * the matching git_ function gets that program, otherwise the matching builtin_ function gets the
 * choice's repository pointer. Argument checks stand before the branch, so a refused revision
 * reaches neither route and gives the same result on both. Nothing is kept between calls, and
 * errors thrown by either route pass through unchanged.
 */
#include "git/queries.hpp"

#include "core/error.hpp"
#include "git/arguments.hpp"
#include "git/builtin_reader.hpp"
#include "git/program_queries.hpp"

namespace zenip::git {

RepositoryFolders repository_folders(const GitChoice& choice, const Folder& folder) {
  if (choice.reads) return git_repository_folders(*choice.reads, folder);
  return builtin_repository_folders(choice.repositories.get(), folder);
}

// The checked text goes on unchanged; turning it into an id is left to the chosen side.
std::string resolve_commit(const GitChoice& choice, const Folder& folder, std::string_view revision) {
  check_commit(revision);
  if (choice.reads) return git_resolve_commit(*choice.reads, folder, revision);
  return builtin_resolve_commit(choice.repositories.get(), folder, revision);
}

// Tests both revisions itself instead of using check_commit because the error names the pair: "-x"
// and "main" give "-x and main are no commits", whichever of the two is at fault.
std::string find_merge_base(const GitChoice& choice, const Folder& folder, std::string_view a, std::string_view b) {
  if (looks_like_option(a) || looks_like_option(b)) {
    throw Error(std::string(a) + " and " + std::string(b) + " are no commits");
  }
  if (choice.reads) return git_merge_base(*choice.reads, folder, a, b);
  return builtin_merge_base(choice.repositories.get(), folder, a, b);
}

bool is_ancestor(const GitChoice& choice, const Folder& folder, std::string_view a, std::string_view b) {
  // A yes/no question answers no here instead of throwing, so a caller can't tell a refused
  // revision from a commit that is no ancestor.
  if (looks_like_option(a) || looks_like_option(b)) return false;
  if (choice.reads) return git_is_ancestor(*choice.reads, folder, a, b);
  return builtin_is_ancestor(choice.repositories.get(), folder, a, b);
}

std::vector<CommitLine> commit_log(const GitChoice& choice, const Folder& folder, std::string_view range) {
  // A range has its own check, as its refusal speaks of a range of commits and not of a single
  // commit.
  check_range(range);
  if (choice.reads) return git_commit_log(*choice.reads, folder, range);
  return builtin_commit_log(choice.repositories.get(), folder, range);
}

bool path_has_history(const GitChoice& choice, const Folder& folder, std::string_view path) {
  if (choice.reads) return git_path_has_history(*choice.reads, folder, path);
  return builtin_path_has_history(choice.repositories.get(), folder, path);
}

std::vector<std::string> worktree_changes(const GitChoice& choice, const Folder& folder) {
  if (choice.reads) return git_status_files(*choice.reads, folder);
  return builtin_status_files(choice.repositories.get(), folder);
}

std::vector<std::string> untracked_files(const GitChoice& choice, const Folder& folder) {
  if (choice.reads) return git_untracked_files(*choice.reads, folder);
  return builtin_untracked_files(choice.repositories.get(), folder);
}

std::vector<std::string> ignored_paths(const GitChoice& choice, const Folder& folder,
                                       const std::vector<std::string>& paths) {
  if (choice.reads) return git_check_ignore(*choice.reads, folder, paths);
  return builtin_check_ignore(choice.repositories.get(), folder, paths);
}

std::string file_at_commit(const GitChoice& choice, const Folder& folder, std::string_view commit,
                           std::string_view path) {
  check_commit(commit);
  if (choice.reads) return git_file_at_commit(*choice.reads, folder, commit, path);
  return builtin_file_at_commit(choice.repositories.get(), folder, commit, path);
}

std::optional<std::string> file_attribute(const GitChoice& choice, const std::filesystem::path& file,
                                          std::string_view name) {
  if (choice.reads) return git_file_attribute(*choice.reads, file, name);
  return builtin_file_attribute(choice.repositories.get(), file, name);
}

std::vector<Remote> remotes(const GitChoice& choice, const Folder& folder) {
  if (choice.reads) return git_remotes(*choice.reads, folder);
  return builtin_remotes(choice.repositories.get(), folder);
}

std::string remote_url(const GitChoice& choice, const Folder& folder, std::string_view name) {
  auto url = choice.reads ? git_remote_url(*choice.reads, folder, name)
                          : builtin_remote_url(choice.repositories.get(), folder, name);
  // An unknown remote and a remote with an empty URL end in the same error, so the returned text
  // is never empty. Folder "/w" and name "up" give "/w has no remote up".
  if (!url || url->empty()) throw Error(folder.string() + " has no remote " + std::string(name));
  return *url;
}

std::optional<std::string> current_branch(const GitChoice& choice, const Folder& folder) {
  if (choice.reads) return git_current_branch(*choice.reads, folder);
  return builtin_current_branch(choice.repositories.get(), folder);
}

std::vector<BranchInfo> branches(const GitChoice& choice, const Folder& folder) {
  if (choice.reads) return git_branches(*choice.reads, folder);
  return builtin_branches(choice.repositories.get(), folder);
}

std::optional<std::string> object_kind(const GitChoice& choice, const Folder& folder, std::string_view revision,
                                       std::string_view path) {
  // This test must come before the one for an empty path: otherwise "-x" with no path would answer
  // "tree" instead of none.
  if (looks_like_option(revision)) return std::nullopt;
  // An empty path means the root of the commit, which is a tree by definition. Neither side is
  // asked, so this answer doesn't show that the revision exists.
  if (path.empty()) return "tree";
  if (choice.reads) return git_object_type(*choice.reads, folder, revision, path);
  return builtin_object_kind(choice.repositories.get(), folder, revision, path);
}

}  // namespace zenip::git
