#pragma once
// Review pages: ordinary pages of a book whose front matter marks them as the review of
// a git branch (`Review: branch`) or of a pull request (`Review: pull`). Nothing about
// a review is stored apart from its page; it is read afresh from the page's properties
// whenever it is needed: the pull request (`PR`), the date it was marked done, the
// repository folder (`Repo`, "~/" under HOME, relative to the page's folder), the
// branch and base, the commit last read (`Reviewed`) and its conversation.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "github/pull_ref.hpp"
#include "model/pages/book_outline.hpp"
#include "model/shared/page_property.hpp"

namespace zenip::server {

enum class ReviewKind { branch, pull };

struct ReviewPage {
  std::filesystem::path file;               // the page's markdown file
  std::optional<github::PullRef> pull;      // `PR`; none when absent or unreadable
  std::optional<std::string> done;          // `Done`: the date it was marked done
  std::optional<std::filesystem::path> repo;  // `Repo`, made absolute
  std::optional<std::string> branch;
  std::optional<std::string> base;
  std::optional<std::string> reviewed;      // `Reviewed`: the commit last read, abbreviated
  std::optional<std::string> conversation;  // `Conversation`: the thread of the review
  ReviewKind kind = ReviewKind::branch;
  bool operator==(const ReviewPage&) const = default;
};

// The value of the first property of that name (ASCII letter case ignored): a list
// gives its first item; trimmed of white space; none when missing or empty. Only the
// first property of the name counts, even when it is empty.
std::optional<std::string> page_property_text(const std::vector<model::PropertyEntry>& properties,
                                              std::string_view name);

// A `Repo` value as a folder: "~/rest" under HOME (when set) as it is, else joined to
// the page's folder, made absolute and normalised lexically.
std::filesystem::path review_repo_folder(std::string_view value, const std::filesystem::path& page_file);

// The review a page describes; none when its `Review` is missing or neither "branch"
// nor "pull" (ASCII letter case ignored).
std::optional<ReviewPage> review_page_properties(const model::PageEntry& page);

}  // namespace zenip::server
