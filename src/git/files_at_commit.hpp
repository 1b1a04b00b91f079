#pragma once
// The texts of many files at one commit: through one `git cat-file --batch` for the
// whole list, or the built-in reader file by file. Never fails as a whole: each path
// gets its text, or none (unknown path, binary content, git stopping early).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/choice.hpp"

namespace zenip::git {

// One entry per path, in order. No paths: nothing runs. A commit that begins with
// "-": all none, nothing runs.
std::vector<std::optional<std::string>> files_at_commit(const GitChoice& choice, const std::filesystem::path& folder,
                                                        std::string_view commit, const std::vector<std::string>& paths);

std::vector<std::optional<std::string>> git_cat_file_batch(const std::filesystem::path& git,
                                                           const std::filesystem::path& folder, std::string_view commit,
                                                           const std::vector<std::string>& paths);
// "<commit>:<path>\n" for each path.
std::string batch_requests(std::string_view commit, const std::vector<std::string>& paths);
// Reads git's batch answers for `count` requests.
std::vector<std::optional<std::string>> read_batch_answers(std::string_view output, std::size_t count);

}  // namespace zenip::git
