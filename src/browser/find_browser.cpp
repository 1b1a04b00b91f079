#include "browser/find_browser.hpp"

#include "core/fs_ops.hpp"

#include <array>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <vector>

namespace zenip::browser {
namespace {

constexpr std::array<std::string_view, 6> path_programs = {
    "google-chrome", "google-chrome-stable", "chromium", "chromium-browser", "microsoft-edge", "brave-browser",
};

// PATH split at ":"; an empty entry is the working folder, as the shell has it.
std::vector<std::filesystem::path> search_folders(std::string_view path) {
  std::vector<std::filesystem::path> folders;
  while (true) {
    std::size_t colon = path.find(':');
    std::string_view entry = path.substr(0, colon);
    folders.emplace_back(entry.empty() ? std::string_view(".") : entry);
    if (colon == std::string_view::npos) break;
    path.remove_prefix(colon + 1);
  }
  return folders;
}

}  // namespace

std::optional<std::filesystem::path> existing_file(const std::filesystem::path& path) {
  std::error_code error;
  auto status = fs::status(path, error);
  if (error || !fs::exists(status) || fs::is_directory(status)) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> find_browser(const std::optional<std::filesystem::path>& explicit_path) {
  if (explicit_path) return explicit_path;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  const auto folders = search_folders(path);
  for (std::string_view name : path_programs) {
    for (const auto& folder : folders) {
      if (auto found = existing_file(folder / name)) return found;
    }
  }
  return std::nullopt;
}

}  // namespace zenip::browser
