#pragma once
// Helpers the store's tests share: fixture paths and file modes.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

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

}  // namespace zenip::server::persist::testing
