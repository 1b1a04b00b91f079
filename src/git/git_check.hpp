#pragma once
// The human's choice of a git program, typed as a path on the settings page: whether
// the file there (or a git inside the folder there) answers like git, and, when it
// does, storing it as git.path.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "git/choice.hpp"
#include "model/settings/settings_results.hpp"

namespace zenip::git {

// The version number of a `--version` answer: "git version 2.39.5" gives 2.39.5, at
// most three parts, trailing dots dropped; none for another answer.
std::optional<std::string> parse_git_version(std::string_view line);

// The program's `--version` answer, trimmed (invalid UTF-8 replaced); none when it
// cannot start, exits with another code than 0, or answers nothing. Blocks.
std::optional<std::string> git_version_line(const std::filesystem::path& program);

struct ChosenGit {
  std::filesystem::path program;
  std::string answer;  // its `--version` answer
};
struct RefusedGit {
  std::string reason;  // "no_file", "no_git_in_folder" or "not_git"
  std::filesystem::path looked_for;
};
// Reads the typed text (quotes dropped; "~" alone, "~/" and "~\" taken from HOME, else
// USERPROFILE), finds a git in a folder, and asks the program for its version. Blocks.
std::variant<ChosenGit, RefusedGit> check_chosen_git(std::string_view typed);

// The answer of `settings.git_check`: the program chosen after storing git.path, or
// why it was refused, storing nothing. Fails only when config.toml cannot be written.
// Blocks. Forgets the choice of `choices`, so its next choice takes the program.
model::GitCheckAnswer choose_git_program(GitChoiceCache& choices, std::string_view typed);

}  // namespace zenip::git
