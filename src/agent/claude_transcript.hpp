#pragma once
// What Claude Code leaves behind in its configuration folder about a session: the
// transcript of JSON lines, whose end tells which model, effort and permission mode
// the agent runs with. Only the last 512 KiB of a transcript are ever read.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/time.hpp"
#include "model/agents/control.hpp"

namespace zenip::agent {

inline constexpr std::size_t transcript_tail_bytes = 524'288;

// CLAUDE_CONFIG_DIR, else ~/.claude; none without HOME.
std::optional<std::filesystem::path> claude_config_folder();

// Whether an id the agent tool or herdr reports (a session, a subagent) can name a
// transcript file: letters, digits, `-` and `_` only, so "../" never leaves the folder.
bool is_transcript_id(std::string_view id);

// The first "projects/<entry>/<session>.jsonl" that is a regular file; none for a
// session that is no transcript id.
std::optional<std::filesystem::path> find_claude_transcript(const std::string& session);

// The file's last transcript_tail_bytes as text (invalid UTF-8 replaced).
std::optional<std::string> read_file_tail(const std::filesystem::path& path);

// The newest model (with its record's effort) and permission mode of the transcript,
// records older than `since` left out; none when it names none of them.
std::optional<model::Settings> read_transcript_settings(const std::filesystem::path& path,
                                                        std::optional<time::Timestamp> since);

}  // namespace zenip::agent
