#pragma once
// Whether a finished agent's worktree can go, and the advice that says how. The
// server never removes anything itself: it looks at which worktree the agent used,
// whether another agent, the session or one of its documents still lies in it, what
// the worktree still holds (commits not on main, uncommitted changes), and writes the
// git commands the human or the lead agent should check first.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/error.hpp"
#include "git/choice.hpp"
#include "model/sessions/session.hpp"

namespace zenip::server::agents {

struct WorktreeUnknown {};
struct WorktreeKept {
  std::filesystem::path path;  // as recorded
  std::string reason;
};
struct WorktreeRemovable {
  std::filesystem::path root;
  std::optional<std::string> branch;
};
using WorktreeCheck = std::variant<WorktreeUnknown, WorktreeKept, WorktreeRemovable>;

struct WorkUnclear {};
struct WorkUnmerged {
  std::string branch;
  std::vector<std::string> commits;  // "<7 hex> <subject>", oldest first
};
struct WorkDirty {
  std::filesystem::path path;
  std::vector<std::string> changes;
};
struct WorkClean {
  std::filesystem::path path;
  std::string branch;
};
using WorktreeWork = std::variant<WorkUnclear, WorkUnmerged, WorkDirty, WorkClean>;

// Whether `path` (made canonical when it can be) lies at or below `root`.
bool path_inside(const std::filesystem::path& root, const std::filesystem::path& path);

WorktreeCheck check_agent_worktree(const git::GitChoice& git, const model::Session& session, std::string_view agent,
                                   const std::vector<std::filesystem::path>& document_paths);
WorktreeWork worktree_work_state(const git::GitChoice& git, const WorktreeCheck& check);
std::string worktree_removal_advice(const WorktreeCheck& check, std::string_view agent, std::string_view pane);

}  // namespace zenip::server::agents
