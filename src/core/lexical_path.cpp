// Paths cleaned by their text.
#include "core/lexical_path.hpp"

#include <vector>

namespace zenip::fs {

bool is_lexically_plain(std::string_view text) {
  if (text.starts_with('/')) text.remove_prefix(1);
  // An empty text and a lone "/" both count as not plain, so normalize_lexically sends them
  // through its component loop.
  if (text.empty()) return false;
  std::size_t at = 0;
  while (true) {
    std::size_t slash = text.find('/', at);
    std::string_view name = text.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at);
    // A trailing slash leaves an empty last name: "a/" yields "a", then "" at offset 2, and is
    // refused.
    if (name.empty() || name == "." || name == "..") return false;
    if (slash == std::string_view::npos) return true;
    at = slash + 1;
  }
}

std::filesystem::path normalize_lexically(const std::filesystem::path& path) {
  if (is_lexically_plain(path.native())) return path;
  std::vector<std::filesystem::path> parts;
  for (const auto& part : path) {
    const auto& name = part.native();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // The root is never popped: "/../a" gives "/a". With nothing left to pop the ".." just
      // vanishes, so "a/../../b" gives "b".
      if (!parts.empty() && parts.back() != "/") parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::filesystem::path out;
  for (const auto& part : parts) out /= part;
  return out;
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) { return a.compare(b) == 0; }

}  // namespace zenip::fs
