#pragma once
// What the parent of a delegate that is done is told about the delegate's worktree:
// whether it may go, and how to take it away safely. zenip removes nothing itself; it
// only says what it sees and which commands would end the delegate.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/choice.hpp"
#include "model/sessions/session.hpp"

namespace zenip::server::pushes {

// What is known of an agent's worktree. `kept` says why it must stay: the session
// started inside it, it holds a document of the session, or another agent works in it.
struct WorktreeInspection {
  std::filesystem::path worktree;
  std::optional<std::string> kept;
  std::optional<std::string> branch;  // none: no branch checked out (or unknown)
};

// None when the agent is unknown or recorded no worktree. The branch is read from the
// worktree itself (a blocking git question).
std::optional<WorktreeInspection> inspect_agent_worktree(const git::GitChoice& git, const model::Session& session,
                                                         std::string_view name,
                                                         const std::vector<std::filesystem::path>& document_paths);

// Where the delegate's work stands, for a worktree with a branch.
struct WorktreeState {
  enum class Kind { commits_off_main, changes_not_committed, clean } kind;
  std::string branch;
  std::filesystem::path worktree;
  std::vector<std::string> items;  // the commits ("abc1234 subject") or the changed files
};

// None without a branch, for a worktree that must stay, or when git cannot tell.
std::optional<WorktreeState> classify_worktree(const git::GitChoice& git,
                                               const std::optional<WorktreeInspection>& inspection);

// "`zenip agent remove <name>`, close its herdr pane <pane> or its tab".
std::string end_agent_steps(std::string_view name, std::string_view pane);

// How to end the agent once its work is safe, ending "Leave it running when its work is
// not on main or it still waits on something."
std::string cleanup_advice(const std::optional<WorktreeInspection>& inspection, std::string_view name,
                           std::string_view pane);

}  // namespace zenip::server::pushes
