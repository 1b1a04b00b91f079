/*
 * Carries out the peek requests by first settling which known project the root belongs to, then
 * reading either the disk or a git commit. Browse and file requests choose by whether a commit is
 * given; a switch chooses by whether the branch has a worktree. Following a link finds the
 * repository and branch, registers the repository, and then goes through the same switch as a
 * direct request. Git is reached through the server's current choice, which each handler fetches
 * once and passes down.
 */
#include "server/peek/peek_handlers.hpp"

#include <algorithm>

#include "book/book_cache.hpp"
#include "book/branch_links.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "git/branches.hpp"
#include "git/choice.hpp"
#include "git/missing.hpp"
#include "git/run.hpp"
#include "git/queries.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
#include "server/peek/code_roots.hpp"
#include "server/peek/disk_peek.hpp"
#include "server/peek/listing.hpp"
#include "server/peek/peek_project.hpp"
#include "server/peek/repo_peek.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::peek {
namespace {

namespace stdfs = std::filesystem;

// Appending an empty path would add a trailing separator: "/w" / "" is "/w/", which does not
// compare equal to "/w".
stdfs::path joined(const stdfs::path& base, const stdfs::path& part) { return part.empty() ? base : base / part; }

// The project root's place inside its repository's top folder.
struct RepoPlace {
  stdfs::path top;
  stdfs::path root_part;  // the root relative to the top ("" when it is the top)
};

// For a project at /r/app in the repository /r this gives top /r and root_part "app".
RepoPlace repo_place(const git::GitChoice& git, const project::Project& project) {
  auto folders = git::repository_folders(git, project.root);
  return {folders.top, relative_inside(project.root, folders.top).value_or(stdfs::path())};
}

// Lower ranks come first: the current branch, then main or master, then the rest. With no current
// branch, main and master lead.
int branch_rank(const git::BranchInfo& branch, const std::optional<std::string>& current) {
  if (current && branch.name == *current) return 0;
  if (branch.name == "main" || branch.name == "master") return 1;
  return 2;
}

Error no_branch(const stdfs::path& top, std::string_view branch) {
  return Error(top.string() + " has no branch " + std::string(branch));
}

// The file at the branch's commit, or the project root there when it is no file there.
model::FilePeek peek_at_commit(std::shared_ptr<const git::GitChoice> git, const project::Project& project,
                               std::string_view commit_id, const stdfs::path& path_part) {
  // `git` is moved away here, so the lines below use the choice that the resolved commit carries.
  auto commit = resolve_peek_commit(std::move(git), project.root, commit_id);
  stdfs::path target = joined(project.root, path_part);
  auto kind = git::object_kind(*commit.git, commit.top, commit.commit, repo_relative_path(commit.top, target));
  // A folder at that commit, or a path missing from it, is no blob and so shows the project root.
  return read_repo_file(commit, project, kind == "blob" ? target : project.root);
}

// The repository a document's branch links read: of the folder its book's `repo` names,
// else of its own folder.
std::optional<stdfs::path> document_repository(ServerState& state, const git::GitChoice& git,
                                               const model::Document& document) {
  if (document.format != "book") return git::book_repository_root(git, document.path.parent_path(), std::nullopt);
  auto book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
  return git::book_repository_root(git, book->dir, book->repo);
}

}  // namespace

model::FolderListing handle_peek_browse(ServerState& state, const model::PeekBrowseParams& params) {
  const stdfs::path dir = checked_path(params.dir);
  // The project check runs before the folder is touched, on a path whose links are already
  // resolved, so a folder outside the project fails here.
  const project::Project project = resolve_peek_project(state, params.root, dir);
  if (!params.at) {
    std::error_code error;
    if (!fs::is_directory(dir, error)) throw Error(dir.string() + " is no folder");
    return list_disk_folder(dir);
  }
  return list_repo_folder(resolve_peek_commit(state.features().git_choice.current(), project.root, *params.at), dir);
}

model::FilePeek handle_peek_file(ServerState& state, const model::PeekFileParams& params) {
  const stdfs::path path = checked_path(params.path);
  const project::Project project = resolve_peek_project(state, params.root, path);
  if (!params.at) return peek_path(project, path);
  return read_repo_file(resolve_peek_commit(state.features().git_choice.current(), project.root, *params.at), project,
                        path);
}

model::BranchList handle_peek_branches(ServerState& state, const model::PeekBranchesParams& params) {
  const project::Project project = resolve_peek_project(state, params.root, checked_path(params.root));
  auto choice = state.features().git_choice.current();
  const RepoPlace place = repo_place(*choice, project);
  model::BranchList list;
  list.root = project.root;
  list.current = git::current_branch(*choice, project.root);
  auto branches = git::branches(*choice, place.top);
  // The sort is stable, so branches of equal rank stay in the order git::branches gave them.
  std::stable_sort(branches.begin(), branches.end(), [&](const auto& a, const auto& b) {
    return branch_rank(a, list.current) < branch_rank(b, list.current);
  });
  for (auto& branch : branches) {
    model::PeekBranch entry{branch.name, branch.commit, branch.committed, std::nullopt};
    // A worktree is the counterpart of the repository top, not of the project: with worktree /w
    // and root_part "app" the entry points to /w/app.
    if (branch.worktree) entry.worktree = joined(*branch.worktree, place.root_part);
    list.branches.push_back(std::move(entry));
  }
  return list;
}

model::FilePeek handle_peek_switch(ServerState& state, const model::PeekSwitchParams& params) {
  const project::Project project = resolve_peek_project(state, params.root, checked_path(params.root));
  stdfs::path path_part;
  // A path outside the project counts as no path, so the peek falls back to the root instead of
  // failing.
  if (params.path) path_part = relative_inside(checked_path(*params.path), project.root).value_or(stdfs::path());
  auto choice = state.features().git_choice.current();
  const RepoPlace place = repo_place(*choice, project);
  auto branches = git::branches(*choice, place.top);
  auto found = std::find_if(branches.begin(), branches.end(), [&](const auto& b) { return b.name == params.branch; });

  model::FilePeek peek;
  // A branch with a worktree is read from disk, so its uncommitted changes show; one without is
  // read at its commit.
  if (found != branches.end() && found->worktree) {
    const project::Project there{joined(*found->worktree, place.root_part), project.kind};
    const stdfs::path target = joined(there.root, path_part);
    std::error_code error;
    // A file that this branch's worktree lacks gives the project root there, as peek_at_commit
    // does for commits.
    peek = peek_path(there, fs::is_regular_file(target, error) ? target : there.root);
  } else if (found != branches.end()) {
    peek = peek_at_commit(choice, project, found->commit, path_part);
  } else {
    // A name missing from the branch list is still tried as something git can resolve to a commit.
    // A failure becomes "has no branch", except those git::passes_through picks out, which keep
    // their own error.
    std::string commit;
    try {
      commit = git::resolve_commit(*choice, place.top, params.branch);
    } catch (const Error& failure) {
      if (git::passes_through(failure)) throw;
      throw no_branch(place.top, params.branch);
    }
    peek = peek_at_commit(choice, project, commit, path_part);
  }
  // Set last, because each way above assigns a whole new peek.
  peek.branch = params.branch;
  return peek;
}

model::LinkPeek handle_peek_link(ServerState& state, const model::PeekLinkParams& params) {
  auto document = find_document_copy(state, params.document);
  if (!document) throw Error("unknown document `" + params.document + "`");
  auto link = book::parse_branch_link(params.link);
  if (!link) throw Error(params.link + " is no branch link");
  auto git = state.features().git_choice.current();
  auto top = git::link_repository_root(*git, link->repository, document_repository(state, *git, *document));
  if (!top) throw Error("the link to `" + params.link + "` finds no git repository");

  model::LinkPeek answer;
  answer.repo = *top;
  auto branches = git::list_local_branches(*git, *top);
  auto match = git::match_branch_prefix(link->path, *top, branches);
  // Without a matching branch the answer still names the repository, but has no branch, path or
  // file, even when `open` was asked.
  if (!match) return answer;
  answer.branch = match->branch;
  answer.path = match->rest;
  if (params.open) {
    // Must come before the switch: that resolves its root through code_root_of, which would not
    // know a repository reached just by this link, and the peek could be refused as no project.
    remember_opened_repository(state, *top);
    model::PeekSwitchParams to{*top, std::nullopt, match->branch};
    // With top /r, branch "feature/x" and rest "src/a.cpp", the switch is asked for /r/src/a.cpp.
    if (!match->rest.empty()) to.path = *top / match->rest;
    answer.file = handle_peek_switch(state, to);
  }
  return answer;
}

}  // namespace zenip::server::peek
