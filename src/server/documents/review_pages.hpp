#pragma once
// Review pages: ordinary pages of a book whose front matter marks them as the review of
// a git branch (`Review: branch`) or of a pull request (`Review: pull`). Nothing about
// a review is stored apart from its page; it is read afresh from the page's properties
// whenever it is needed. This reader gives what conversations use of a review: its
// kind and the conversation that belongs to it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/book_outline.hpp"
#include "model/page_property.hpp"

namespace zenip::server {

enum class ReviewKind { branch, pull };

struct ReviewPage {
  std::filesystem::path file;               // the page's markdown file
  std::optional<std::string> conversation;  // `Conversation`: the thread of the review
  ReviewKind kind = ReviewKind::branch;
  bool operator==(const ReviewPage&) const = default;
};

// The value of the first property of that name (ASCII letter case ignored): a list
// gives its first item; trimmed of white space; none when missing or empty. Only the
// first property of the name counts, even when it is empty.
std::optional<std::string> page_property_text(const std::vector<model::PropertyEntry>& properties,
                                              std::string_view name);

// The review a page describes; none when its `Review` is missing or neither "branch"
// nor "pull" (ASCII letter case ignored).
std::optional<ReviewPage> review_page_properties(const model::PageEntry& page);

}  // namespace zenip::server
