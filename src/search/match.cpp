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
  std::size_t start = at - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && at - start < 4) --start;
  return decode_at(text, start);
}

}  // namespace

unsigned match_quality(std::string_view folded_text, std::string_view term) {
  if (term.empty()) return 0;
  unsigned best = 0;
  std::size_t from = 0;
  while (true) {
    std::size_t at = find_text(folded_text, term, from);
    if (at == std::string_view::npos) break;
    std::size_t end = at + term.size();
    unsigned quality = 3;
    if (at > 0 && is_word_char(decode_before(folded_text, at))) {
      quality = 1;
    } else if (end < folded_text.size() && is_word_char(decode_at(folded_text, end))) {
      quality = 2;
    }
    best = std::max(best, quality);
    if (best == 3) break;
    from = end;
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
      ++candidate.terms;
      candidate.sum += quality;
    }
  }
  if (candidate.terms == 0) return std::nullopt;
  return candidate;
}

MessageCandidate best_message(std::span<const std::string> terms, std::span<const std::string> folded_messages,
                              std::size_t first, MessageCandidate start) {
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
      return best_message(terms, folded_messages, i + 1, *first);
    }
  }
  return std::nullopt;
}

ConversationResult match_conversation(std::span<const std::string> terms, std::string_view folded_title,
                                      std::span<const std::string> folded_messages) {
  const std::vector<std::string_view> views(folded_messages.begin(), folded_messages.end());
  return match_conversation(terms, folded_title, views);
}

ConversationResult match_conversation(std::span<const std::string> terms, std::string_view folded_title,
                                      std::span<const std::string_view> folded_messages) {
  ConversationResult out;
  if (terms.empty()) {
    out.match = {true, 0};
    return out;
  }
  const std::size_t messages = folded_messages.size();
  // The qualities, term-major; most conversations fit the buffer on the stack.
  std::array<unsigned char, 256> small{};
  std::vector<unsigned char> large;
  unsigned char* quality = small.data();
  if (terms.size() * messages > small.size()) {
    large.resize(terms.size() * messages);
    quality = large.data();
  }
  std::uint32_t score = 0;
  for (std::size_t t = 0; t < terms.size(); ++t) {
    unsigned value = 10 * match_quality(folded_title, terms[t]);
    for (std::size_t m = 0; m < messages; ++m) {
      const unsigned q = match_quality(folded_messages[m], terms[t]);
      quality[t * messages + m] = static_cast<unsigned char>(q);
      value = std::max(value, 2 * q);
    }
    if (value == 0) return {};
    score += value;
  }
  out.match = {true, score};
  for (std::size_t m = 0; m < messages; ++m) {
    MessageCandidate candidate{0, 0, m};
    for (std::size_t t = 0; t < terms.size(); ++t) {
      if (const unsigned q = quality[t * messages + m]; q > 0) {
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

}  // namespace zenip::search
