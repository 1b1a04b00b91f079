#pragma once
// herdr, the terminal multiplexer agents run in, as both the command line and the
// server ask it about an agent: which program to start (the `herdr` settings), who the
// agent in a pane is (`agent get`), and what a pane shows (`agent read`). herdr is
// only ever started as a command line; nothing here fails: a herdr that is off,
// missing, failing, silent past its limit or not answering JSON gives nothing.
#include <chrono>
#include <optional>
#include <string>

#include "git/choice.hpp"
#include "model/shared/agent.hpp"

namespace zenip::agent {

// `agent read` gets this long; a pane that does not answer reads as nothing.
inline constexpr std::chrono::seconds pane_read_time_limit{3};

// The herdr program when the herdr integration is on (`herdr.enabled`): `herdr.path`
// with a leading "~/" taken from HOME, else "herdr". None when it is off. Reads
// config.toml on each call.
std::optional<std::string> herdr_program();

// herdr_program, or the name "zenip-herdr-is-off" that starts nothing, so every run
// fails the way a missing program does.
std::string herdr_command();

// The identity of the agent in `pane` from `herdr agent get <pane>`: kind, name,
// status, title, folder, label (herdr's display name, else the kind's) and herdr's
// agent session; branch and repository of its folder; the given model and effort.
// Fields herdr cannot give are left out; `pane` is always set. Blocks on herdr and git.
model::AgentIdentity read_herdr_agent(const git::GitChoice& git, const std::string& pane,
                                      const std::optional<std::string>& model,
                                      const std::optional<std::string>& effort);

// What herdr knows of the caller's own pane (`HERDR_PANE_ID`, when herdr runs the
// caller): kind, name, status and title from `agent get`; its folder only when
// `cwd_known` is false; its display name only when no label is set yet; the labels of
// the workspace and tab named by `HERDR_WORKSPACE_ID` and `HERDR_TAB_ID`. Nothing
// outside herdr. Blocks on herdr.
void add_herdr_caller_facts(model::AgentIdentity& identity, bool cwd_known);

// The label shown for a herdr agent kind without a display name of its own.
std::optional<std::string> herdr_kind_label(std::string_view kind);

// What the pane shows, from `herdr agent read <pane> --source visible --format text`
// (invalid UTF-8 replaced); none when herdr is off, cannot start, fails or overruns.
std::optional<std::string> read_agent_pane_text(const std::string& pane);

}  // namespace zenip::agent
