/*
 * Parses HTML into a flat list of elements whose children are either text or the index of another
 * element. LayerReader walks the input once: text up to a `<` goes to the element on top of the
 * stack of open elements, then read_markup handles the comment, end tag or start tag found there.
 * The stack holds indices and not pointers, since the list grows while reading. Malformed input
 * has no error path; what was read until then is returned. element_text follows the same indices
 * to collect text.
 */
#include "figma/layer_html.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "core/text.hpp"
#include "format/chars.hpp"

namespace zenip::figma {
namespace {

// A start tag with one of these names first ends an open `p`, as HTML does for a paragraph whose
// end tag is left out.
constexpr std::array<std::string_view, 34> paragraph_closers{
    "address", "article", "aside",  "blockquote", "center", "details", "dialog", "dir",     "div",
    "dl",      "fieldset", "figcaption", "figure", "footer", "form",    "h1",     "h2",      "h3",
    "h4",      "h5",      "h6",     "header",     "hgroup", "hr",      "main",   "menu",    "nav",
    "ol",      "p",       "pre",    "section",    "summary", "table",  "ul"};
// These are not put on the stack, so what follows them lands in the element around them.
constexpr std::array<std::string_view, 13> void_elements{"area",  "base", "br",   "col",    "embed", "hr",  "img",
                                                         "input", "link", "meta", "source", "track", "wbr"};
// Outside SVG, markup inside these is not read: everything before the matching end tag is one
// text.
constexpr std::array<std::string_view, 4> raw_text_elements{"script", "style", "textarea", "title"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

struct NamedReference {
  std::string_view name;
  char32_t code;
};
// Names compare with their case, which tells `auml` from `Auml`. A reference not listed stays in
// the text as written.
constexpr NamedReference named_references[] = {
    {"lt", 0x3C},      {"gt", 0x3E},      {"amp", 0x26},     {"quot", 0x22},    {"apos", 0x27},    {"nbsp", 0xA0},
    {"shy", 0xAD},     {"copy", 0xA9},    {"reg", 0xAE},     {"deg", 0xB0},     {"laquo", 0xAB},   {"raquo", 0xBB},
    {"middot", 0xB7},  {"times", 0xD7},   {"szlig", 0xDF},   {"auml", 0xE4},    {"ouml", 0xF6},    {"uuml", 0xFC},
    {"Auml", 0xC4},    {"Ouml", 0xD6},    {"Uuml", 0xDC},    {"ndash", 0x2013}, {"mdash", 0x2014}, {"lsquo", 0x2018},
    {"rsquo", 0x2019}, {"sbquo", 0x201A}, {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"bdquo", 0x201E}, {"bull", 0x2022},
    {"hellip", 0x2026}, {"euro", 0x20AC}, {"trade", 0x2122},
};

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_reference_char(char c) { return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '#'; }

// Takes the run without its `&`: `#65` and `#x41` both give U+0041. Refused are a run with
// anything left over after the digits, a value past 0x10FFFF, and the surrogates, which stand for
// no character of their own.
std::optional<char32_t> numeric_reference(std::string_view run) {
  if (run.size() < 2 || run[0] != '#') return std::nullopt;
  std::string_view digits = run.substr(1);
  int base = 10;
  if (digits[0] == 'x' || digits[0] == 'X') {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return char32_t(value);
}

std::optional<char32_t> reference_of(std::string_view run) {
  for (const auto& named : named_references) {
    if (named.name == run) return named.code;
  }
  return numeric_reference(run);
}

// Reads one document; `at` walks the text.
class LayerReader {
 public:
  explicit LayerReader(std::string_view html) : html_(html) {
    // Element 0 is a `body` that no tag opened; it takes whatever has no other parent. The stack
    // starts with it and the closing loops stop at depth 1, so current() has an element to return.
    document_.elements.push_back(LayerElement{"body", {}, std::nullopt, std::nullopt, 0, false});
  }

  LayerDocument read() {
    while (at_ < html_.size()) {
      const auto lt = html_.find('<', at_);
      if (lt == std::string_view::npos) {
        add_text(html_.substr(at_));
        break;
      }
      add_text(html_.substr(at_, lt - at_));
      at_ = lt;
      if (!read_markup()) break;
    }
    // Moves the document out, so a reader serves for one call.
    return std::move(document_);
  }

 private:
  std::size_t current() const { return stack_.back(); }

  void add_text(std::string_view raw) {
    if (raw.empty()) return;
    document_.elements[current()].children.emplace_back(decode_html_entities(raw));
  }

  void skip_space() {
    while (at_ < html_.size()) {
      const std::size_t n = white_space_length(html_.substr(at_));
      if (n == 0) return;
      at_ += n;
    }
  }

  bool is_space_at(std::size_t i) const { return white_space_length(html_.substr(i)) > 0; }

  // At a "<": false when reading ends.
  bool read_markup() {
    const std::string_view rest = html_.substr(at_);
    if (rest.size() == 1) {
      document_.elements[current()].children.emplace_back(std::string("<"));
      at_ = html_.size();
      return false;
    }
    // Must be tested before the shorter `<!`, which a comment also starts with and which would end
    // it at the first `>` inside.
    if (rest.starts_with("<!--")) return skip_past(at_ + 4, "-->");
    if (rest.starts_with("<!") || rest.starts_with("<?")) return skip_past(at_ + 2, ">");
    if (rest.starts_with("</")) return read_end_tag();
    return read_start_tag();
  }

  bool skip_past(std::size_t from, std::string_view end) {
    const auto found = html_.find(end, from);
    // An unclosed comment or declaration ends the reading, and the rest of the text is dropped.
    if (found == std::string_view::npos) return false;
    at_ = found + end.size();
    return true;
  }

  void close_down_to(std::size_t depth) { stack_.resize(depth); }

  bool read_end_tag() {
    const auto gt = html_.find('>', at_ + 2);
    const std::size_t stop = gt == std::string_view::npos ? html_.size() : gt;
    const std::string name = text::ascii_lowered(text::trim(html_.substr(at_ + 2, stop - at_ - 2)));
    // Searches from the innermost open element outwards and closes the match with whatever is open
    // inside it: with `b` and then `i` open, the end of `b` closes both. An end tag without an
    // open partner changes nothing.
    for (std::size_t depth = stack_.size(); depth > 1; --depth) {
      if (document_.elements[stack_[depth - 1]].name == name) {
        close_down_to(depth - 1);
        break;
      }
    }
    if (gt == std::string_view::npos) return false;
    at_ = gt + 1;
    return true;
  }

  struct Attributes {
    std::optional<std::string> data_name;
    std::optional<std::string> node_id;
    bool self_closing = false;
    bool ended_text = false;
  };

  std::string read_attribute_value() {
    skip_space();
    if (at_ < html_.size() && (html_[at_] == '"' || html_[at_] == '\'')) {
      const char quote = html_[at_++];
      const auto close = html_.find(quote, at_);
      // Without a closing quote the value takes the rest of the text, and read_attributes then
      // sets `ended_text`.
      const std::size_t stop = close == std::string_view::npos ? html_.size() : close;
      std::string value = decode_html_entities(html_.substr(at_, stop - at_));
      at_ = close == std::string_view::npos ? html_.size() : close + 1;
      return value;
    }
    // A slash belongs to an unquoted value: `a=b/` followed by `>` gives `b/`, and the tag is not
    // self-closing.
    const std::size_t start = at_;
    while (at_ < html_.size() && html_[at_] != '>' && !is_space_at(at_)) ++at_;
    return decode_html_entities(html_.substr(start, at_ - start));
  }

  Attributes read_attributes() {
    Attributes attributes;
    std::vector<std::string> seen;
    while (true) {
      skip_space();
      if (at_ >= html_.size()) {
        attributes.ended_text = true;
        return attributes;
      }
      if (html_.substr(at_).starts_with("/>")) {
        attributes.self_closing = true;
        at_ += 2;
        return attributes;
      }
      if (html_[at_] == '/') {
        ++at_;
        continue;
      }
      if (html_[at_] == '>') {
        ++at_;
        return attributes;
      }
      // The first character is taken whatever it is, even a `=`, so each round moves on.
      const std::size_t start = at_++;
      while (at_ < html_.size() && html_[at_] != '/' && html_[at_] != '=' && html_[at_] != '>' && !is_space_at(at_)) {
        ++at_;
      }
      const std::string name = text::ascii_lowered(html_.substr(start, at_ - start));
      const std::size_t before_space = at_;
      skip_space();
      std::string value;
      if (at_ < html_.size() && html_[at_] == '=') {
        ++at_;
        value = read_attribute_value();
      } else {
        at_ = before_space;
      }
      // The first of several attributes with one name counts; the value of a repeat is read only
      // to get past it.
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
      seen.push_back(name);
      if (name == "data-name") attributes.data_name = std::move(value);
      if (name == "data-node-id") attributes.node_id = std::move(value);
    }
  }

  bool read_start_tag() {
    const std::size_t name_start = at_ + 1;
    std::size_t name_end = name_start;
    while (name_end < html_.size() && html_[name_end] != '/' && html_[name_end] != '>' && !is_space_at(name_end)) {
      ++name_end;
    }
    // A `<` with no letter after it is text, and reading goes on right behind it: `a < b` becomes
    // three children, `a `, `<` and ` b`.
    if (name_end == name_start || !is_ascii_letter(html_[name_start])) {
      document_.elements[current()].children.emplace_back(std::string("<"));
      at_ = name_start;
      return true;
    }
    const std::string name = text::ascii_lowered(html_.substr(name_start, name_end - name_start));
    at_ = name_end;
    Attributes attributes = read_attributes();
    const std::size_t number = add_element(name, attributes);
    // Taken only after add_element, whose push_back can move the elements in memory.
    const LayerElement& element = document_.elements[number];
    if (one_of(void_elements, name)) return !attributes.ended_text;
    if (!element.in_svg && one_of(raw_text_elements, name)) {
      // Leaves the reader at the end tag, which the main loop reads like any other; the element
      // goes on the stack for that tag to close.
      read_raw_text(number, name);
      stack_.push_back(number);
      return !attributes.ended_text;
    }
    // A closing slash counts only in SVG: a `div` written with one stays open and takes what
    // follows as children.
    if (!(attributes.self_closing && element.in_svg)) stack_.push_back(number);
    return !attributes.ended_text;
  }

  std::size_t add_element(const std::string& name, Attributes& attributes) {
    LayerElement element;
    element.name = name;
    element.data_name = std::move(attributes.data_name);
    element.node_id = std::move(attributes.node_id);
    // Being in SVG is inherited, and there no start tag closes a paragraph.
    if (document_.elements[current()].in_svg) {
      element.in_svg = true;
    } else {
      element.in_svg = name == "svg";
      // Closing a paragraph shortens the stack, so it has to happen before the parent is read
      // below.
      if (one_of(paragraph_closers, name)) close_paragraph();
    }
    element.parent = current();
    const std::size_t number = document_.elements.size();
    document_.elements.push_back(std::move(element));
    document_.elements[document_.elements[number].parent].children.emplace_back(number);
    return number;
  }

  // With `p` and a `b` inside it open, a new `div` cuts the stack back to what it was before `p`,
  // so the `div` becomes a sibling of the paragraph.
  void close_paragraph() {
    for (std::size_t depth = stack_.size(); depth > 1; --depth) {
      if (document_.elements[stack_[depth - 1]].name == "p") {
        close_down_to(depth - 1);
        return;
      }
    }
  }

  void read_raw_text(std::size_t number, const std::string& name) {
    std::size_t end = html_.size();
    for (auto found = html_.find("</", at_); found != std::string_view::npos; found = html_.find("</", found + 2)) {
      if (text::equals_ascii_caseless(html_.substr(found + 2, name.size()), name)) {
        end = found;
        break;
      }
    }
    document_.elements[number].children.emplace_back(decode_html_entities(html_.substr(at_, end - at_)));
    at_ = end;
  }

  std::string_view html_;
  std::size_t at_ = 0;
  std::vector<std::size_t> stack_{0};
  LayerDocument document_;
};

void append_text(const LayerDocument& document, std::size_t element, std::string& out) {
  for (const auto& child : document.elements[element].children) {
    if (const auto* text = std::get_if<std::string>(&child)) {
      out += *text;
    } else {
      append_text(document, std::get<std::size_t>(child), out);
    }
  }
}

}  // namespace

std::size_t white_space_length(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return (lead == ' ' || (lead >= 0x09 && lead <= 0x0D)) ? 1 : 0;
  // The lead byte tells how many bytes to decode, three for 0xE2 for example. A sequence cut off
  // by the end of the text does not count as white space.
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length > text.size()) return 0;
  const std::u32string chars = format::decode_chars(text.substr(0, length));
  return chars.size() == 1 && format::is_white_space(chars[0]) ? length : 0;
}

LayerDocument parse_layer_html(std::string_view html) { return LayerReader(html).read(); }

std::string decode_html_entities(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && is_reference_char(text[end])) ++end;
    // The whole run must match, so `&ampx` stays as it is. After a match, reading goes on behind
    // the reference: `&amp;lt;` gives `&lt;`, which is not decoded again.
    const auto code = reference_of(text.substr(i + 1, end - i - 1));
    if (!code) {
      out += '&';
      ++i;
      continue;
    }
    out += format::encode_chars(std::u32string(1, *code));
    i = end;
    if (i < text.size() && text[i] == ';') ++i;
  }
  return out;
}

// Joins the texts of the element and its descendants in document order, with nothing put between
// them.
std::string element_text(const LayerDocument& document, std::size_t element) {
  std::string out;
  append_text(document, element, out);
  return out;
}

}  // namespace zenip::figma
