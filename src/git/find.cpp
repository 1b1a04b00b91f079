/*
 * Builds an ordered list of places where a git program may be and returns the first one that
 * passes its test. find_git_program takes the environment snapshot, expands it into candidates and
 * checks them one by one. The candidate's chosen flag travels with it because the two origins are
 * tested differently.
 */
#include "git/find.hpp"

#include "core/env.hpp"
#include "core/fs_ops.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace zenip::git {

namespace {

bool is_executable_regular_file(const std::filesystem::path& path) {
  struct stat info {};
  // Folders usually carry the execute bit too, so access() alone would accept a folder named git.
  if (os::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return os::access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool passes_git_file_test(const std::filesystem::path& path) {
  std::error_code error;
  auto status = fs::status(path, error);
  return !error && fs::exists(status) && !fs::is_directory(status);
}

GitSearchPlaces git_search_places(const std::optional<std::filesystem::path>& chosen) {
  GitSearchPlaces places;
  places.chosen = chosen;
  // The value is copied into a string, so the search does not depend on the environment's own
  // memory.
  if (const char* path = std::getenv("PATH"); path != nullptr) places.path = path;
  return places;
}

std::vector<GitCandidate> git_candidates(const GitSearchPlaces& places) {
  std::vector<GitCandidate> out;
  if (places.chosen) out.push_back({*places.chosen, true});
  if (!places.path) return out;
  std::string_view rest = *places.path;
  while (true) {
    auto colon = rest.find(':');
    // On the last entry colon is npos and substr takes the whole rest. "/usr/bin::bin:/opt" gives
    // /usr/bin/git and /opt/git.
    std::string_view folder = rest.substr(0, colon);
    if (!folder.empty() && folder.front() == '/') out.push_back({std::filesystem::path(folder) / "git", false});
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return out;
}

std::optional<std::filesystem::path> check_git_candidate(const GitCandidate& candidate) {
  bool accepted = candidate.chosen ? passes_git_file_test(candidate.file) : is_executable_regular_file(candidate.file);
  if (!accepted) return std::nullopt;
  return candidate.file;
}

std::optional<std::filesystem::path> find_git_program(const std::optional<std::filesystem::path>& chosen) {
  // A chosen path that fails its test does not end the search: the PATH entries are still tried
  // after it.
  for (const auto& candidate : git_candidates(git_search_places(chosen))) {
    if (auto program = check_git_candidate(candidate)) return program;
  }
  return std::nullopt;
}

}  // namespace zenip::git
