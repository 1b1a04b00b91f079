#pragma once
// The clean-up's system prompt, built anew for each transcript: fixed instructions in
// English or German, how to write Jira ticket keys, the book's words, the learned
// replacement rules, and what came before in the conversation. Pure functions.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictation/rule_book.hpp"

namespace zenip::dictation {

// The fixed texts of one prompt language.
struct CleanupTexts {
  std::string_view head;
  std::string_view dictionary;
  std::string_view mix_ups;
  std::string_view turned_down;
  std::string_view never;  // with "{heard}" and "{correct}"
  std::string_view came_before;
  std::string_view jira;
};

const CleanupTexts& english_cleanup_texts();
const CleanupTexts& german_cleanup_texts();
// English for exactly "en", German for anything else or nothing.
const CleanupTexts& cleanup_texts_for(const std::optional<std::string>& language);

// dictation.jira_site without white space at the ends, leading "https://" (any number)
// and trailing "/"; none when nothing is left.
std::optional<std::string> configured_jira_site(std::string_view value);

struct CleanupPromptParts {
  std::optional<std::string> jira_site{};  // none or empty: ticket keys without a link
  std::vector<std::string> vocabulary{};
  std::vector<DictationRule> rules{};  // regex rules are left out
  std::vector<std::string> context{};  // each trimmed and cut to its last 600 characters
};

std::string cleanup_prompt(const CleanupTexts& texts, const CleanupPromptParts& parts);

// "<transcript>\n" + the text as received + "\n</transcript>".
std::string transcript_input(std::string_view text);

// The text between the first "<cleaned>" and the first "</cleaned>" after it, trimmed.
std::optional<std::string> parse_cleaned(std::string_view answer);
// A text fenced in three backquotes (with an info line) as its inner text, trimmed;
// any other text unchanged.
std::string strip_code_fence(std::string_view text);

}  // namespace zenip::dictation
