/*
 * Gathers the state of the git choice into one report. git_status_report has the choice worked out
 * anew, then reads the settings and runs the search to judge the state and list the programs. The
 * paths it describes go through describe_git_program, which shares the version answers between
 * calls and threads under the lock in VersionAnswers.
 */
#include "git/status_report.hpp"

#include <map>
#include <mutex>
#include <string>

#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "git/choice.hpp"
#include "git/find.hpp"
#include "git/git_check.hpp"

namespace zenip::git {

namespace {

std::string shown_path(const std::filesystem::path& path) { return text::from_utf8_lossy(path.native()); }

std::optional<std::string> shown_or_none(const std::optional<std::filesystem::path>& path) {
  if (!path) return std::nullopt;
  return shown_path(*path);
}

std::optional<model::GitProgram> description_or_none(VersionAnswers& answers,
                                                   const std::optional<std::filesystem::path>& program) {
  if (!program) return std::nullopt;
  return describe_git_program(answers, *program);
}

// The order of the tests decides. Built-in mode wins over any path, and a chosen path wins over
// the search: if it fails the file test, the state is chosen_missing even when another git was
// found.
model::GitState report_state(const GitSettings& settings, const std::optional<std::filesystem::path>& found) {
  using model::GitState;
  if (settings.mode == GitMode::builtin) return GitState::builtin;
  if (!settings.path) return found ? GitState::found : GitState::none;
  return passes_git_file_test(*settings.path) ? GitState::chosen : GitState::chosen_missing;
}

model::GitMode shown_mode(GitMode mode) {
  switch (mode) {
    case GitMode::builtin: return model::GitMode::builtin;
    case GitMode::system: return model::GitMode::system;
    case GitMode::auto_: break;
  }
  return model::GitMode::auto_;
}

}  // namespace

std::optional<model::GitProgram> describe_git_program(VersionAnswers& answers, const std::filesystem::path& program) {
  std::error_code error;
  // Read before the cache is consulted, so a program that has since been removed gets no
  // description from an old answer. It is also read before the version run: if the file is
  // replaced meanwhile, the entry carries the older time and the next call asks again.
  auto time = fs::last_write_time(program, error);
  if (error) return std::nullopt;
  std::string answer;
  {
    // Held while `--version` runs, so two descriptions at once ask one after the other;
    // the run has a time limit, so a stuck program cannot hold it for long.
    std::lock_guard guard(answers.lock);
    auto found = answers.entries.find(program);
    if (found != answers.entries.end() && found->second.time == time) {
      answer = found->second.answer;
    } else {
      auto line = git_version_line(program);
      // A failed run is not remembered, so the next description tries again.
      if (!line) return std::nullopt;
      answers.entries[program] = VersionAnswers::Entry{time, *line};
      answer = std::move(*line);
    }
  }
  // Braced initialisers are evaluated from left to right, so the version is parsed before the
  // answer is moved away.
  return model::GitProgram{shown_path(program), parse_git_version(answer), std::move(answer)};
}

std::vector<std::filesystem::path> list_found_gits() {
  std::vector<std::filesystem::path> out;
  for (const auto& candidate : git_candidates(git_search_places(std::nullopt))) {
    auto program = check_git_candidate(candidate);
    if (!program) continue;
    bool seen = false;
    // Compares the checked programs, not the candidates, as two candidates may yield the same one.
    // The first occurrence keeps its place in the search order.
    for (const auto& kept : out) seen = seen || kept == *program;
    if (!seen) out.push_back(*program);
  }
  return out;
}

model::GitReport git_status_report(GitChoiceCache& choices, VersionAnswers& answers) {
  choices.forget();
  auto choice = choices.current();
  GitSettings settings = load_git_settings();
  auto found = find_git_program(settings.path);
  model::GitReport report;
  report.state = report_state(settings, found);
  report.mode = shown_mode(choice->mode);
  report.program = description_or_none(answers, choice->writes);
  report.found = description_or_none(answers, found);
  report.chosen = shown_or_none(settings.path);
  report.reads_too = choice->mode == GitMode::system;
  for (const auto& program : list_found_gits()) {
    // A program that cannot be described is left out of the list. One already described above as
    // the program in use is normally answered from the cache, without a second run.
    if (auto description = describe_git_program(answers, program)) report.candidates.push_back(std::move(*description));
  }
  report.reads = shown_or_none(choice->reads);
  report.diffs = shown_or_none(choice->diffs);
  report.writes = shown_or_none(choice->writes);
  report.install = git_install_address;
  return report;
}

}  // namespace zenip::git
