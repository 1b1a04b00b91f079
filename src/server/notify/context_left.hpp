#pragma once
// How much of its context window an agent has left, as a whole percentage: for Claude
// Code from the token counts of its last answer in the session transcript it keeps
// under its configuration folder, for other tools from the number their status line
// shows in the pane. Nothing here fails: every problem gives nothing, and the caller
// leaves the stored value as it was. Transcripts are found and read by
// agent/claude_transcript.hpp.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/agents/collaborator.hpp"

namespace zenip::server::notify {

// From the newest assistant record with tokens of the agent's (or its subagent's)
// transcript; Claude Code agents only.
std::optional<std::uint8_t> read_claude_context_usage(const model::Collaborator& agent);

// From the lowest pane line with "context" and "left" or "remaining" and a number
// before its first "%" (at most 100).
std::optional<std::uint8_t> context_left_from_screen(std::string_view screen);

}  // namespace zenip::server::notify
