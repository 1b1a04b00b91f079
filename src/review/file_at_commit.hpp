#pragma once
// A file of a repository as stored at a commit: what references to lines at a commit
// read, to check the lines and keep their text.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "git/choice.hpp"

namespace zenip::review {

// The full commit id and the file's text. `folder` is any folder of the repository,
// `file` an absolute path inside its top folder. Fails "{} is not inside the
// repository {}", "{} is no commit", the resolver's failure, or "{} has no file {}"
// (the abbreviated commit and the path relative to the top folder).
std::pair<std::string, std::string> review_file_at_commit(const git::GitChoice& choice,
                                                          const std::filesystem::path& folder,
                                                          const std::filesystem::path& file, std::string_view revision);

}  // namespace zenip::review
