#pragma once
// Ranking primitives of the search, on folded texts (fold.hpp): how well one query word
// occurs in one text, the weighted match of all words over several texts, and the
// choice of the best message of a conversation.
//
// Quality of a word in a text: 0 absent, 1 inside a word, 2 at the start of a word,
// 3 a whole word (the best occurrence counts). A word character is a Unicode letter or
// number; the underscore and punctuation are not.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "search/folded_texts.hpp"

namespace zenip::search {

unsigned match_quality(std::string_view folded_text, std::string_view term);
// The quality of the occurrence of a word of `size` bytes at byte `at` of the text.
unsigned occurrence_quality(std::string_view folded_text, std::size_t at, std::size_t size);

struct MatchResult {
  bool matched = false;
  std::uint32_t score = 0;
};

struct WeightedField {
  unsigned weight = 0;
  std::string_view text;  // folded
};

// Every term must reach a value above 0 (its best weight x quality over the fields);
// the score is the sum of those values. No terms: matched with 0; no fields: no match.
MatchResult weighted_match(std::span<const std::string> terms, std::span<const WeightedField> fields);

// The title weighs 10, each message 2.
MatchResult conversation_match(std::span<const std::string> terms, std::string_view folded_title,
                               std::span<const std::string> folded_messages);

struct MessageCandidate {
  std::size_t terms = 0;  // how many terms it matches
  unsigned sum = 0;       // the sum of their qualities
  std::size_t index = 0;  // 0 the first message, n reply n
};

// The candidate a message gives, none when it matches no term.
std::optional<MessageCandidate> message_candidate(std::span<const std::string> terms, std::string_view folded,
                                                  std::size_t index);

// Walks the messages from `first` on: a candidate replaces the best unless it matches
// fewer terms, or as many with a smaller sum (so the later of equals wins).
MessageCandidate best_message(std::span<const std::string> terms, std::span<const std::string> folded_messages,
                              std::size_t first, MessageCandidate start);

// The first message matching at least one term, chosen against all later ones; none
// when no message matches.
std::optional<MessageCandidate> find_best_message(std::span<const std::string> terms,
                                                  std::span<const std::string> folded_messages);

// The conversation's match and its best message in one pass: each word is looked up
// once per text, and a word found nowhere stops the pass. The same answers as
// conversation_match and find_best_message.
struct ConversationResult {
  MatchResult match;
  std::optional<MessageCandidate> best;  // only when matched
};
ConversationResult match_conversation(std::span<const std::string> terms, std::string_view folded_title,
                                      std::span<const std::string_view> folded_messages);
ConversationResult match_conversation(std::span<const std::string> terms, std::string_view folded_title,
                                      std::span<const std::string> folded_messages);
// The same answer for a conversation whose title and messages are the texts of one
// FoldedTexts, in that order: each word is looked for in one pass over them all.
ConversationResult match_conversation(std::span<const std::string> terms, const FoldedTexts& title_and_messages);

}  // namespace zenip::search
