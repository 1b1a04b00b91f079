#include "git/status_report.hpp"

#include <map>
#include <mutex>
#include <string>

#include "core/text.hpp"
#include "git/choice.hpp"
#include "git/find.hpp"
#include "git/git_check.hpp"

namespace zenip::git {

namespace {

struct VersionEntry {
  std::filesystem::file_time_type time;
  std::string answer;
};

struct VersionCache {
  std::mutex lock;
  std::map<std::filesystem::path, VersionEntry> entries;
};

VersionCache& version_cache() {
  static VersionCache cache;
  return cache;
}

std::string shown_path(const std::filesystem::path& path) { return text::from_utf8_lossy(path.native()); }

json::value path_or_null(const std::optional<std::filesystem::path>& path) {
  return path ? json::value(shown_path(*path)) : json::value(nullptr);
}

json::value description_or_null(const std::optional<std::filesystem::path>& program) {
  if (!program) return nullptr;
  auto description = describe_git_program(*program);
  return description ? std::move(*description) : json::value(nullptr);
}

std::string report_state(const GitSettings& settings, const std::optional<std::filesystem::path>& found) {
  if (settings.mode == GitMode::builtin) return "builtin";
  if (!settings.path) return found ? "found" : "none";
  return passes_git_file_test(*settings.path) ? "chosen" : "chosen_missing";
}

}  // namespace

std::optional<json::value> describe_git_program(const std::filesystem::path& program) {
  std::error_code error;
  auto time = std::filesystem::last_write_time(program, error);
  if (error) return std::nullopt;
  std::string answer;
  {
    auto& cache = version_cache();
    // Held while `--version` runs, so two descriptions at once ask one after the other;
    // the run has a time limit, so a stuck program cannot hold it for long.
    std::lock_guard guard(cache.lock);
    auto found = cache.entries.find(program);
    if (found != cache.entries.end() && found->second.time == time) {
      answer = found->second.answer;
    } else {
      auto line = git_version_line(program);
      if (!line) return std::nullopt;
      cache.entries[program] = VersionEntry{time, *line};
      answer = std::move(*line);
    }
  }
  json::object out;
  out["path"] = shown_path(program);
  auto version = parse_git_version(answer);
  out["version"] = version ? json::value(*version) : json::value(nullptr);
  out["line"] = answer;
  return out;
}

std::vector<std::filesystem::path> list_found_gits() {
  std::vector<std::filesystem::path> out;
  for (const auto& candidate : git_candidates(git_search_places(std::nullopt))) {
    auto program = check_git_candidate(candidate);
    if (!program) continue;
    bool seen = false;
    for (const auto& kept : out) seen = seen || kept == *program;
    if (!seen) out.push_back(*program);
  }
  return out;
}

json::value git_status_report() {
  forget_git_choice();
  auto choice = current_git();
  GitSettings settings = load_git_settings();
  auto found = find_git_program(settings.path);
  json::array candidates;
  for (const auto& program : list_found_gits()) {
    if (auto description = describe_git_program(program)) candidates.push_back(std::move(*description));
  }
  json::object out;
  out["state"] = report_state(settings, found);
  out["mode"] = std::string(mode_text(choice->mode));
  out["program"] = description_or_null(choice->writes);
  out["found"] = description_or_null(found);
  out["chosen"] = path_or_null(settings.path);
  out["reads_too"] = choice->mode == GitMode::system;
  out["candidates"] = std::move(candidates);
  out["reads"] = path_or_null(choice->reads);
  out["diffs"] = path_or_null(choice->diffs);
  out["writes"] = path_or_null(choice->writes);
  out["install"] = git_install_address;
  return out;
}

}  // namespace zenip::git
