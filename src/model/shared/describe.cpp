/*
 * Turns anchors and references into short English phrases. `describe_reference` puts the page in
 * front and leaves the rest to `inner_phrase`, or to `file_phrase` when the reference has a file;
 * both fall back on `describe_anchor`, which picks the wording by the anchor's kind through
 * `Phrase`. Quoted words go through `shorten_quote`, so they come out on one line and limited in
 * length. Nothing is shared between calls but constants.
 */
#include "model/shared/describe.hpp"

#include <cmath>
#include <cstdint>
#include <fmt/format.h>

#include "core/text.hpp"

namespace zenip::model {
namespace {

// Counted in characters, not bytes, and without the "..." added after a cut.
constexpr std::size_t quote_limit = 60;

// The scalar value starting at `i` and the length of its UTF-8 sequence; a byte
// that starts no valid sequence stands for itself.
std::pair<char32_t, std::size_t> decode_at(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  // The top bits of the first byte give the length: 110 means 2 bytes, 1110 means 3, 11110 means
  // 4. A stray continuation byte falls through to 1.
  std::size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  // The size check also keeps the loop below from reading past the end when the text stops inside
  // a sequence.
  if (length == 1 || i + length > s.size()) return {b, 1};
  // The mask keeps the payload bits of the first byte. For E2 80 A6 the length is 3, the mask 0x0F
  // and the start value 2; the next bytes make it 0x80 and then 0x2026.
  char32_t c = b & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {b, 1};
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  return {c, length};
}

std::string in_quotes(std::string_view text) { return "\"" + shorten_quote(text) + "\""; }

// A coordinate rounded to a whole number, an exact half to the even neighbour.
std::string whole(double value) { return fmt::format("{:.0f}", std::nearbyint(value)); }

std::string clock_text(double seconds) {
  // Negative, infinite and NaN times count as 0, as converting them to an unsigned integer would
  // be undefined. Fractions are dropped: 65.9 gives "1:05".
  std::uint64_t s = std::isfinite(seconds) && seconds > 0 ? static_cast<std::uint64_t>(std::floor(seconds)) : 0;
  if (s < 3600) return fmt::format("{}:{:02}", s / 60, s % 60);
  // From one hour on, minutes get two digits as well: 3725 gives "1:02:05".
  return fmt::format("{}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

std::string block_phrase(const AnchorBlock& a) {
  // The first detail present wins and the others go unmentioned, so the order of these tests
  // matters: a block with both marks and a quote is described by its marks. The block's id is the
  // last resort.
  if (a.view) return a.view->level ? *a.view->level : "the whole " + a.view->layout;
  if (a.part) return *a.part;
  if (!a.regions.empty()) return mark_count_text(a.regions.size()) + " on the picture";
  if (a.time) return "at " + time_span_text(*a.time);
  if (a.quote) return in_quotes(*a.quote);
  if (a.excerpt) return in_quotes(*a.excerpt);
  return "block " + a.block;
}

std::string source_phrase(const AnchorSource& a) {
  if (a.quote) return in_quotes(*a.quote);
  if (a.start_line == a.end_line) return fmt::format("line {}", a.start_line);
  return fmt::format("lines {}-{}", a.start_line, a.end_line);
}

std::string message_phrase(const AnchorMessage& a) {
  // Without `reply` the anchor means the conversation's first message, which goes by the id in
  // `comment`.
  std::string out = "message " + (a.reply ? *a.reply : a.comment);
  if (a.by) out += " by " + *a.by;
  if (a.quote) out += ": " + in_quotes(*a.quote);
  return out;
}

// Has one overload for each alternative of `Anchor`; `std::visit` does not compile if a new kind
// lacks one.
struct Phrase {
  std::string operator()(const AnchorNode& a) const { return a.key; }
  std::string operator()(const AnchorEdge& a) const {
    std::string out = a.from + " -> " + a.to;
    if (a.label) out += ": " + *a.label;
    return out;
  }
  std::string operator()(const AnchorPoint& a) const { return "the canvas at " + whole(a.x) + "," + whole(a.y); }
  std::string operator()(const AnchorSource& a) const { return source_phrase(a); }
  std::string operator()(const AnchorBlock& a) const { return block_phrase(a); }
  std::string operator()(const AnchorMessage& a) const { return message_phrase(a); }
  std::string operator()(const AnchorDocument& a) const { return a.part ? *a.part : "the whole diagram"; }
};

std::string file_phrase(const FileRef& file, const Anchor& anchor) {
  std::string out = "file " + file.path.string();
  const auto* source = std::get_if<AnchorSource>(&anchor);
  if (source == nullptr) return out;
  out += ", " + describe_anchor(anchor);
  // An absent `side` compares unequal to `old_side`, so it adds nothing.
  if (source->side == Side::old_side) out += " before the change";
  if (source->commit) out += " at " + std::string(text::first_chars(*source->commit, 7));
  // With a quote, `describe_anchor` has already shown the words, so the excerpt is added only
  // without one.
  if (!source->quote && source->excerpt) out += ": " + in_quotes(*source->excerpt);
  return out;
}

// The phrase of the reference without its page.
std::string inner_phrase(const Reference& r) {
  if (const auto* document = std::get_if<AnchorDocument>(&r.anchor)) {
    if (r.diagram) return "diagram " + *r.diagram + (document->part ? ", " + *document->part : "");
    if (document->part) return r.page ? "the " + *document->part + " of the page's pull request" : "the whole diagram";
    return r.page ? "the whole page" : "the whole diagram";
  }
  if (r.diagram) return "diagram " + *r.diagram + ", " + describe_anchor(r.anchor);
  if (const auto* block = std::get_if<AnchorBlock>(&r.anchor)) {
    // Names the block as well as the level: layout "board", block "intro/3" and level "column
    // Done" give "board intro/3, column Done".
    if (block->view) {
      std::string out = block->view->layout + " " + block->block;
      if (block->view->level) out += ", " + *block->view->level;
      return out;
    }
    if (r.page) return "block " + block->block + ": " + describe_anchor(r.anchor);
  }
  return describe_anchor(r.anchor);
}

}  // namespace

std::string shorten_quote(std::string_view text) {
  std::string out;
  bool pending_space = false;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto [c, length] = decode_at(text, i);
    if (text::is_white_space(c)) {
      // White space only leaves a note that a space is due. It is written before the next visible
      // character, so leading and trailing runs vanish.
      pending_space = !out.empty();
    } else {
      if (pending_space) {
        out += ' ';
        ++chars;
        pending_space = false;
      }
      out.append(text.substr(i, length));
      ++chars;
    }
    i += length;
  }
  if (chars <= quote_limit) return out;
  std::string_view head = text::first_chars(out, quote_limit);
  if (head.ends_with(' ')) head.remove_suffix(1);  // runs are single spaces by now
  return std::string(head) + "...";
}

std::string describe_region(const Region& region) {
  // 0.125 is 12.5 percent and becomes "12%"; 0.375 is 37.5 and becomes "38%".
  const auto percent = [](double share) { return whole(share * 100) + "%"; };
  // A region with only one of `w` and `h` is described as a point.
  if (region.w && region.h) {
    return fmt::format("frame at {} {}, {} wide and {} high", percent(region.x), percent(region.y),
                       percent(*region.w), percent(*region.h));
  }
  return fmt::format("point at {} {}", percent(region.x), percent(region.y));
}

std::string mark_count_text(std::size_t count) { return count == 1 ? "1 mark" : fmt::format("{} marks", count); }

std::string time_span_text(const TimeSpan& span) {
  std::string out = clock_text(span.start);
  if (span.end) out += "-" + clock_text(*span.end);
  return out;
}

std::string describe_anchor(const Anchor& anchor) { return std::visit(Phrase{}, anchor); }

std::string describe_reference(const Reference& reference) {
  // A file takes precedence: `page` and `diagram` are then left out of the phrase.
  if (reference.file) return file_phrase(*reference.file, reference.anchor);
  std::string inner = inner_phrase(reference);
  return reference.page ? "page " + *reference.page + ", " + inner : inner;
}

}  // namespace zenip::model
