#pragma once
// Helpers the store's tests share: fixture paths and file modes.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace zenip::server::persist::testing {

inline std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(ZENIP_FIXTURES_DIR) / "store" / name;
}

// "600", or "missing".
inline std::string file_mode(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "missing";
  char text[8];
  std::snprintf(text, sizeof text, "%03o", st.st_mode & 0777);
  return text;
}

// The names in a folder that end in ".tmp", sorted.
inline std::vector<std::string> temporary_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().ends_with(".tmp")) names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zenip::server::persist::testing
