/*
 * Decides from a page's front matter whether it counts as a review page, and builds the HTML of
 * the three-way view switch for such a page's bar. The two functions share no state, and the
 * markup is the same on each call: it does not test the page, so the caller has to.
 */
#include "server/http/focus_switch.hpp"

#include <algorithm>
#include <string_view>
#include <variant>

#include "core/text.hpp"

namespace zenip::server::http {

bool is_review_page(const model::PageView& page) {
  const auto& properties = page.entry.properties;
  // The first property whose name matches in any ASCII case counts; a later duplicate is not
  // looked at.
  const auto found = std::ranges::find_if(properties, [](const model::PropertyEntry& property) { return text::ascii_lowered(property.name) == "review"; });
  if (found == properties.end()) return false;
  // A list's first value, as the pages read it.
  std::string_view value;
  // An empty list leaves `value` empty, which gives false below.
  if (const auto* single = std::get_if<std::string>(&found->value)) value = *single;
  else if (const auto& list = std::get<std::vector<std::string>>(found->value); !list.empty()) value = list.front();
  // " Pull " becomes "pull" and counts, while "pull request" does not.
  const std::string kind = text::ascii_lowered(text::trim(value));
  return kind == "branch" || kind == "pull";
}

std::string focus_switch_markup() {
  struct Choice {
    std::string_view view;
    std::string_view label;
    std::string_view short_label;
  };
  constexpr Choice choices[] = {{"all", "Document, conversation and code", "All"},
                                {"conversation", "Conversation and code", "Conversation"},
                                {"code", "Code alone", "Code"}};
  std::string out = "<div class=\"focus-switch\" role=\"group\" aria-label=\"Focus\">";
  // The texts go in unescaped, so a label must hold no quote, angle bracket or ampersand.
  for (const auto& [view, label, short_label] : choices) {
    out += "<button type=\"button\" class=\"ui-button ui-quiet focus-choice\" data-view=\"";
    out += view;
    out += "\" title=\"";
    out += label;
    out += "\" aria-label=\"";
    out += label;
    out += "\" aria-pressed=\"";
    out += view == "all" ? "true" : "false";
    out += "\"><span class=\"focus-long\">";
    out += label;
    out += "</span><span class=\"focus-short\">";
    out += short_label;
    out += "</span></button>";
  }
  out += "</div>";
  return out;
}

}  // namespace zenip::server::http
