#pragma once
// What a file watcher reported changed in and around a book since an earlier load of it.
// While the watcher covered the book and missed nothing, every file not at or below one
// of these paths is as that load found it, so a reload need not ask the file system
// about it: not walk the folders again when only known pages' texts changed, not take
// the marks of unchanged files, not ask again whether a linked file exists.
//
// Paths are compared by their components, so "a//b/" and "a/b" are one path.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zenip::book {

class KnownChanges {
 public:
  explicit KnownChanges(std::vector<std::filesystem::path> paths);

  // Whether `path` itself or a folder above it was reported.
  bool touches(const std::filesystem::path& path) const;

  // The reported paths, in the order they came (duplicates left out).
  const std::vector<std::filesystem::path>& paths() const { return paths_; }

 private:
  std::vector<std::filesystem::path> paths_;
  std::unordered_set<std::string> spelled_;  // each path's components joined by "/"
};

// A path's components joined by "/" (a leading "/" kept, "." parts dropped): one
// spelling for every way of writing it.
std::string component_spelling(std::string_view path);

}  // namespace zenip::book
