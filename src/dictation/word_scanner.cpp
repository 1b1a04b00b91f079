/*
 * Picks the words of a Markdown page that look like names or technical terms, each with its line
 * as context. The page is decoded to scalar values and cut into lines; front matter, fenced code,
 * lines starting with "<" and table rules are passed over. For the other lines one scanner takes
 * out code spans, then link texts, then single words, each with its own tests. All three ways end
 * in the same add step, which drops what the page has already yielded, so the result keeps the
 * order of first finds. Lines and words are views into the decoded page, which has to outlive the
 * scan.
 */
#include "dictation/word_scanner.hpp"

#include <unordered_set>

#include <utf8proc.h>

#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "dictation/word_files.hpp"
#include "format/chars.hpp"

namespace zenip::dictation {
namespace {

using Chars = std::u32string;
using CharView = std::u32string_view;

// Both limits count scalar values, not bytes: a context of 200 "ä" takes 400 bytes of UTF-8.
constexpr std::size_t context_limit = 200;
constexpr std::size_t longest_candidate = 48;

bool is_letter(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  // U+00AA is the first letter beyond ASCII, so smaller values need no table lookup.
  return c >= 0xAA && format::is_letter(c);
}
bool is_upper(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return utf8proc_isupper(static_cast<utf8proc_int32_t>(c));
}
bool is_lower(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  return utf8proc_islower(static_cast<utf8proc_int32_t>(c));
}
bool is_space(char32_t c) {
  // The range from tab to carriage return also covers line feed, vertical tab and form feed.
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return format::is_white_space(c);
}
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_hex(char32_t c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool holds_any(CharView text, CharView set) { return text.find_first_of(set) != CharView::npos; }
bool any_letter(CharView text) {
  for (char32_t c : text) {
    if (is_letter(c)) return true;
  }
  return false;
}

// Hyphens, slashes, dots and commas do not separate: later steps trim them, split at them or
// reject the word because of them.
bool is_separator(char32_t c) {
  if (c < 0x80) {
    switch (c) {
      case '(': case ')': case '[': case ']': case '{': case '}': case '<': case '>': case '|': case '"':
        return true;
      default:
        return is_space(c);
    }
  }
  return c == 0x201E || c == 0x201C || c == 0x201D || is_space(c);
}

CharView trim_space(CharView text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// These marks are cut only at the ends of a word, so "v1.2," becomes "v1.2" and keeps its inner
// dot.
bool is_word_edge(char32_t c) {
  switch (c) {
    case '.': case ',': case ';': case ':': case '!': case '?': case '*': case '\'':
      return true;
    default:
      return false;
  }
}
// The wider set for finished candidates adds brackets and quotation marks, which can surround code
// spans and link texts, as those are not split at separators.
bool is_candidate_edge(char32_t c) {
  switch (c) {
    case '(': case ')': case '[': case ']': case '{': case '}': case '"':
    case 0x201E: case 0x201C: case 0x201D: case 0xAB: case 0xBB:
      return true;
    default:
      return is_word_edge(c);
  }
}

// A text made up of edge characters alone becomes empty, so callers have to expect an empty view.
template <class Edge>
CharView trim_edges(CharView text, Edge edge) {
  while (!text.empty() && edge(text.front())) text.remove_prefix(1);
  while (!text.empty() && edge(text.back())) text.remove_suffix(1);
  return text;
}

// As is_ticket_key, on scalar values (a ticket key is ASCII only).
bool ticket_key(CharView word) {
  std::size_t dash = word.find(U'-');
  if (dash == CharView::npos || dash < 2 || !(word[0] >= 'A' && word[0] <= 'Z')) return false;
  for (char32_t c : word.substr(0, dash)) {
    if (!(c >= 'A' && c <= 'Z') && !is_digit(c)) return false;
  }
  CharView digits = word.substr(dash + 1);
  return !digits.empty() && std::ranges::all_of(digits, is_digit);
}

// Words of lower-case ASCII letters alone are the ordinary words of a page: none of
// the term rules can hold for them.
bool plain_lower_word(CharView word) {
  for (char32_t c : word) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

// Rejects paths, addresses, assignments and the like first, then asks for two letters; after that
// one matching rule is enough. The rules look at shape alone, so a capitalised "The" at the start
// of a sentence passes just like "Kafka".
bool looks_like(CharView word) {
  if (plain_lower_word(word)) return false;
  if (word.find(U"://") != CharView::npos || holds_any(word, U"=./:<>*\u2026() ")) return false;
  std::size_t letters = 0;
  std::size_t uppers = 0;
  for (char32_t c : word) {
    if (!is_letter(c)) continue;
    ++letters;
    if (is_upper(c)) ++uppers;
  }
  if (letters < 2) return false;
  if (is_upper(word.front()) && letters >= 3) return true;
  // The first letter is left out, since its capital says nothing about the rest: "iPhone" passes
  // because "Phone" holds both cases.
  if (is_letter(word.front())) {
    bool upper = false;
    bool lower = false;
    for (char32_t c : word.substr(1)) upper |= is_upper(c), lower |= is_lower(c);
    if (upper && lower) return true;
  }
  if (ticket_key(word)) return true;
  // An underscore makes a term only if the word consists of nothing but letters, numbers and
  // underscores, as in "max_words".
  if (word.find(U'_') != CharView::npos) {
    bool identifier = true;
    for (char32_t c : word) identifier &= is_letter(c) || is_digit(c) || c == U'_' || (c >= 0xB2 && format::is_number(c));
    if (identifier) return true;
  }
  // Digits do not count against the capitals: "K8S" has two letters, both capitals, and passes.
  // The limit of eight letters keeps longer words in capitals from matching this rule.
  if (letters <= 8 && uppers == letters) return true;
  return word.size() > 1 && word.starts_with(U"--");
}

// The line as context: without heading marks, bullets, quotes, link targets and markup.
std::string context_of(CharView line) {
  // For example "- See [Kafka](a/b) *now*" loses its bullet here, the target "(a/b)" in the first
  // loop and the remaining marks in the second, which leaves "See Kafka now".
  CharView text = trim_space(line);
  while (!text.empty() && CharView(U" #*->").find(text.front()) != CharView::npos) text.remove_prefix(1);
  Chars without_targets;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t target = text.find(U"](", at);
    if (target == CharView::npos) {
      without_targets.append(text.substr(at));
      break;
    }
    without_targets.append(text.substr(at, target - at));
    std::size_t close = text.find(U')', target + 2);
    // A target that is never closed takes the rest of the line with it; the text before it stays.
    if (close == CharView::npos) break;
    at = close + 1;
  }
  Chars cleaned;
  for (char32_t c : without_targets) {
    if (c == U'*' || c == U'_' || c == U'[' || c == U'`') continue;
    // The limit is checked after the marks are skipped, so markup does not use up any of the 200
    // characters.
    if (cleaned.size() == context_limit) break;
    cleaned.push_back(c);
  }
  return format::encode_chars(cleaned);
}

// Scans one line after another while the set of seen words and the result list, both owned by the
// caller, carry over between lines. The code spans have to come first: they yield a copy of the
// line without them, and link texts and words are sought in that copy, so code is not judged by
// the rules for prose.
class LineScanner {
 public:
  LineScanner(std::unordered_set<std::string>& seen, std::vector<IndexCandidate>& out) : seen_(seen), out_(out) {}

  void scan(CharView line) {
    line_ = line;
    // Without the reset, a find on this line would carry the context of an earlier one.
    context_.reset();
    Chars copy = code_spans(line);
    link_texts(copy);
    words(copy);
  }

 private:
  Chars code_spans(CharView line) {
    Chars copy;
    for (std::size_t at = 0; at < line.size();) {
      std::size_t open = line.find(U'`', at);
      if (open == CharView::npos) {
        copy.append(line.substr(at));
        break;
      }
      copy.append(line.substr(at, open - at));
      std::size_t close = line.find(U'`', open + 1);
      if (close == CharView::npos) {  // an unpaired backquote is dropped
        copy.append(line.substr(open + 1));
        break;
      }
      // The space keeps the neighbours of a span apart: "a`b`c" leaves "a c", not "ac".
      copy.push_back(U' ');
      code_span(line.substr(open + 1, close - open - 1));
      at = close + 1;
    }
    return copy;
  }

  // Code marks a term by itself, so looks_like is not asked and a lower-case `kubectl` is taken.
  // The tests here only sort out content with spaces, paths, calls, assignments, file names, long
  // hexadecimal strings and short codes.
  void code_span(CharView content) {
    if (content.empty()) return;
    for (char32_t c : content) {
      if (is_space(c)) return;
    }
    if (holds_any(content, U"/=:<>*\u2026()@")) return;
    // Fewer than six bytes after the last dot read as a file extension: "main.cpp" is dropped,
    // "app.settings" stays. A leading dot is exempt, so ".gitignore" goes on and loses its dot in
    // add.
    if (std::size_t dot = content.rfind(U'.'); dot != CharView::npos && content.front() != U'.') {
      if (format::encode_chars(content.substr(dot + 1)).size() < 6) return;
    }
    // Seven or more hexadecimal digits are dropped, as in "deadbeef", while the six letters of
    // "facade" pass.
    if (content.size() > 6 && std::ranges::all_of(content, is_hex)) return;
    // One of these four letters followed by digits alone is dropped, such as "d12"; "d12x" stays.
    if (content.size() >= 2 && CharView(U"cdrs").find(content.front()) != CharView::npos &&
        std::ranges::all_of(content.substr(1), is_digit)) {
      return;
    }
    if (any_letter(content)) add(content);
  }

  void link_texts(CharView copy) {
    for (std::size_t at = 0;;) {
      std::size_t open = copy.find(U'[', at);
      if (open == CharView::npos) return;
      std::size_t close = copy.find(U"](", open + 1);
      if (close == CharView::npos) return;
      // The text goes in as a whole, and the words step later tests its words one by one, so
      // "[Apache Kafka](x)" can give three candidates.
      link_text(trim_space(copy.substr(open + 1, close - open - 1)));
      at = close + 2;
    }
  }

  void link_text(CharView text) {
    if (text.empty() || holds_any(text, U"./")) return;
    std::size_t words = 0;
    bool in_word = false;
    bool upper = false;
    for (char32_t c : text) {
      bool space = is_space(c);
      if (!space && !in_word) ++words;
      in_word = !space;
      upper |= is_upper(c);
    }
    // At most four words with a capital somewhere count as a name; longer link texts are taken for
    // phrases. looks_like cannot judge them, since it rejects every space.
    if (words < 5 && upper) add(text);
  }

  void words(CharView copy) {
    // The bound includes the size so that an empty rest is handled like an empty piece; two
    // separators in a row give one too, and piece() ignores it.
    for (std::size_t at = 0; at <= copy.size();) {
      std::size_t end = at;
      while (end < copy.size() && !is_separator(copy[end])) ++end;
      piece(trim_edges(copy.substr(at, end - at), is_word_edge));
      at = end + 1;
    }
  }

  void piece(CharView piece) {
    if (piece.empty()) return;
    // Ticket keys and options such as "--dry-run" are tested whole. Other hyphenated words are
    // tested part by part: "Kafka-Cluster" gives "Kafka" and "Cluster".
    if (ticket_key(piece) || piece.find(U'-') == CharView::npos || piece.starts_with(U"--")) {
      test(piece);
      return;
    }
    for (std::size_t at = 0; at <= piece.size();) {
      std::size_t dash = piece.find(U'-', at);
      if (dash == CharView::npos) dash = piece.size();
      test(piece.substr(at, dash - at));
      at = dash + 1;
    }
  }

  void test(CharView word) {
    if (looks_like(word)) add(word);
  }

  void add(CharView raw) {
    CharView word = trim_edges(raw, is_candidate_edge);
    // The length is measured after trimming, and a word rejected here is not entered as seen.
    if (word.size() < 2 || word.size() > longest_candidate || !any_letter(word)) return;
    std::string text = format::encode_chars(word);
    // Inserting both asks and records. The first spelling on the page wins: after "Kafka", a later
    // "KAFKA" is dropped together with its context.
    if (!seen_.insert(text::unicode_lower(text)).second) return;
    // The context is built at the line's first new candidate and reused for its others, so lines
    // without a find cost nothing here.
    if (!context_) context_ = context_of(line_);
    out_.push_back({std::move(text), *context_});
  }

  std::unordered_set<std::string>& seen_;
  std::vector<IndexCandidate>& out_;
  CharView line_;
  std::optional<std::string> context_;
};

// The page as scalar values: ASCII copied as it is, other bytes decoded (invalid ones
// as U+FFFD), in one pass without a copy of the bytes.
Chars decode_page(std::string_view page) {
  Chars chars;
  // Each scalar value takes at least one byte, so the byte count is room enough for the writes by
  // index below; the surplus is cut off at the end.
  chars.resize(page.size());
  std::size_t count = 0;
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(page.data());
  const auto size = static_cast<utf8proc_ssize_t>(page.size());
  for (utf8proc_ssize_t at = 0; at < size;) {
    if (bytes[at] < 0x80) {
      chars[count++] = bytes[at++];
      continue;
    }
    utf8proc_int32_t code = 0;
    utf8proc_ssize_t used = utf8proc_iterate(bytes + at, size - at, &code);
    // An invalid sequence moves on by a single byte, so decoding resumes at the next possible
    // start and the loop always advances.
    if (used <= 0) {
      chars[count++] = 0xFFFD;
      ++at;
      continue;
    }
    chars[count++] = static_cast<char32_t>(code);
    at += used;
  }
  chars.resize(count);
  return chars;
}

// The page's lines, split at "\n", a "\r" before it dropped.
std::vector<CharView> page_lines(CharView page) {
  std::vector<CharView> lines;
  for (std::size_t at = 0;;) {
    std::size_t end = page.find(U'\n', at);
    CharView line = page.substr(at, end == CharView::npos ? CharView::npos : end - at);
    if (line.ends_with(U'\r')) line.remove_suffix(1);
    // The line is added before the end is tested, so an empty page gives one empty line, and a
    // final line feed is followed by one.
    lines.push_back(line);
    if (end == CharView::npos) return lines;
    at = end + 1;
  }
}

// The index of the first line after the front matter.
std::size_t body_start(const std::vector<CharView>& lines) {
  // Only a "---" on the very first line opens front matter. With the closing "---" at index 2 the
  // body starts at 3; without one the whole page counts as front matter and nothing is scanned.
  if (lines.empty() || trim_space(lines[0]) != U"---") return 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (trim_space(lines[i]) == U"---") return i + 1;
  }
  return lines.size();
}

}  // namespace

bool looks_like_term(std::string_view word) { return looks_like(format::decode_chars(word)); }

std::vector<IndexCandidate> scan_page_words(std::string_view page) {
  const Chars chars = decode_page(page);
  const auto lines = page_lines(chars);
  std::unordered_set<std::string> seen;
  std::vector<IndexCandidate> out;
  LineScanner scanner(seen, out);
  // Empty outside a code block; inside one it holds the three characters that opened it.
  Chars fence;
  for (std::size_t i = body_start(lines); i < lines.size(); ++i) {
    CharView head = lines[i];
    while (!head.empty() && is_space(head.front())) head.remove_prefix(1);
    if (!fence.empty()) {
      // Only the same kind of mark closes the block, so a "~~~" line within a "```" block is
      // skipped like the rest of its content.
      if (head.size() >= 3 && head.substr(0, 3) == fence) fence.clear();
      continue;
    }
    if (head.starts_with(U"```") || head.starts_with(U"~~~")) {
      fence = Chars(head.substr(0, 3));
      continue;
    }
    if (head.starts_with(U'<') || head.starts_with(U"|---") || head.starts_with(U"| ---")) continue;
    scanner.scan(lines[i]);
  }
  return out;
}

}  // namespace zenip::dictation
