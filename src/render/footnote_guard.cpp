#include "render/footnote_guard.hpp"

#include <cmark-gfm.h>
// The node layout, to put restored texts into the tree's chunks; the installed
// library's own header.
#include <cmark-gfm/node.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace zenip::render {

namespace {

// Stands for "\^": two-byte characters the parser counts as punctuation, as it counts
// "^" (a delimiter run after it opens and closes alike), that no named reference
// gives, so that only the bytes themselves or a numeric reference put one in a page.
struct EscapeCandidate {
  std::uint32_t code_point;
  const char* bytes;
};
constexpr std::array<EscapeCandidate, 12> escape_candidates{{
    {0x055A, "\xD5\x9A"}, {0x055B, "\xD5\x9B"}, {0x055C, "\xD5\x9C"}, {0x055D, "\xD5\x9D"},
    {0x055E, "\xD5\x9E"}, {0x055F, "\xD5\x9F"}, {0x0589, "\xD6\x89"}, {0x05C0, "\xD7\x80"},
    {0x05C3, "\xD7\x83"}, {0x05C6, "\xD7\x86"}, {0x05F3, "\xD7\xB3"}, {0x05F4, "\xD7\xB4"},
}};

// A reference to a control character stands for a caret reference: written as a
// reference it is as inert as the original wherever the parser looks at the written
// text (a link address, an autolink), and decoded it is one byte no named reference
// gives. Tab, line ends, vertical tab and form feed are left out: the parser and the
// adapter take them for white space.
bool usable_control(unsigned c) { return c >= 1 && c < 32 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r'; }

struct NumericReference {
  std::size_t length = 0;  // 0: none
  std::uint32_t value = 0;
};

int digit_value(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "&#" with 1 to 7 decimal digits, or "x"/"X" with 1 to 6 hex digits, then ";": the
// numeric references the parser decodes.
NumericReference numeric_reference(std::string_view s) {
  if (s.size() < 4 || s[0] != '&' || s[1] != '#') return {};
  std::size_t i = 2;
  bool hex = s[i] == 'x' || s[i] == 'X';
  if (hex) ++i;
  const std::size_t first = i;
  const std::size_t most = hex ? 6 : 7;
  std::uint32_t value = 0;
  for (; i < s.size() && i - first < most; ++i) {
    int d = digit_value(s[i], hex);
    if (d < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
  }
  if (i == first || i >= s.size() || s[i] != ';') return {};
  return {i + 1, value};
}

std::string reference_to(unsigned byte, std::size_t length) {
  std::string digits = std::to_string(byte);
  return "&#" + std::string(length - 3 - digits.size(), '0') + digits + ";";
}

// Where the parser's tree holds a text: shown decoded, or as the page writes it. An
// autolink keeps its escapes as written but decodes its references. A text shown
// decoded may still hold a label as written: the parser turns a footnote reference
// with no definition back into "[^label]" and merges it with the texts beside it, so
// that no byte tells where the label starts. Its carets are shown decoded too, as
// the label reads without footnotes; a placeholder reference there is one of ours,
// since the page writes none, not even without its "&".
struct Places {
  bool escapes_as_written = false;
  bool references_as_written = false;
};
constexpr Places shown{false, false};
constexpr Places in_autolink{true, false};
constexpr Places as_written{true, true};

}  // namespace

std::size_t FootnoteGuard::caret_reference_length(std::string_view text) {
  if (text.starts_with("&Hat;")) return 5;
  NumericReference r = numeric_reference(text);
  return r.length != 0 && r.value == '^' ? r.length : 0;
}

FootnoteGuard::FootnoteGuard(std::string_view text) {
  struct Spot {
    std::size_t at;      // the caret as written, after its bracket
    std::size_t length;  // 2 for "\^"
  };
  std::vector<Spot> spots;
  for (std::size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at + 1)) {
    std::string_view rest = text.substr(at + 1);
    if (rest.starts_with("\\^")) {
      spots.push_back({at + 1, 2});
    } else if (rest.starts_with('&')) {
      if (std::size_t n = caret_reference_length(rest)) spots.push_back({at + 1, n});
    }
  }
  if (spots.empty()) return;

  // The characters the page holds or names: no placeholder may be one of them.
  std::array<bool, 32> controls_taken{};
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32) controls_taken[static_cast<unsigned char>(c)] = true;
  std::vector<std::uint32_t> referenced;
  for (std::size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 1)) {
    NumericReference r = numeric_reference(text.substr(at));
    if (r.length == 0) continue;
    if (r.value < 32)
      controls_taken[r.value] = true;
    else
      referenced.push_back(r.value);
  }

  auto is_escape = [](const Spot& s) { return s.length == 2; };
  if (std::any_of(spots.begin(), spots.end(), is_escape)) {
    for (const auto& c : escape_candidates) {
      if (text.find(c.bytes) == std::string_view::npos &&
          std::find(referenced.begin(), referenced.end(), c.code_point) == referenced.end()) {
        escape_mark_ = c.bytes;
        break;
      }
    }
    if (escape_mark_.empty()) {
      footnotes_allowed_ = false;
      return;
    }
  }
  unsigned next_control = 1;
  for (const Spot& s : spots) {
    if (is_escape(s)) continue;
    std::string_view original = text.substr(s.at, s.length);
    auto known = std::find_if(reference_marks_.begin(), reference_marks_.end(),
                              [&](const ReferenceMark& m) { return m.original == original; });
    if (known != reference_marks_.end()) continue;
    auto free_for = [&](unsigned c) {
      return usable_control(c) && !controls_taken[c] &&
             text.find(std::string_view(reference_to(c, s.length)).substr(1)) == std::string_view::npos;
    };
    while (next_control < 32 && !free_for(next_control)) ++next_control;
    if (next_control >= 32) {
      footnotes_allowed_ = false;
      reference_marks_.clear();
      escape_mark_.clear();
      return;
    }
    reference_marks_.push_back(
        {static_cast<char>(next_control), reference_to(next_control, s.length), std::string(original)});
    ++next_control;
  }

  copy_.assign(text);
  for (const Spot& s : spots) {
    if (is_escape(s)) {
      copy_.replace(s.at, 2, escape_mark_);
      continue;
    }
    std::string_view original = text.substr(s.at, s.length);
    for (const auto& m : reference_marks_)
      if (m.original == original) copy_.replace(s.at, s.length, m.placeholder);
  }
  active_ = true;
}

// Rewrites the tree's texts that hold a placeholder.
class CaretRestorer {
 public:
  CaretRestorer(const FootnoteGuard& guard, std::vector<std::unique_ptr<std::string>>& strings)
      : guard_(guard), strings_(strings) {}

  void restore(cmark_chunk& chunk, Places places) {
    std::string_view text = chunk.len > 0 ? std::string_view(reinterpret_cast<const char*>(chunk.data),
                                                             static_cast<std::size_t>(chunk.len))
                                          : std::string_view();
    if (!holds_placeholder(text, places)) return;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
      std::size_t taken = put_back(text.substr(i), places, out);
      if (taken == 0) {
        out += text[i];
        taken = 1;
      }
      i += taken;
    }
    const std::string& kept = *strings_.emplace_back(std::make_unique<std::string>(std::move(out)));
    chunk.data = reinterpret_cast<unsigned char*>(const_cast<char*>(kept.data()));
    chunk.len = static_cast<bufsize_t>(kept.size());
    chunk.alloc = 0;  // not the parser's to free
  }

 private:
  bool holds_placeholder(std::string_view text, Places places) const {
    if (!guard_.escape_mark_.empty() && text.find(guard_.escape_mark_) != std::string_view::npos) return true;
    for (const auto& m : guard_.reference_marks_) {
      if (text.find(m.placeholder) != std::string_view::npos) return true;
      if (!places.references_as_written && text.find(m.byte) != std::string_view::npos) return true;
    }
    return false;
  }

  // Appends the original of a placeholder at the start of `rest`; the bytes it took.
  std::size_t put_back(std::string_view rest, Places places, std::string& out) const {
    if (!guard_.escape_mark_.empty() && rest.starts_with(guard_.escape_mark_)) {
      out += places.escapes_as_written ? "\\^" : "^";
      return guard_.escape_mark_.size();
    }
    for (const auto& m : guard_.reference_marks_) {
      if (rest.starts_with(m.placeholder)) {
        out += places.references_as_written ? std::string_view(m.original) : std::string_view("^");
        return m.placeholder.size();
      }
      if (!places.references_as_written && rest.front() == m.byte) {
        out += '^';
        return 1;
      }
    }
    return 0;
  }

  const FootnoteGuard& guard_;
  std::vector<std::unique_ptr<std::string>>& strings_;
};

void FootnoteGuard::restore(cmark_node* document, const std::function<bool(cmark_node*)>& is_autolink,
                            std::vector<std::unique_ptr<std::string>>& strings) const {
  if (!active_) return;
  CaretRestorer restorer(*this, strings);
  cmark_iter* iter = cmark_iter_new(document);
  for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    if (ev != CMARK_EVENT_ENTER) continue;
    cmark_node* n = cmark_iter_get_node(iter);
    switch (n->type) {
      case CMARK_NODE_TEXT: restorer.restore(n->as.literal, shown); break;
      case CMARK_NODE_CODE:
      case CMARK_NODE_HTML_INLINE:
      case CMARK_NODE_HTML_BLOCK:
      case CMARK_NODE_FOOTNOTE_DEFINITION:
      case CMARK_NODE_FOOTNOTE_REFERENCE: restorer.restore(n->as.literal, as_written); break;
      case CMARK_NODE_CODE_BLOCK:
        restorer.restore(n->as.code.literal, as_written);
        restorer.restore(n->as.code.info, shown);
        break;
      case CMARK_NODE_LINK:
      case CMARK_NODE_IMAGE: {
        // Told before its address is restored: the test compares the address with the
        // link's text. The text is restored here too, and met again with nothing left.
        bool autolink = n->type == CMARK_NODE_LINK && is_autolink(n);
        restorer.restore(n->as.link.url, autolink ? in_autolink : shown);
        restorer.restore(n->as.link.title, shown);
        if (autolink) restorer.restore(n->first_child->as.literal, in_autolink);
        break;
      }
      default: break;
    }
  }
  cmark_iter_free(iter);
}

}  // namespace zenip::render
