/*
 * Reads the title, the meta entries and the first icon out of a page's head by plain text search,
 * without building a document tree. read_page_preview keeps a lower-cased copy of the page for
 * finding tags and cuts the values from the original at the same offsets. Each meta or link tag is
 * split into attributes, and then read_meta or read_link stores what it needs in the PagePreview.
 * Values are stored with their character references already decoded. page_meta then picks from the
 * stored entries by the caller's order of preference.
 */
#include "links/page_preview.hpp"

#include "core/text.hpp"

namespace zenip::links {
namespace {

// Writes one to four bytes: U+20AC, for example, becomes E2 82 AC. The caller must pass a valid
// code point; numeric_reference has already refused surrogates and values above 0x10FFFF.
void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

// Returns -1 for a character that is no digit in this base: "a" is 10 in base 16 but refused in
// base 10.
int digit_value(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

// The name must begin with "#", which is dropped unread. "#x20AC" and "#8364" both give U+20AC; no
// digits, or any foreign character, gives nothing.
std::optional<char32_t> numeric_reference(std::string_view name) {
  int base = 10;
  name.remove_prefix(1);  // "#"
  if (!name.empty() && (name[0] == 'x' || name[0] == 'X')) {
    base = 16;
    name.remove_prefix(1);
  }
  if (name.starts_with('+')) name.remove_prefix(1);
  if (name.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : name) {
    int d = digit_value(c, base);
    if (d < 0) return std::nullopt;
    value = value * base + d;
    // Checked after every digit, so value is at most 0x10FFFF before the next multiplication and
    // the 32 bits cannot overflow, however many digits follow.
    if (value > 0x10FFFF) return std::nullopt;
  }
  // Surrogates are no characters of their own and have no valid UTF-8 form.
  if (value >= 0xD800 && value <= 0xDFFF) return std::nullopt;
  return char32_t(value);
}

// Takes the text between "&" and ";". Names are matched with their case, and an unknown one gives
// nothing, so that the caller leaves it as written.
std::optional<std::string> named_reference(std::string_view name) {
  if (name == "lt") return "<";
  if (name == "gt") return ">";
  if (name == "amp") return "&";
  if (name == "quot") return "\"";
  if (name == "apos") return "'";
  if (name == "nbsp") return " ";
  if (name.starts_with('#')) {
    if (auto code = numeric_reference(name)) {
      std::string out;
      append_utf8(out, *code);
      return out;
    }
  }
  return std::nullopt;
}

// The length in bytes of the white space at this position, 0 if there is none. The position must
// not lie past the end, or substr throws.
std::size_t space_at(std::string_view text, std::size_t at) { return text::white_space_length(text.substr(at)); }

struct Attribute {
  std::string name;
  std::string value;
};

// Takes the whole inside of a tag, so the tag's own name comes out as a first attribute without a
// value: "meta name=a" gives "meta" and then "name" with "a". Names are lowered, while values keep
// their case and their references.
std::vector<Attribute> read_attributes(std::string_view tag) {
  std::vector<Attribute> out;
  std::size_t i = 0;
  auto skip_space = [&] {
    while (i < tag.size()) {
      std::size_t n = space_at(tag, i);
      if (n == 0) break;
      i += n;
    }
  };
  while (i < tag.size()) {
    while (i < tag.size()) {
      std::size_t n = space_at(tag, i);
      // Slashes between attributes are passed over like white space, which takes care of the one
      // in "/>".
      if (n == 0 && tag[i] != '/') break;
      i += n ? n : 1;
    }
    if (i >= tag.size()) break;
    std::size_t start = i;
    while (i < tag.size() && tag[i] != '=' && space_at(tag, i) == 0) ++i;
    Attribute attribute{text::ascii_lowered(tag.substr(start, i - start)), {}};
    // White space may stand on either side of the "=", as in content = "Hi".
    skip_space();
    if (i < tag.size() && tag[i] == '=') {
      ++i;
      skip_space();
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        char quote = tag[i++];
        std::size_t end = tag.find(quote, i);
        // A quote that is never closed takes the rest of the tag as its value.
        if (end == std::string_view::npos) end = tag.size();
        attribute.value = std::string(tag.substr(i, end - i));
        i = end == tag.size() ? end : end + 1;
      } else {
        // An unquoted value ends only at white space, so the slashes in href=/a/b stay in it.
        std::size_t value_start = i;
        while (i < tag.size() && space_at(tag, i) == 0) ++i;
        attribute.value = std::string(tag.substr(value_start, i - value_start));
      }
    }
    if (!attribute.name.empty()) out.push_back(std::move(attribute));
    if (i == start) ++i;  // a lone "=" without a name: step over it
  }
  return out;
}

// The first of several attributes with the same name wins. The pointer leads into the vector and
// holds only while that is alive and unchanged.
const std::string* first_attribute(const std::vector<Attribute>& attributes, std::string_view name) {
  for (const auto& attribute : attributes) {
    if (attribute.name == name) return &attribute.value;
  }
  return nullptr;
}

// A closing tag keeps its slash, so "/link" is not taken for "link".
std::string tag_name(std::string_view tag) {
  std::size_t i = 0;
  while (i < tag.size()) {
    std::size_t n = space_at(tag, i);
    if (n == 0) break;
    i += n;
  }
  std::size_t start = i;
  while (i < tag.size() && space_at(tag, i) == 0) ++i;
  return text::ascii_lowered(tag.substr(start, i - start));
}

// "property" goes before "name" when a tag has both. The key is lowered here because page_meta
// compares it exactly.
void read_meta(const std::vector<Attribute>& attributes, PagePreview& out) {
  const std::string* key = first_attribute(attributes, "property");
  if (!key) key = first_attribute(attributes, "name");
  const std::string* value = first_attribute(attributes, "content");
  if (key && value) out.metas.emplace_back(text::ascii_lowered(*key), decode_html_entities(*value));
}

// Compares whole words of the rel value: "shortcut icon" matches, "mask-icon" does not.
bool names_icon(std::string_view rel) {
  std::string words = text::ascii_lowered(rel);
  std::string_view rest = words;
  while (!rest.empty()) {
    std::size_t n = space_at(rest, 0);
    if (n) {
      rest.remove_prefix(n);
      continue;
    }
    std::size_t end = 0;
    while (end < rest.size() && space_at(rest, end) == 0) ++end;
    std::string_view word = rest.substr(0, end);
    if (word == "icon" || word == "apple-touch-icon") return true;
    rest.remove_prefix(end);
  }
  return false;
}

void read_link(const std::vector<Attribute>& attributes, PagePreview& out) {
  // The first icon link with an href is kept; one without an href leaves the field open for a
  // later link.
  if (out.icon) return;
  const std::string* rel = first_attribute(attributes, "rel");
  if (!rel || !names_icon(*rel)) return;
  if (const std::string* href = first_attribute(attributes, "href")) out.icon = decode_html_entities(*href);
}

// Both views must have the same length, since offsets found in the lowered text are used to cut
// the original.
std::optional<std::string> read_title(std::string_view page, std::string_view low, std::size_t head_end) {
  std::size_t open = low.find("<title");
  if (open == std::string_view::npos || open >= head_end) return std::nullopt;
  std::size_t gt = low.find('>', open);
  if (gt == std::string_view::npos || gt >= head_end) return std::nullopt;
  std::size_t start = gt + 1;
  std::size_t close = low.find("</title", start);
  // A title that is not closed within the head ends where the head ends.
  if (close == std::string_view::npos || close > head_end) close = head_end;
  // Trimmed before decoding, so blanks written as references can remain at the ends; unfurl_page
  // trims once more.
  return decode_html_entities(text::trim(page.substr(start, close - start)));
}

}  // namespace

// Goes through the text once and does not look at its own output again: "&amp;lt;" becomes "&lt;"
// and not "<".
std::string decode_html_entities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) break;
    out.append(text.substr(i, amp - i));
    std::size_t semi = text.find(';', amp + 1);
    // With no ";" ahead there can be no further reference, so the rest, as in "AT&T", is copied
    // unchanged after the loop.
    if (semi == std::string_view::npos) {
      i = amp;
      break;
    }
    std::string_view name = text.substr(amp + 1, semi - amp - 1);
    std::optional<std::string> replaced;
    if (!name.empty() && name.size() <= 10) replaced = named_reference(name);
    if (replaced) {
      out += *replaced;
      i = semi + 1;
    } else {
      out += '&';
      // Moves on by the "&" alone, because a real reference may begin before the ";" just found:
      // in "a & b &lt; c" the first "&" stays and "&lt;" is still decoded.
      i = amp + 1;
    }
  }
  out.append(text.substr(std::min(i, text.size())));
  return out;
}

PagePreview read_page_preview(std::string_view page) {
  PagePreview out;
  // Lowering ASCII letters keeps the length, so a position in low is the same position in page.
  std::string low = text::ascii_lowered(page);
  std::size_t head_end = low.find("</head");
  // Without a closing head tag, which also happens when the page was cut short, the whole text is
  // searched.
  if (head_end == std::string::npos) head_end = low.size();
  out.title = read_title(page, low, head_end);
  std::size_t at = 0;
  for (;;) {
    std::size_t lt = low.find('<', at);
    if (lt == std::string::npos || lt >= head_end) break;
    std::size_t gt = low.find('>', lt + 1);
    if (gt == std::string::npos || gt >= head_end) break;
    std::string_view tag = page.substr(lt + 1, gt - lt - 1);
    at = gt + 1;
    std::string name = tag_name(tag);
    if (name != "meta" && name != "link") continue;
    auto attributes = read_attributes(tag);
    if (name == "meta") {
      read_meta(attributes, out);
    } else {
      read_link(attributes, out);
    }
  }
  return out;
}

// The order of names decides, not the order in the page: with "og:title" asked for first, it wins
// even if "twitter:title" stands above it. Blank values are passed over, so the next entry or name
// gets its turn.
std::optional<std::string> page_meta(const PagePreview& page, std::initializer_list<std::string_view> names) {
  for (auto name : names) {
    for (const auto& [key, value] : page.metas) {
      if (key != name) continue;
      std::string_view trimmed = text::trim(value);
      if (!trimmed.empty()) return std::string(trimmed);
    }
  }
  return std::nullopt;
}

}  // namespace zenip::links
