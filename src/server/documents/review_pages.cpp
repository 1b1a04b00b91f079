/*
 * Derives a review from a page's front matter alone, keeping no state: one function picks a
 * property's text, the other asks it for the kind first and for the conversation only once the
 * kind is known.
 */
#include "server/documents/review_pages.hpp"

#include "core/text.hpp"
#include "server/conversations/message_rules.hpp"

namespace zenip::server {

std::optional<std::string> page_property_text(const std::vector<model::PropertyEntry>& properties,
                                              std::string_view name) {
  for (const auto& property : properties) {
    if (!text::equals_ascii_caseless(property.name, name)) continue;
    std::string value;
    if (const auto* single = std::get_if<std::string>(&property.value)) {
      value = *single;
    } else if (const auto& list = std::get<std::vector<std::string>>(property.value); !list.empty()) {
      // A list such as [pull, draft] counts as "pull"; an empty list leaves the value empty and so
      // gives none.
      value = list.front();
    }
    std::string clean = trimmed(value);
    if (clean.empty()) return std::nullopt;
    return clean;
  }
  return std::nullopt;
}

std::optional<ReviewPage> review_page_properties(const model::PageEntry& page) {
  auto review = page_property_text(page.properties, "Review");
  if (!review) return std::nullopt;
  ReviewPage found;
  if (text::equals_ascii_caseless(*review, "pull")) {
    found.kind = ReviewKind::pull;
  } else if (text::equals_ascii_caseless(*review, "branch")) {
    found.kind = ReviewKind::branch;
  } else {
    return std::nullopt;
  }
  found.file = page.path;
  // May be none: a review without a conversation is still a review.
  found.conversation = page_property_text(page.properties, "Conversation");
  return found;
}

}  // namespace zenip::server
