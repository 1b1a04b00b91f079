#pragma once
// Reading folders and object sizes at a commit, for the code views: by the git program
// ("ls-tree -z", "cat-file -s") when the git choice reads with it, else by the built-in
// reader. Revisions beginning with "-" are refused by the callers first.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/choice.hpp"
#include "git/repository.hpp"

namespace zenip::git {

// The entries of the folder `rel` ("/"-separated, empty: the top folder) at a commit,
// in git's order. Git's failure passes up.
std::vector<TreeListEntry> list_tree(const GitChoice& choice, const std::filesystem::path& top,
                                     std::string_view commit, std::string_view rel);
// The size in bytes of the object at `rel` of a commit. Fails with "git named no size
// for {rel}" when git's answer is no number.
std::uint64_t object_size(const GitChoice& choice, const std::filesystem::path& top, std::string_view commit,
                          std::string_view rel);

// ls-tree -z output: records "mode SP type SP id TAB name" separated by NUL; a record
// without a TAB or a space is skipped.
std::vector<TreeListEntry> parse_tree_listing(std::string_view output);
// An unsigned decimal number, trimmed, an optional leading "+"; none otherwise.
std::optional<std::uint64_t> parse_object_size(std::string_view output);

}  // namespace zenip::git
