#pragma once
// The agent skill: SKILL.md and its twenty reference pages, built into the program
// and installed into Claude Code's skills folder. A skill whose SKILL.md the human
// edited is left alone unless forced; an older version of ours is refreshed.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/shared/agent.hpp"

namespace zenip::skill {

enum class SkillStatus { installed, updated, unchanged, modified };
// "Installed", "Updated", "Unchanged", "Modified".
std::string_view status_name(SkillStatus status);

struct SkillInstall {
  std::string agent;  // always "claude"
  std::filesystem::path path;  // of the installed SKILL.md
  SkillStatus status = SkillStatus::installed;
};

struct SkillFile {
  std::string_view name;  // "reference/books.md", ..., "SKILL.md" last
  std::string_view text;
};

// The twenty reference pages in their order, then SKILL.md.
std::vector<SkillFile> skill_files();

// skills/zenip/SKILL.md in CLAUDE_CONFIG_DIR when set and not empty, else in
// $HOME/.claude. Fails with "HOME is not set".
std::filesystem::path skill_path();

// One result per agent (an empty list counts as one). Fails at the first file that
// cannot be written or removed; files written before stay.
std::vector<SkillInstall> install_skill(std::size_t agents, bool force);

// Removes our files and, when empty, the reference and skill folders.
void remove_skill();

// For Claude Code only: the installed SKILL.md and the first 7 hex digits of its
// FNV-1a 64 hash; none when it cannot be read.
std::optional<std::pair<std::filesystem::path, std::string>> installed_skill_version(
    const model::AgentIdentity& identity);

}  // namespace zenip::skill
