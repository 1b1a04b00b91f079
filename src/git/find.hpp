#pragma once
// Finding a git program on this computer. Nothing is started to test a candidate:
// a file that is there is accepted (the status report asks `--version` separately).
//
// Where to look, in order: the chosen git.path, then "git" in each folder of PATH.
// PATH is split at ":"; empty and relative entries are skipped (they would make the
// answer depend on the server's working folder), and only an executable regular file
// counts. The Windows install places (Program Files, GitHub Desktop, scoop, the
// registry) have no Linux form, so nothing else is looked at and `reg` never runs.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zenip::git {

struct GitSearchPlaces {
  std::optional<std::filesystem::path> chosen;
  std::optional<std::string> path;  // the PATH variable
};

// A snapshot of the process environment for a search.
GitSearchPlaces git_search_places(const std::optional<std::filesystem::path>& chosen);

struct GitCandidate {
  std::filesystem::path file;
  bool chosen = false;  // the chosen path: any file counts; PATH entries must be executable
};

std::vector<GitCandidate> git_candidates(const GitSearchPlaces& places);
std::optional<std::filesystem::path> check_git_candidate(const GitCandidate& candidate);

// The first program the candidates yield. Blocks (file tests).
std::optional<std::filesystem::path> find_git_program(const std::optional<std::filesystem::path>& chosen);

// Metadata readable (links followed) and not a folder.
bool passes_git_file_test(const std::filesystem::path& path);

}  // namespace zenip::git
