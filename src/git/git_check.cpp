/*
 * Checks a path typed by a person, down to running the program there, and stores it only if it
 * answers like git. check_chosen_git strips the quotes, expands the home folder, resolves a folder
 * to a git inside it and asks for the version. choose_git_program turns a refusal into a sentence,
 * or saves the path and then makes the cache forget its choice. The reason strings of RefusedGit
 * link the two steps: refusal_sentence compares them literally and treats an unmatched one as
 * "not_git".
 */
#include "git/git_check.hpp"

#include <cstdlib>

#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/home_path.hpp"
#include "core/process.hpp"
#include "core/text.hpp"
#include "git/choice.hpp"
#include "git/find.hpp"
#include "git/run.hpp"
#include "settings/change.hpp"

namespace zenip::git {
namespace {

constexpr std::string_view version_prefix = "git version";

std::string without_quotes(std::string_view typed) {
  std::string_view text = text::trim(typed);
  // Each kind of quote is taken off at most once, in this order, so "'x'" in double quotes around
  // single ones becomes x. The length test leaves a lone quote character as it is, since it would
  // count as both the first and the last.
  for (char quote : {'"', '\'', '`'}) {
    if (text.size() >= 2 && text.front() == quote && text.back() == quote) {
      text = text::trim(text.substr(1, text.size() - 2));
    }
  }
  return std::string(text);
}

bool passes_file_test(const std::filesystem::path& path) { return passes_git_file_test(path); }

std::string refusal_sentence(const RefusedGit& refused) {
  if (refused.reason == "no_file") return "No file there. zenip looked for " + refused.looked_for.string() + ".";
  if (refused.reason == "no_git_in_folder") return "This folder has no git in it.";
  return "This file does not answer like git.";
}

std::string path_text(const std::filesystem::path& path) { return text::from_utf8_lossy(path.native()); }

}  // namespace

std::optional<std::string> parse_git_version(std::string_view line) {
  line = text::trim(line);
  if (!line.starts_with(version_prefix)) return std::nullopt;
  std::string_view rest = text::trim(line.substr(version_prefix.size()));
  std::size_t end = 0;
  while (end < rest.size() && ((rest[end] >= '0' && rest[end] <= '9') || rest[end] == '.')) ++end;
  std::string_view run = rest.substr(0, end);
  while (run.ends_with('.')) run.remove_suffix(1);
  if (run.empty() || run.front() == '.') return std::nullopt;
  std::string version;
  int parts = 0;
  for (std::size_t start = 0; start <= run.size() && parts < 3; ++parts) {
    std::size_t dot = run.find('.', start);
    if (parts > 0) version += '.';
    version += run.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return version;
}

std::optional<std::string> git_version_line(const std::filesystem::path& program) {
  process::Command command;
  // An absolute path, so the file that was checked is the one that runs (never a
  // namesake found on PATH).
  command.argv = {fs::absolute(program).string(), "--version"};
  command.stderr_mode = process::Output::null;
  // Keeps git from stopping to ask for a password on a terminal.
  command.env["GIT_TERMINAL_PROMPT"] = std::optional<std::string>("0");
  // The typed path may name a program that is not git and does not end by itself, so the wait has
  // a limit.
  command.timeout = version_time_limit;
  process::Result result;
  try {
    result = process::run(command);
  } catch (const Error&) {
    return std::nullopt;
  }
  if (!result.success()) return std::nullopt;
  std::string answer(text::trim(text::from_utf8_lossy(result.stdout_text)));
  if (answer.empty()) return std::nullopt;
  return answer;
}

std::variant<ChosenGit, RefusedGit> check_chosen_git(std::string_view typed) {
  std::filesystem::path path = home_path::expanded_typed(without_quotes(typed));
  std::error_code error;
  if (fs::is_directory(path, error)) {
    std::optional<std::filesystem::path> inside;
    // The order matters: the first name that passes the test wins, and the others are not looked
    // at.
    for (const char* name : {"git", "git.exe", "bin/git", "bin/git.exe", "cmd/git.exe"}) {
      if (passes_file_test(path / name)) {
        inside = path / name;
        break;
      }
    }
    if (!inside) return RefusedGit{"no_git_in_folder", path};
    // From here on the file replaces the folder, so the program that is run, stored and reported
    // is the file itself.
    path = *inside;
  } else {
    std::error_code unreadable;
    auto status = fs::status(path, unreadable);
    // A missing file gets its own reason, so the person can tell a mistyped path from a file that
    // is there but is not git.
    if (unreadable || !fs::exists(status)) return RefusedGit{"no_file", path};
  }
  if (!passes_file_test(path)) return RefusedGit{"not_git", path};
  auto answer = git_version_line(path);
  if (!answer || !answer->starts_with(version_prefix)) return RefusedGit{"not_git", path};
  return ChosenGit{path, std::move(*answer)};
}

model::GitCheckAnswer choose_git_program(GitChoiceCache& choices, std::string_view typed) {
  auto checked = check_chosen_git(typed);
  if (const auto* refused = std::get_if<RefusedGit>(&checked)) {
    return model::GitRefused{false, refused->reason, refusal_sentence(*refused), path_text(refused->looked_for)};
  }
  const auto& chosen = std::get<ChosenGit>(checked);
  std::string path = path_text(chosen.program);
  // The setting is written before the cache forgets. The other way round, another thread could
  // work out a choice from the old git.path in between and keep it for a while. If writing throws,
  // the kept choice stays as it was.
  settings::set_setting("git.path", settings::SettingValue{path});
  choices.forget();
  // The version may be none here: the check asks only for the "git version" prefix, not for a
  // number after it.
  return model::GitChosen{true, path, parse_git_version(chosen.answer)};
}

}  // namespace zenip::git
