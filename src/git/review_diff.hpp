#pragma once
// The diff a review shows, as ReviewFile records (model/reviews/review_diff.hpp): between two
// commits, or between one commit and the working tree. Two producers make the same
// records from the same inputs: the git program's (git_review_diff) and the built-in
// reader's (builtin_review_diff). Where they differ on purpose: git keeps its own file
// order and hunk section text, the built-in one sorts by path and takes the nearest
// line above a hunk that starts like a declaration (at most 80 bytes); the built-in
// one accepts exactly one or two revisions and gives only A, C, D, M, R and T.
//
// Both keep the same limits: 3 lines of context, and a file whose diff is larger than
// 512 KiB or 5000 rows is `large` (counts kept, hunks dropped).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/choice.hpp"
#include "model/reviews/review_diff.hpp"

namespace zenip::git {

using ReviewFile = model::DiffFile;

inline constexpr std::size_t review_size_limit = 524288;
inline constexpr std::size_t review_row_limit = 5000;

// The git producer when the choice has a `diffs` program, else the built-in one.
std::vector<ReviewFile> review_diff(const GitChoice& choice, const std::filesystem::path& folder,
                                    const std::vector<std::string>& revisions);

// Revisions that begin with "-" are refused ("{} is no commit") before git starts.
std::vector<ReviewFile> git_review_diff(const std::filesystem::path& folder, const std::filesystem::path& program,
                                        const std::vector<std::string>& revisions);
std::vector<ReviewFile> builtin_review_diff(RepositoryCache* repositories, const std::filesystem::path& folder,
                                            const std::vector<std::string>& revisions);

// A file not tracked yet: status "A", one hunk of added lines; no text: binary.
ReviewFile new_file_review(std::string_view path, const std::optional<std::string>& text, std::size_t byte_length);

// Steps of the git producer.
struct NameStatus {
  std::string status;
  std::string path;
  std::optional<std::string> old_path;
};
std::vector<NameStatus> parse_name_status(std::string_view output);
std::vector<std::string_view> split_patch_sections(std::string_view patch);
ReviewFile parse_patch_section(const NameStatus& entry, std::string_view section);
std::uint32_t parse_hunk_start(std::string_view token, char sign);
void join_hunks(ReviewFile& file);
std::string check_attr_input(const std::vector<std::string>& paths);
std::vector<std::string> read_generated_paths(std::string_view output);

// Steps of the built-in producer.
struct ChangeRange {
  std::size_t old_start, old_end, new_start, new_end;  // 0-based, end exclusive
  bool operator==(const ChangeRange&) const = default;
};
// A correct line diff (Myers) of two texts as maximal change runs.
std::vector<ChangeRange> change_ranges(std::string_view old_text, std::string_view new_text);
// Appends the hunks, rows and counts of the two texts' diff to the file.
void diff_texts(ReviewFile& file, std::string_view old_text, std::string_view new_text);

}  // namespace zenip::git
