/*
 * Rates how well folded terms match folded texts and picks the message that matches best. The
 * ratings rest on occurrence_quality, which grades one occurrence from 1 to 3 by the characters
 * around it. In the scores each term adds its best weighted quality, a term found nowhere rejects
 * the whole, and an empty term list matches with score 0. The match_conversation functions find
 * score and best message together: they keep the qualities in a table with a row per term, which
 * best_of then reads message by message.
 */
#include "search/match.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include <utf8proc.h>

#include "format/chars.hpp"
#include "search/find_text.hpp"

namespace zenip::search {
namespace {

bool is_word_char(char32_t c) {
  // The underscore is no word character, so "bar" in "foo_bar" counts as a whole word.
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  return format::is_alphanumeric(c);
}

char32_t decode_at(std::string_view text, std::size_t at) {
  auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) return byte;
  utf8proc_int32_t c = 0;
  auto used = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                               static_cast<utf8proc_ssize_t>(text.size() - at), &c);
  return used <= 0 ? char32_t{0xFFFD} : static_cast<char32_t>(c);
}

// The character that ends just before byte `at`.
char32_t decode_before(std::string_view text, std::size_t at) {
  // Needs at > 0, or the subtraction wraps. The loop steps back over continuation bytes to the
  // lead byte: for an "é" in bytes 0 and 1, with at = 2, start goes from 1 to 0. It stops after
  // four bytes, the longest UTF-8 character, so malformed text cannot send it further back.
  std::size_t start = at - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && at - start < 4) --start;
  return decode_at(text, start);
}

}  // namespace

unsigned occurrence_quality(std::string_view folded_text, std::size_t at, std::size_t size) {
  const std::size_t end = at + size;
  // The term "art" gets 1 in "smart", 2 in "artist" and 3 standing alone. The character before is
  // tested first, so "art" in "party" is 1 whatever follows.
  if (at > 0 && is_word_char(decode_before(folded_text, at))) return 1;
  if (end < folded_text.size() && is_word_char(decode_at(folded_text, end))) return 2;
  return 3;
}

unsigned match_quality(std::string_view folded_text, std::string_view term) {
  // An empty term would never move the search position forward, so it is answered before the loop.
  if (term.empty()) return 0;
  unsigned best = 0;
  std::size_t from = 0;
  while (true) {
    std::size_t at = find_text(folded_text, term, from);
    if (at == std::string_view::npos) break;
    best = std::max(best, occurrence_quality(folded_text, at, term.size()));
    if (best == 3) break;
    from = at + term.size();
  }
  return best;
}

MatchResult weighted_match(std::span<const std::string> terms, std::span<const WeightedField> fields) {
  if (terms.empty()) return {true, 0};
  if (fields.empty()) return {};
  std::uint32_t score = 0;
  for (const auto& term : terms) {
    unsigned value = 0;
    for (const auto& field : fields) {
      // Quality is at most 3, so once value is 12 a field of weight 4 is not searched.
      if (field.weight * 3 <= value) continue;  // cannot do better
      value = std::max(value, field.weight * match_quality(field.text, term));
    }
    if (value == 0) return {};
    score += value;
  }
  return {true, score};
}

MatchResult conversation_match(std::span<const std::string> terms, std::string_view folded_title,
                               std::span<const std::string> folded_messages) {
  if (terms.empty()) return {true, 0};
  std::uint32_t score = 0;
  for (const auto& term : terms) {
    // A title hit is worth at least 10, so messages are searched only for terms the title lacks.
    unsigned value = 10 * match_quality(folded_title, term);
    for (const auto& message : folded_messages) {
      if (value >= 6) break;  // a message gives at most 2 x 3
      value = std::max(value, 2 * match_quality(message, term));
    }
    if (value == 0) return {};
    score += value;
  }
  return {true, score};
}

std::optional<MessageCandidate> message_candidate(std::span<const std::string> terms, std::string_view folded,
                                                  std::size_t index) {
  MessageCandidate candidate{0, 0, index};
  for (const auto& term : terms) {
    unsigned quality = match_quality(folded, term);
    if (quality > 0) {
      // Terms are counted as given: a word repeated in the query counts twice.
      ++candidate.terms;
      candidate.sum += quality;
    }
  }
  if (candidate.terms == 0) return std::nullopt;
  return candidate;
}

MessageCandidate best_message(std::span<const std::string> terms, std::span<const std::string> folded_messages,
                              std::size_t first, MessageCandidate start) {
  // When start is the best of the messages before first, the answer is the same as from reading
  // them all. A tie in both terms and sum goes to the later message.
  MessageCandidate best = start;
  for (std::size_t i = first; i < folded_messages.size(); ++i) {
    auto candidate = message_candidate(terms, folded_messages[i], i);
    if (!candidate) continue;
    if (candidate->terms < best.terms) continue;
    if (candidate->terms == best.terms && candidate->sum < best.sum) continue;
    best = *candidate;
  }
  return best;
}

std::optional<MessageCandidate> find_best_message(std::span<const std::string> terms,
                                                  std::span<const std::string> folded_messages) {
  for (std::size_t i = 0; i < folded_messages.size(); ++i) {
    if (auto first = message_candidate(terms, folded_messages[i], i)) {
      // The first message with a hit becomes the start, so the comparison begins from a real
      // match.
      return best_message(terms, folded_messages, i + 1, *first);
    }
  }
  return std::nullopt;
}

ConversationResult match_conversation(std::span<const std::string> terms, std::string_view folded_title,
                                      std::span<const std::string> folded_messages) {
  // The views are needed only during this call; the result names its message by index and does not
  // point into them.
  const std::vector<std::string_view> views(folded_messages.begin(), folded_messages.end());
  return match_conversation(terms, folded_title, views);
}

namespace {

// The qualities of the terms in the messages, term-major; most conversations fit the
// buffer on the stack.
class Qualities {
 public:
  // data_ points into the object's own storage, so an instance must be used where it was made, not
  // copied. Four terms over 64 texts fill the 256 bytes of small_ exactly; with 65 texts large_
  // takes over.
  Qualities(std::size_t terms, std::size_t per_term) {
    if (terms * per_term > small_.size()) {
      large_.resize(terms * per_term);
      data_ = large_.data();
    }
  }
  unsigned char* data() { return data_; }

 private:
  std::array<unsigned char, 256> small_{};
  std::vector<unsigned char> large_;
  unsigned char* data_ = small_.data();
};

// The best message from the qualities (`messages` per term), as best_message chooses.
ConversationResult best_of(std::uint32_t score, std::span<const std::string> terms, const unsigned char* quality,
                           std::size_t messages, std::size_t stride) {
  ConversationResult out;
  out.match = {true, score};
  for (std::size_t m = 0; m < messages; ++m) {
    MessageCandidate candidate{0, 0, m};
    for (std::size_t t = 0; t < terms.size(); ++t) {
      // Rows lie stride bytes apart, which can be more than the number of messages when a row also
      // holds the title's quality.
      if (const unsigned q = quality[t * stride + m]; q > 0) {
        ++candidate.terms;
        candidate.sum += q;
      }
    }
    if (candidate.terms == 0) continue;
    // As best_message: a later candidate wins unless it matches fewer terms, or as
    // many with a smaller sum.
    if (out.best && (candidate.terms < out.best->terms ||
                     (candidate.terms == out.best->terms && candidate.sum < out.best->sum))) {
      continue;
    }
    out.best = candidate;
  }
  return out;
}

}  // namespace

ConversationResult match_conversation(std::span<const std::string> terms, const FoldedTexts& title_and_messages) {
  if (terms.empty()) return {{true, 0}, std::nullopt};
  const std::size_t texts = title_and_messages.size();
  if (texts == 0) return {};
  // Per term the title's quality, then each message's: the texts in their order.
  Qualities qualities(terms.size(), texts);
  unsigned char* quality = qualities.data();
  std::uint32_t score = 0;
  for (std::size_t t = 0; t < terms.size(); ++t) {
    // The title must be the text added first, since entry 0 of each row gets the title's weight.
    unsigned char* of_term = quality + t * texts;
    // A term found in no text rejects the conversation here, so value below is at least 2.
    if (!title_and_messages.qualities(terms[t], of_term)) return {};
    unsigned value = 10u * of_term[0];
    for (std::size_t m = 1; m < texts; ++m) value = std::max(value, 2u * of_term[m]);
    score += value;
  }
  // The title's column is skipped. With a title and three messages a row has 4 bytes, and message
  // m of term t lies at t * 4 + 1 + m, so index 0 in the result is the first message, not the
  // title.
  return best_of(score, terms, quality + 1, texts - 1, texts);
}

ConversationResult match_conversation(std::span<const std::string> terms, std::string_view folded_title,
                                      std::span<const std::string_view> folded_messages) {
  ConversationResult out;
  if (terms.empty()) {
    out.match = {true, 0};
    return out;
  }
  const std::size_t messages = folded_messages.size();
  Qualities qualities(terms.size(), messages);
  unsigned char* quality = qualities.data();
  std::uint32_t score = 0;
  for (std::size_t t = 0; t < terms.size(); ++t) {
    unsigned value = 10 * match_quality(folded_title, terms[t]);
    // Each message is rated even when the title already settles the term's value, because best_of
    // needs the full row to choose a message.
    for (std::size_t m = 0; m < messages; ++m) {
      const unsigned q = match_quality(folded_messages[m], terms[t]);
      quality[t * messages + m] = static_cast<unsigned char>(q);
      value = std::max(value, 2 * q);
    }
    if (value == 0) return {};
    score += value;
  }
  return best_of(score, terms, quality, messages, messages);
}

}  // namespace zenip::search
