#pragma once
// The identity a command sends for the agent that runs it: the agent tool (Claude
// Code's variables), the model and effort it was given, the terminal it runs in, the
// repository and branch of its working folder, and, inside herdr, what herdr knows of
// its pane. Nothing here fails: what cannot be found is left out.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/choice.hpp"
#include "model/shared/agent.hpp"

namespace zenip::agent {

// The whole identity of the command's caller, its repository found by `git`. A given
// label and effort win over the environment's.
model::AgentIdentity detect_agent_identity(const git::GitChoice& git, const std::optional<std::string>& label,
                                           const std::optional<std::string>& model,
                                           const std::optional<std::string>& effort,
                                           const std::map<std::string, std::string>& extra);

// CLAUDE_PID's text as a process id: an optional "+", digits, at most 4294967295.
std::optional<std::uint32_t> parse_agent_pid(std::string_view text);

// The terminal's display name from TERM_PROGRAM (exact), else from KITTY_WINDOW_ID,
// ALACRITTY_WINDOW_ID or ALACRITTY_SOCKET.
std::optional<std::string> terminal_name();

// The application bundle of `terminal` named by a variable of `environment` (in its
// order; each value split at ":"): the first absolute piece that holds "<terminal>.app",
// cut just after it.
std::optional<std::filesystem::path> terminal_bundle_in(std::string_view terminal,
                                                        const std::vector<std::string>& environment);

// The branch and repository of the identity's working folder (`cwd`), by the git
// choice; nothing outside a repository or on a detached head.
void fill_repository(const git::GitChoice& git, model::AgentIdentity& identity);

// The last component of the top folder of the repository that holds `folder`.
std::optional<std::string> repository_name(const git::GitChoice& git, const std::filesystem::path& folder);

}  // namespace zenip::agent
