/*
 * Answers whether a path lies at or below a reported one by keeping the reported paths in a set
 * under one spelling and looking up the asked path, then each parent.
 */
#include "book/known_changes.hpp"

namespace zenip::book {

std::string component_spelling(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  if (path.starts_with('/')) out.push_back('/');
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view part = path.substr(at, slash - at);
    if (!part.empty() && part != ".") {
      // The root's slash is not doubled: "/a//./b/" gives "/a/b". A ".." part stays as written.
      if (!out.empty() && out.back() != '/') out.push_back('/');
      out.append(part);
    }
    at = slash + 1;
  }
  return out;
}

KnownChanges::KnownChanges(std::vector<std::filesystem::path> paths) {
  for (auto& path : paths) {
    if (spelled_.insert(component_spelling(path.native())).second) paths_.push_back(std::move(path));
  }
}

bool KnownChanges::touches(const std::filesystem::path& path) const {
  if (spelled_.empty()) return false;
  std::string spelling = component_spelling(path.native());
  // The path, then each folder above it.
  while (!spelling.empty()) {
    if (spelled_.contains(spelling)) return true;
    const auto slash = spelling.rfind('/');
    // In "/a" the only slash is the root's; cutting there would leave nothing, so the root is
    // looked up after the loop.
    if (slash == std::string::npos || slash == 0) break;
    spelling.resize(slash);
  }
  return spelling.starts_with('/') && spelled_.contains("/");
}

}  // namespace zenip::book
