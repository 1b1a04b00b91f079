#pragma once
// What the settings page shows of the git choice (Settings › Integrations › Git), the
// "git" member of `config.list`: the state of the choice, the mode, the program in
// use and every git program found, each described by its `--version` answer. The
// answers are cached per program file and its modification time, so a report with
// unchanged programs starts no git at all.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "git/choice.hpp"
#include "model/settings/settings_results.hpp"

namespace zenip::git {

// The Git project's download page, shown when no git was found.
inline constexpr const char* git_install_address = "https://git-scm.com/download/linux";

// The `--version` answers asked so far, by program file and its modification time;
// kept by the one who reports (a server's features).
struct VersionAnswers {
  struct Entry {
    std::filesystem::file_time_type time;
    std::string answer;
  };
  std::mutex lock;
  std::map<std::filesystem::path, Entry> entries;
};

// The program with its `--version` answer; none when the program cannot be asked.
std::optional<model::GitProgram> describe_git_program(VersionAnswers& answers, const std::filesystem::path& program);

// The programs that the candidates of a search without a chosen path yield, each once.
std::vector<std::filesystem::path> list_found_gits();

// The report. Forgets the choice of `choices` first so it shows a choice worked out
// just now. Never fails. Blocks.
model::GitReport git_status_report(GitChoiceCache& choices, VersionAnswers& answers);

}  // namespace zenip::git
