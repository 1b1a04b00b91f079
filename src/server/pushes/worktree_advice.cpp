/*
 * Looks at the worktree an agent recorded and words the advice on ending that agent. The
 * inspection comes first: it finds a reason to keep the worktree or, failing that, asks git for
 * the branch. Its result feeds both the classification, which asks git again, and the advice text,
 * which only formats. Errors from git do not leave these functions; they turn into an absent
 * value, and the advice then falls back to a more general wording.
 */
#include "server/pushes/worktree_advice.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "git/choice.hpp"
#include "git/queries.hpp"
#include "server/sessions/collaborators.hpp"

namespace zenip::server::pushes {
namespace {

namespace stdfs = std::filesystem;

// Whether `inner` lies in `outer` or is it, comparing whole path components.
bool lies_inside(const stdfs::path& inner, const stdfs::path& outer) {
  // Works on the text of the paths and does not resolve symbolic links. /work/app2 is not inside
  // /work/app, because the components app2 and app differ. An empty `outer` would contain
  // everything, so callers must not pass one.
  const stdfs::path a = inner.lexically_normal();
  const stdfs::path b = outer.lexically_normal();
  auto ai = a.begin();
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (bi->empty()) continue;  // a trailing separator
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

// The first reason found is the one reported: the session's directory, then a document, then
// another agent.
std::optional<std::string> reason_to_keep(const model::Session& session, const model::Collaborator& agent,
                                          const stdfs::path& worktree, const std::vector<stdfs::path>& document_paths) {
  if (!session.cwd.empty() && lies_inside(session.cwd, worktree)) {
    return fmt::format("the session started in {}, inside it", session.cwd.string());
  }
  for (const auto& path : document_paths) {
    if (lies_inside(path, worktree)) return fmt::format("it holds {}, a document of this session", path.string());
  }
  for (const auto& other : session.collaborators) {
    // Agents that have left no longer hold a worktree.
    if (other.left_at || other.name == agent.name || !other.worktree) continue;
    if (other.worktree->lexically_normal() == worktree.lexically_normal()) {
      return fmt::format("{} works in it too", other.name);
    }
  }
  return std::nullopt;
}

std::optional<std::string> branch_of(const git::GitChoice& git, const stdfs::path& worktree) {
  try {
    return git::current_branch(git, worktree);
  } catch (const std::exception&) {
    // A git failure reads the same as a worktree with no branch checked out.
    return std::nullopt;
  }
}

constexpr std::string_view leave_running =
    "Leave it running when its work is not on main or it still waits on something.";

}  // namespace

std::string end_agent_steps(std::string_view name, std::string_view pane) {
  return fmt::format("`zenip agent remove {}`, close its herdr pane {} or its tab", name, pane);
}

std::optional<WorktreeInspection> inspect_agent_worktree(const git::GitChoice& git, const model::Session& session,
                                                         std::string_view name,
                                                         const std::vector<stdfs::path>& document_paths) {
  const model::Collaborator* agent = model::collaborator_named(session.collaborators, name);
  // An empty path is refused here because lies_inside would take it to contain every document.
  if (agent == nullptr || !agent->worktree || agent->worktree->empty()) return std::nullopt;
  WorktreeInspection inspection;
  inspection.worktree = *agent->worktree;
  inspection.kept = reason_to_keep(session, *agent, inspection.worktree, document_paths);
  // Git is not asked about a worktree that stays, so `branch` is unset there too. Readers must
  // therefore test `kept` before they take a missing branch to mean anything.
  if (!inspection.kept) inspection.branch = branch_of(git, inspection.worktree);
  return inspection;
}

std::optional<WorktreeState> classify_worktree(const git::GitChoice& git,
                                               const std::optional<WorktreeInspection>& inspection) {
  if (!inspection || inspection->kept || !inspection->branch) return std::nullopt;
  try {
    const auto& branch = *inspection->branch;
    WorktreeState state{WorktreeState::Kind::clean, branch, inspection->worktree, {}};
    // Lists commits reachable from the branch but not from main. On main itself the range is
    // empty, and only uncommitted changes can count.
    for (const auto& commit : git::commit_log(git, inspection->worktree, "main.." + branch)) {
      state.items.push_back(fmt::format("{} {}", commit.id.substr(0, 7), commit.subject));
    }
    // Commits outrank uncommitted changes and return at once, so `items` never mixes the two.
    if (!state.items.empty()) {
      state.kind = WorktreeState::Kind::commits_off_main;
      return state;
    }
    state.items = git::worktree_changes(git, inspection->worktree);
    if (!state.items.empty()) state.kind = WorktreeState::Kind::changes_not_committed;
    return state;
  } catch (const std::exception&) {
    // No main branch, no repository any more, no git: the parent gets the plain advice.
    return std::nullopt;
  }
}

// The cases run from least known to most known, and each later one relies on the earlier ones
// having returned. The two first texts name no command that removes the worktree.
std::string cleanup_advice(const std::optional<WorktreeInspection>& inspection, std::string_view name,
                           std::string_view pane) {
  const std::string then = end_agent_steps(name, pane);
  if (!inspection) {
    return fmt::format(
        "Its worktree is not known to zenip; check yourself which one it used, and that its work is on main. "
        "Then {}. {}",
        then, leave_running);
  }
  const std::string worktree = inspection->worktree.string();
  if (inspection->kept) {
    return fmt::format(
        "Do not remove {}: {}. Check yourself which worktree and branch it used, and that its work is on main. "
        "Then {}. {}",
        worktree, *inspection->kept, then, leave_running);
  }
  if (!inspection->branch) {
    return fmt::format(
        "Its worktree {0} has no branch checked out. Before you do, check that `git -C {0} status --porcelain` is "
        "empty and its commits are on main. Then {1} and `git worktree remove {0}`. {2}",
        worktree, then, leave_running);
  }
  // The worktree goes before the branch, since git refuses to delete a branch that a worktree has
  // checked out. For branch fix in /w/fix the check reads `git rev-list main..fix`, and the last
  // steps are `git worktree remove /w/fix` and `git branch -d fix`.
  return fmt::format(
      "Before you do, check that its work is on main: `git rev-list main..{0}` prints nothing and "
      "`git -C {1} status --porcelain` is empty. Then {2}, `git worktree remove {1}` and `git branch -d {0}`. {3}",
      *inspection->branch, worktree, then, leave_running);
}

}  // namespace zenip::server::pushes
