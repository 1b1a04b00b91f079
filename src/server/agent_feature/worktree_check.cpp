/*
 * Decides whether an agent's worktree can go, what work it still holds, and how to word the
 * advice. check_agent_worktree resolves the root and looks for others who need it; its result
 * feeds both worktree_work_state and worktree_removal_advice, which don't repeat that check. Git
 * failures become cautious results, kept or unclear, instead of reaching the caller.
 */
#include "server/agent_feature/worktree_check.hpp"

#include "core/fs_ops.hpp"
#include "git/choice.hpp"
#include "git/queries.hpp"
#include "git/worktrees.hpp"
#include "project/project.hpp"

namespace zenip::server::agents {

namespace {

// A path that can't be resolved, such as one already deleted, comes back as given instead of
// throwing, so the prefix comparisons still have something to work on.
std::filesystem::path canonical_or_given(const std::filesystem::path& path) {
  std::error_code error;
  auto canonical = fs::canonical(path, error);
  return error ? path : canonical;
}

// Covers direct subagents only: for agent `a`, a subagent with parent `a` doesn't hold the
// worktree back, but one whose parent is that subagent does.
bool is_own_subagent(const model::Collaborator& other, std::string_view agent) {
  return other.role == model::Role::subagent && other.parent == agent;
}

// The reason another part of the session still needs the root, if any.
std::optional<std::string> still_needed(const model::Session& session, std::string_view agent,
                                        const std::filesystem::path& root,
                                        const std::vector<std::filesystem::path>& document_paths) {
  for (const auto& other : session.collaborators) {
    if (other.left_at || other.name == agent || is_own_subagent(other, agent)) continue;
    bool shares = false;
    if (other.worktree) {
      auto theirs = canonical_or_given(*other.worktree);
      // Overlap counts in both directions: with root /w/a, another agent's worktree at /w/a/sub
      // would go with it, and one at /w contains it.
      shares = project::path_starts_with(theirs, root) || project::path_starts_with(root, theirs);
    }
    // The working directory is tried even when a recorded worktree didn't overlap, but in one
    // direction: for root /w/a, a cwd of /w/a/src counts and /w does not.
    if (!shares && other.agent.cwd) shares = path_inside(root, *other.agent.cwd);
    if (shares) return other.name + " works in it too";
  }
  if (!session.cwd.empty() && path_inside(root, session.cwd)) {
    return "the session started in " + session.cwd.string() + ", inside it";
  }
  for (const auto& path : document_paths) {
    if (path_inside(root, path)) return "it holds " + path.string() + ", a document of this session";
  }
  return std::nullopt;
}

std::string short_commit_line(const git::CommitLine& commit) {
  return commit.id.substr(0, 7) + " " + commit.subject;
}

}  // namespace

// Only `path` is resolved here. The caller passes a root that is already canonical, as
// check_agent_worktree does; otherwise a symlink in the root would make the prefixes differ.
bool path_inside(const std::filesystem::path& root, const std::filesystem::path& path) {
  return project::path_starts_with(canonical_or_given(path), root);
}

WorktreeCheck check_agent_worktree(const git::GitChoice& git, const model::Session& session, std::string_view agent,
                                   const std::vector<std::filesystem::path>& document_paths) {
  const model::Collaborator* found = model::collaborator_named(session.collaborators, agent);
  if (found == nullptr || !found->worktree) return WorktreeUnknown{};
  std::filesystem::path root;
  try {
    root = canonical_or_given(git::require_worktree_root(git, *found->worktree));
  } catch (const Error& error) {
    // When git can't give a root, the worktree is reported as kept under its recorded path, with
    // the first entry of the error chain as the reason.
    return WorktreeKept{*found->worktree, error.chain().front()};
  }
  if (auto reason = still_needed(session, agent, root, document_paths)) return WorktreeKept{root, *reason};
  std::optional<std::string> branch;
  try {
    branch = git::current_branch(git, root);
  } catch (const Error&) {
    // A failed branch lookup doesn't block removal; it is treated like having no branch, which
    // makes the work state unclear and selects the advice without branch commands.
    branch.reset();
  }
  return WorktreeRemovable{root, branch};
}

WorktreeWork worktree_work_state(const git::GitChoice& git, const WorktreeCheck& check) {
  const auto* removable = std::get_if<WorktreeRemovable>(&check);
  if (removable == nullptr || !removable->branch) return WorkUnclear{};
  try {
    // The range `main..x` lists commits reachable from x but not from main. It is checked before
    // uncommitted changes, so a worktree with both is reported as unmerged.
    auto commits = git::commit_log(git, removable->root, "main.." + *removable->branch);
    if (!commits.empty()) {
      WorkUnmerged unmerged{*removable->branch, {}};
      for (const auto& commit : commits) unmerged.commits.push_back(short_commit_line(commit));
      return unmerged;
    }
    auto changes = git::worktree_changes(git, removable->root);
    if (!changes.empty()) return WorkDirty{removable->root, std::move(changes)};
  } catch (const Error&) {
    // A git failure must not fall through to WorkClean, which is returned only after both queries
    // succeeded and came back empty.
    return WorkUnclear{};
  }
  return WorkClean{removable->root, *removable->branch};
}

std::string worktree_removal_advice(const WorktreeCheck& check, std::string_view agent, std::string_view pane) {
  const std::string remove =
      "`zenip agent remove " + std::string(agent) + "`, close its herdr pane " + std::string(pane) + " or its tab";
  const std::string leave = "Leave it running when its work is not on main or it still waits on something.";
  if (const auto* kept = std::get_if<WorktreeKept>(&check)) {
    return "Do not remove " + kept->path.string() + ": " + kept->reason +
           ". Check yourself which worktree and branch it used, and that its work is on main. Then " + remove + ". " +
           leave;
  }
  if (const auto* removable = std::get_if<WorktreeRemovable>(&check)) {
    std::string path = removable->root.string();
    if (!removable->branch) {
      // With no branch name there is no `main..` range to print and no branch to delete, so the
      // commit check is left to the reader in words.
      return "Its worktree " + path + " has no branch checked out. Before you do, check that `git -C " + path +
             " status --porcelain` is empty and its commits are on main. Then " + remove + " and `git worktree remove " +
             path + "`. " + leave;
    }
    const std::string& branch = *removable->branch;
    // The worktree is removed before the branch because git refuses to delete a branch that is
    // still checked out in a worktree.
    return "Before you do, check that its work is on main: `git rev-list main.." + branch + "` prints nothing and `git -C " +
           path + " status --porcelain` is empty. Then " + remove + ", `git worktree remove " + path +
           "` and `git branch -d " + branch + "`. " + leave;
  }
  return "Its worktree is not known to zenip; check yourself which one it used, and that its work is on main. Then " +
         remove + ". " + leave;
}

}  // namespace zenip::server::agents
