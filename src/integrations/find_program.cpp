/*
 * Locates programs by trying folders in a fixed order. search_folders builds the list from the
 * environment, agent_search_path returns the first hit in it, and find_herdr turns to that search
 * only when no path is configured. app_lookup stands apart and shares only the splitting at
 * colons.
 */
#include "integrations/find_program.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "core/env.hpp"
#include "core/fs_ops.hpp"
#include "core/home_path.hpp"
#include "core/text.hpp"
#include "settings/settings.hpp"

namespace zenip::integrations {
namespace {

// "a::b" gives "a" and "b". The last part sets `start` to one past the size, which ends the loop;
// empty text gives no parts.
std::vector<std::string> split_colons(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(':', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// A regular file (after links) that we may execute.
bool is_program(const std::filesystem::path& path) {
  // stat follows links. The regular-file test is needed because execute permission on a folder
  // only means that it may be entered.
  struct stat info {};
  if (os::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return os::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::vector<std::filesystem::path> search_folders() {
  std::vector<std::filesystem::path> folders;
  // An empty PATH entry would mean the working folder; a program found there could
  // be anything the current project ships, so empty entries are not searched.
  if (const char* path = std::getenv("PATH")) {
    for (auto& part : split_colons(path)) folders.emplace_back(std::move(part));
  }
  if (std::getenv("ZENIP_PATH_ONLY") != nullptr) return folders;
  folders.emplace_back("/opt/homebrew/bin");
  folders.emplace_back("/usr/local/bin");
  if (auto home = home_path::home_folder()) {
    const std::filesystem::path& base = *home;
    folders.push_back(base / ".local" / "bin");
    folders.push_back(base / ".npm-global" / "bin");
    folders.push_back(base / ".opencode" / "bin");
  }
  return folders;
}

std::optional<std::filesystem::path> agent_search_path(std::string_view name) {
  // A name with a slash could leave the folder, as "../x" does, or replace it in the join, as "/x"
  // does.
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  for (const auto& folder : search_folders()) {
    std::filesystem::path candidate = folder / std::string(name);
    if (is_program(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> find_herdr(const std::optional<config::Herdr>& herdr) {
  if (!herdr || !herdr->path) return agent_search_path("herdr");
  std::filesystem::path path = home_path::expanded(*herdr->path);
  std::error_code error;
  if (fs::is_regular_file(path, error)) return path;
  return std::nullopt;
}

AppLookup app_lookup(std::filesystem::path icon_folder) {
  AppLookup lookup{std::move(icon_folder), std::nullopt};
  const char* dirs = std::getenv("ZENIP_APP_DIRS");
  // Invalid UTF-8 counts as unset. A variable that is set but empty gives an empty list, which
  // differs from no list.
  if (dirs == nullptr || !text::is_valid_utf8(dirs)) return lookup;
  std::vector<std::filesystem::path> folders;
  for (auto& part : split_colons(dirs)) folders.emplace_back(std::move(part));
  lookup.app_folders = std::move(folders);
  return lookup;
}

}  // namespace zenip::integrations
