#include "render/html_safety.hpp"
#include "core/text.hpp"
#include "render/pages_own_marks.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace zenip::render {

namespace {

using text::ascii_lower;
bool ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
// White space as the HTML tokenizer knows it (a "\r" reaches it as "\n").
bool html_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool in_list(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool allowed_element(std::string_view name) {
  return in_list(name, {"a",       "abbr",   "acronym",    "address", "article", "aside",  "audio",   "b",
                        "bdi",     "bdo",    "big",        "blockquote", "br",   "caption", "center", "cite",
                        "code",    "col",    "colgroup",   "dd",      "del",     "details", "dfn",    "div",
                        "dl",      "dt",     "em",         "figcaption", "figure", "footer", "h1",    "h2",
                        "h3",      "h4",     "h5",         "h6",      "header",  "hgroup",  "hr",     "i",
                        "img",     "ins",    "kbd",        "li",      "main",    "mark",    "nav",    "ol",
                        "p",       "picture", "pre",       "q",       "rp",      "rt",      "ruby",   "s",
                        "samp",    "section", "small",     "source",  "span",    "strike",  "strong", "sub",
                        "summary", "sup",    "table",      "tbody",   "td",      "tfoot",   "th",     "thead",
                        "time",    "tr",     "track",      "tt",      "u",       "ul",      "var",    "video",
                        "wbr"});
}

// Every element name a browser gives a meaning of its own (in the HTML parser or as an
// element interface), current, obsolete and experimental, with the two roots of other
// markup languages (svg, math). A name that is none of these (`my-element`, `bab`)
// is an element the browser only holds: it runs and loads nothing, so it is written as
// it stands. A known name the allow-list does not name stays dropped.
bool known_element(std::string_view name) {
  return in_list(name, {"a",        "abbr",       "acronym",  "address",  "applet",   "area",     "article",
                        "aside",    "audio",      "b",        "base",     "basefont", "bdi",      "bdo",
                        "bgsound",  "big",        "blink",    "blockquote", "body",   "br",       "button",
                        "canvas",   "caption",    "center",   "cite",     "code",     "col",      "colgroup",
                        "command",  "data",       "datalist", "dd",       "del",      "details",  "dfn",
                        "dialog",   "dir",        "div",      "dl",       "dt",       "em",       "embed",
                        "fencedframe", "fieldset", "figcaption", "figure", "font",    "footer",   "form",
                        "frame",    "frameset",   "geolocation", "h1",    "h2",       "h3",       "h4",
                        "h5",       "h6",         "head",     "header",   "hgroup",   "hr",       "html",
                        "i",        "iframe",     "image",    "img",      "input",    "ins",      "install",
                        "isindex",  "kbd",        "keygen",   "label",    "layer",    "legend",   "li",
                        "link",     "listbox",    "listing",  "main",     "map",      "mark",     "marquee",
                        "math",     "menu",       "menuitem", "meta",     "meter",    "model",    "multicol",
                        "nav",      "nextid",     "nobr",     "noembed",  "noframes", "nolayer",  "noscript",
                        "object",   "ol",         "optgroup", "option",   "output",   "p",        "param",
                        "permission", "picture",  "plaintext", "portal",  "pre",      "progress", "q",
                        "rb",       "rp",         "rt",       "rtc",      "ruby",     "s",        "samp",
                        "script",   "search",     "section",  "select",   "selectedcontent", "selectlist",
                        "slot",     "small",      "source",   "spacer",   "span",     "strike",   "strong",
                        "style",    "sub",        "summary",  "sup",      "svg",      "table",    "tbody",
                        "td",       "template",   "textarea", "tfoot",    "th",       "thead",    "time",
                        "title",    "tr",         "track",    "tt",       "u",        "ul",       "usermedia",
                        "var",      "video",      "wbr",      "xmp",
                        // Names that act in SVG and MathML (animation, references, other
                        // markup inside): dropped even where no svg or math holds them.
                        "animate",  "animatecolor", "animatemotion", "animatetransform", "annotation",
                        "annotation-xml", "discard", "feimage", "foreignobject", "handler", "listener",
                        "maction",  "malignmark", "mglyph",   "mpath",    "semantics", "set",     "use"});
}

// Elements whose attributes do nothing of their own, so an attribute is judged only
// as one any element takes: the unknown ones, and `listing`, the old form of `pre`
// that books use for a numbered code listing (`<Listing number="2-1">`).
bool plain_element(std::string_view name) { return name == "listing" || !known_element(name); }

// The attributes every element takes that act: keys pressed (accesskey), where the
// focus goes (autofocus, tabindex), what the reader can type into (contenteditable),
// a layer over the page (popover, anchor), a definition of the page's script (is), the
// token a script policy trusts (nonce), and other markup's names (xmlns).
bool acting_global_attribute(std::string_view name) {
  return in_list(name, {"accesskey", "anchor", "autofocus", "contenteditable", "is", "nonce", "popover", "tabindex",
                        "xmlns"}) ||
         name.find(':') != std::string_view::npos;
}

// Elements whose content is no markup and goes with them.
bool drops_content(std::string_view name) {
  return in_list(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript"});
}

bool allowed_attribute(std::string_view name) {
  if (name.starts_with("aria-")) return true;
  return in_list(name, {"id",      "class",   "title",   "lang",    "dir",     "align",   "valign", "width",
                        "height",  "alt",     "href",    "src",     "cite",    "poster",  "colspan", "rowspan",
                        "start",   "type",    "reversed", "open",   "datetime", "span",   "scope",  "headers",
                        "abbr",    "controls", "loop",   "muted",   "preload", "rel",     "target", "hidden",
                        "border",  "cellpadding", "cellspacing", "summary", "name", "value", "role",
                        "srcset",  "sizes",   "media"});
}

bool address_attribute(std::string_view name) { return in_list(name, {"href", "src", "cite", "poster"}); }

// One candidate of a srcset: its address and what follows it up to the next candidate.
struct SrcsetCandidate {
  std::string_view address;
  std::string_view descriptors;  // " 2x", " 480w", or empty
};

// The candidates of a srcset as a browser splits them: an address is a run without
// white space (a comma at its end ends the candidate), its descriptors run to the next
// comma.
std::vector<SrcsetCandidate> srcset_candidates(std::string_view value) {
  std::vector<SrcsetCandidate> candidates;
  std::size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && (html_space(value[i]) || value[i] == ',')) ++i;
    if (i >= value.size()) break;
    std::size_t start = i;
    while (i < value.size() && !html_space(value[i])) ++i;
    std::string_view address = value.substr(start, i - start);
    SrcsetCandidate candidate;
    if (address.ends_with(',')) {
      while (address.ends_with(',')) address.remove_suffix(1);
      candidate.address = address;
      candidates.push_back(candidate);
      continue;
    }
    candidate.address = address;
    std::size_t rest = i;
    while (i < value.size() && value[i] != ',') ++i;
    candidate.descriptors = value.substr(rest, i - rest);
    candidates.push_back(candidate);
  }
  return candidates;
}

// The named character references that can make up a scheme; any other one before the
// scheme's ":" makes the address unsafe, as it might stand for anything.
std::optional<char> named_reference(std::string_view name) {
  static const std::array<std::pair<std::string_view, char>, 14> table{{{"colon", ':'},
                                                                          {"sol", '/'},
                                                                          {"quest", '?'},
                                                                          {"num", '#'},
                                                                          {"period", '.'},
                                                                          {"plus", '+'},
                                                                          {"hyphen", '-'},
                                                                          {"dash", '-'},
                                                                          {"Tab", '\t'},
                                                                          {"NewLine", '\n'},
                                                                          {"amp", '&'},
                                                                          {"lt", '<'},
                                                                          {"gt", '>'},
                                                                          {"quot", '"'}}};
  for (auto& [n, c] : table)
    if (n == name) return c;
  return std::nullopt;
}

// The start of an attribute value with its character references decoded: up to the
// first ":", "/", "?" or "#" and a few characters beyond (enough for "data:image/");
// none when a reference before that first mark cannot be read.
std::optional<std::string> decoded_scheme_part(std::string_view raw) {
  std::string out;
  std::size_t stop = std::string::npos;
  std::size_t i = 0;
  while (i < raw.size()) {
    char c = raw[i];
    if (c == '&') {
      std::size_t j = i + 1;
      if (j < raw.size() && raw[j] == '#') {
        ++j;
        bool hex = j < raw.size() && (raw[j] == 'x' || raw[j] == 'X');
        if (hex) ++j;
        std::uint32_t code = 0;
        std::size_t digits = 0;
        while (j < raw.size() && digits < 8 &&
               (ascii_digit(raw[j]) || (hex && ((raw[j] >= 'a' && raw[j] <= 'f') || (raw[j] >= 'A' && raw[j] <= 'F'))))) {
          char d = raw[j];
          code = code * (hex ? 16 : 10) +
                 static_cast<std::uint32_t>(ascii_digit(d) ? d - '0' : ascii_lower(d) - 'a' + 10);
          ++j;
          ++digits;
        }
        if (digits == 0 || digits == 8) {
          if (stop != std::string::npos) return out;
          return std::nullopt;
        }
        if (j < raw.size() && raw[j] == ';') ++j;
        c = code < 0x80 ? static_cast<char>(code) : '\x7f';  // not ASCII: no scheme character
        i = j;
      } else {
        std::size_t k = j;
        while (k < raw.size() && (ascii_alpha(raw[k]) || ascii_digit(raw[k]))) ++k;
        if (k == j) {  // a lone "&"
          ++i;
        } else {
          // The named references that stand for a character a scheme or its end can
          // hold are in the table; every other one is no scheme character.
          auto ref = k < raw.size() && raw[k] == ';' ? named_reference(raw.substr(j, k - j)) : std::nullopt;
          c = ref ? *ref : '\x7f';
          i = ref ? k + 1 : k;
        }
      }
    } else {
      ++i;
    }
    out += c;
    if (stop == std::string::npos && (c == ':' || c == '/' || c == '?' || c == '#')) stop = out.size() + 11;
    if (out.size() >= stop) break;
  }
  return out;
}

struct Attribute {
  std::string_view source;  // the whole attribute as written
  std::string name;         // lower case
  std::string_view value;   // raw, without quotes
};

struct TagToken {
  bool end_tag = false;
  bool self_closing = false;
  std::string_view name;
  std::vector<Attribute> attributes;
  std::size_t length = 0;  // bytes from "<" to ">" inclusive
};

// Reads a tag at `html[at] == '<'` as the HTML tokenizer would; none when it does not
// close (a browser would then read what follows differently). `ran_off` tells that the
// tag was still open at the end of the text.
std::optional<TagToken> read_tag(std::string_view html, std::size_t at, bool& ran_off) {
  ran_off = true;  // every early return below but the first two is the end of the text
  TagToken tag;
  std::size_t i = at + 1;
  if (i < html.size() && html[i] == '/') {
    tag.end_tag = true;
    ++i;
  }
  if (i >= html.size() || !ascii_alpha(html[i])) {
    ran_off = false;
    return std::nullopt;
  }
  std::size_t name_start = i;
  while (i < html.size() && !html_space(html[i]) && html[i] != '/' && html[i] != '>') ++i;
  tag.name = html.substr(name_start, i - name_start);
  while (true) {
    while (i < html.size() && (html_space(html[i]) || html[i] == '/')) {
      tag.self_closing = html[i] == '/';
      ++i;
    }
    if (i >= html.size()) return std::nullopt;
    if (html[i] == '>') {
      tag.length = i + 1 - at;
      ran_off = false;
      return tag;
    }
    tag.self_closing = false;
    std::size_t attr_start = i;
    ++i;  // the first character belongs to the name whatever it is ("=" included)
    while (i < html.size() && !html_space(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=') ++i;
    Attribute attr;
    attr.name = text::ascii_lowered(html.substr(attr_start, i - attr_start));
    std::size_t after_name = i;
    while (i < html.size() && html_space(html[i])) ++i;
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (i < html.size() && html_space(html[i])) ++i;
      if (i >= html.size()) return std::nullopt;
      if (html[i] == '"' || html[i] == '\'') {
        char q = html[i];
        std::size_t close = html.find(q, i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        attr.value = html.substr(i + 1, close - i - 1);
        i = close + 1;
      } else if (html[i] == '>') {
        attr.value = {};
      } else {
        std::size_t v = i;
        while (i < html.size() && !html_space(html[i]) && html[i] != '>') ++i;
        attr.value = html.substr(v, i - v);
      }
      attr.source = html.substr(attr_start, i - attr_start);
    } else {
      i = after_name;
      attr.source = html.substr(attr_start, i - attr_start);
    }
    tag.attributes.push_back(std::move(attr));
  }
}

// The declarations of a style that say a thing's size, place and spacing (a picture's
// `width:50%`, `display:block;margin:0 auto` to centre it, `float:right`); colours,
// fonts, positions, and every value holding a function, a quote, an escape or a
// comment (`url(...)`, `expression(...)`) are left out. Empty when none is kept.
std::string kept_style(std::string_view style) {
  static constexpr std::string_view properties[] = {
      "width", "height", "max-width", "max-height", "min-width", "min-height", "text-align", "float", "clear",
      "vertical-align", "display", "margin", "margin-left", "margin-right", "margin-top", "margin-bottom",
      "padding", "padding-left", "padding-right", "padding-top", "padding-bottom"};
  std::string out;
  while (!style.empty()) {
    auto semicolon = style.find(';');
    std::string_view declaration = style.substr(0, semicolon);
    style = semicolon == std::string_view::npos ? std::string_view{} : style.substr(semicolon + 1);
    auto colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    std::string property = text::ascii_lowered(text::trim(declaration.substr(0, colon)));
    std::string_view value = text::trim(declaration.substr(colon + 1));
    if (value.empty() || std::find(std::begin(properties), std::end(properties), property) == std::end(properties)) continue;
    bool plain = std::all_of(value.begin(), value.end(), [](char c) {
      return ascii_alpha(c) || (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '%' || c == '-' || c == ',';
    });
    if (!plain) continue;
    if (!out.empty()) out += "; ";
    out += property;
    out += ": ";
    out.append(value);
  }
  return out;
}

// Whether an element is written: the allow-list's, and the ones the browser only holds.
bool kept_element(std::string_view name) { return allowed_element(name) || plain_element(name); }

// A data attribute means nothing to the browser on any element; the pages' own mark
// their places and state, and none of those passes.
bool harmless_data_attribute(std::string_view name) {
  return name.starts_with("data-") && name.size() > 5 && !is_pages_own_data_attribute(name);
}

// The class names of a class attribute without the pages' own; whether any went.
bool without_own_classes(std::string_view value, std::string& kept) {
  bool dropped = false;
  std::size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && html_space(value[i])) ++i;
    std::size_t start = i;
    while (i < value.size() && !html_space(value[i])) ++i;
    if (start == i) break;
    std::string_view name = value.substr(start, i - start);
    if (is_pages_own_class(name)) {
      dropped = true;
      continue;
    }
    if (!kept.empty()) kept += ' ';
    for (char c : name) {
      if (c == '"') kept += "&quot;";
      else kept += c;
    }
  }
  return dropped;
}

bool keep_attribute(std::string_view element, const Attribute& attr) {
  if (attr.name == "style") return false;  // written anew, with only what kept_style keeps
  if (attr.name.starts_with("on")) return false;
  if (attr.name.starts_with("data-")) return harmless_data_attribute(attr.name);
  if (attr.name == "class") {
    std::string kept;
    return !without_own_classes(attr.value, kept);  // else written anew without them
  }
  if (plain_element(element) ? acting_global_attribute(attr.name) : !allowed_attribute(attr.name)) return false;
  if (attr.name == "srcset") {
    // Every candidate is a picture's address and is judged as one.
    for (const auto& candidate : srcset_candidates(attr.value)) {
      auto scheme = decoded_scheme_part(candidate.address);
      if (!scheme || !is_safe_address(*scheme, true)) return false;
    }
    return true;
  }
  if (!address_attribute(attr.name)) return true;
  auto scheme = decoded_scheme_part(attr.value);
  if (!scheme) return false;
  // The rest of the address cannot change its scheme; only its scheme part is judged.
  return is_safe_address(*scheme, element == "img" && attr.name == "src");
}

// The end of a comment or other markup declaration at `at`, or none when it does not
// close in this piece.
std::optional<std::size_t> declaration_end(std::string_view html, std::size_t at) {
  if (html.substr(at, 4) == "<!--") {
    std::size_t i = at + 4;
    if (html.substr(i, 1) == ">") return i + 1;
    if (html.substr(i, 2) == "->") return i + 2;
    std::size_t a = html.find("-->", i);
    std::size_t b = html.find("--!>", i);
    if (a == std::string_view::npos && b == std::string_view::npos) return std::nullopt;
    return a <= b ? a + 3 : b + 4;
  }
  std::size_t close = html.find('>', at);
  if (close == std::string_view::npos) return std::nullopt;
  return close + 1;
}

// Text with every "<" written as "&lt;".
void append_as_text(std::string& out, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t lt = text.find('<'); lt != std::string_view::npos; lt = text.find('<', from)) {
    out.append(text.substr(from, lt - from));
    out += "&lt;";
    from = lt + 1;
  }
  out.append(text.substr(from));
}

// Where the end tag that `closing` begins ("</script", lower case) stands from `from`
// on, in any letter case; npos when nowhere.
std::size_t end_tag_at(std::string_view html, std::size_t from, std::string_view closing) {
  while (from < html.size()) {
    const std::size_t p = html.find("</", from);
    if (p == std::string_view::npos) break;
    if (text::ascii_lowered(html.substr(p, closing.size())) == closing) return p;
    from = p + 2;
  }
  return std::string_view::npos;
}

bool is_picture_element(std::string_view name) { return name == "img" || name == "source"; }

// An attribute value as the browser reads it, for the few references an address holds;
// none when it holds another one (such an address is left as written).
std::optional<std::string> plain_address(std::string_view raw) {
  std::string out;
  std::size_t i = 0;
  while (i < raw.size()) {
    if (raw[i] != '&') {
      out += raw[i++];
      continue;
    }
    if (raw.substr(i, 5) == "&amp;") {
      out += '&';
      i += 5;
      continue;
    }
    return std::nullopt;
  }
  return out;
}

// An address written back into a double-quoted attribute.
void append_attribute_text(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
}

std::optional<std::string> mapped_address(std::string_view raw, const PictureAddressMap& map) {
  auto plain = plain_address(raw);
  if (!plain) return std::nullopt;
  return map(*plain);
}

// The new value of a src or srcset attribute, or none when no address changed.
std::optional<std::string> mapped_attribute(const Attribute& attr, const PictureAddressMap& map) {
  if (attr.name == "src") {
    auto mapped = mapped_address(attr.value, map);
    if (!mapped) return std::nullopt;
    std::string out;
    append_attribute_text(out, *mapped);
    return out;
  }
  std::string out;
  bool changed = false;
  for (const auto& candidate : srcset_candidates(attr.value)) {
    if (!out.empty()) out += ", ";
    auto mapped = mapped_address(candidate.address, map);
    if (mapped) {
      append_attribute_text(out, *mapped);
      changed = true;
    } else {
      out.append(candidate.address);
    }
    out.append(candidate.descriptors);
  }
  if (!changed) return std::nullopt;
  return out;
}

// The tag written again with its picture addresses mapped, or none when none changed.
std::optional<std::string> mapped_tag(const TagToken& tag, const PictureAddressMap& map) {
  std::string out = "<";
  out.append(tag.name);
  bool changed = false;
  for (const auto& attr : tag.attributes) {
    out += ' ';
    std::optional<std::string> value;
    if (attr.name == "src" || attr.name == "srcset") value = mapped_attribute(attr, map);
    if (!value) {
      out.append(attr.source);
      continue;
    }
    changed = true;
    out.append(attr.name);
    out += "=\"";
    out += *value;
    out += '"';
  }
  if (!changed) return std::nullopt;
  out += tag.self_closing ? " />" : ">";
  return out;
}

}  // namespace

std::optional<std::string> map_picture_addresses(std::string_view html, const PictureAddressMap& map) {
  std::string out;
  bool changed = false;
  std::size_t copied = 0;
  std::size_t i = 0;
  while ((i = html.find('<', i)) != std::string_view::npos) {
    char next = i + 1 < html.size() ? html[i + 1] : '\0';
    if (next == '!' || next == '?') {
      auto end = declaration_end(html, i);
      if (!end) break;
      i = *end;
      continue;
    }
    bool ran_off = false;
    auto tag = ascii_alpha(next) ? read_tag(html, i, ran_off) : std::nullopt;
    if (!tag) {
      if (ran_off) break;
      ++i;
      continue;
    }
    if (!tag->end_tag && is_picture_element(text::ascii_lowered(tag->name))) {
      if (auto rewritten = mapped_tag(*tag, map)) {
        out.append(html.substr(copied, i - copied));
        out += *rewritten;
        copied = i + tag->length;
        changed = true;
      }
    }
    i += tag->length;
  }
  if (!changed) return std::nullopt;
  out.append(html.substr(copied));
  return out;
}

bool is_safe_address(std::string_view address, bool picture) {
  // The address's start as the browser reads it (tabs and line breaks dropped), up to
  // its first ":", "/", "?" or "#": on the stack, as every link of a page is judged.
  std::array<char, 64> kept{};
  std::size_t size = 0;
  std::size_t i = 0;
  while (i < address.size() && static_cast<unsigned char>(address[i]) <= 0x20) ++i;
  for (; i < address.size() && size < kept.size(); ++i) {
    char c = address[i];
    if (c == '\t' || c == '\n' || c == '\r') continue;
    kept[size++] = c;
    if (c == ':' || c == '/' || c == '?' || c == '#') break;
  }
  const std::string_view clean(kept.data(), size);
  std::size_t colon = clean.find(':');
  if (colon == std::string_view::npos) return true;  // a relative path or a fragment
  std::string_view scheme(clean.data(), colon);
  bool is_scheme = !scheme.empty() && ascii_alpha(scheme[0]) &&
                   std::all_of(scheme.begin(), scheme.end(), [](char c) {
                     return ascii_alpha(c) || ascii_digit(c) || c == '+' || c == '-' || c == '.';
                   });
  if (!is_scheme) return true;  // no scheme: the browser reads a relative path
  std::string name = text::ascii_lowered(scheme);
  if (name == "http" || name == "https" || name == "mailto") return true;
  // A link into a branch of the book's repository: the pages open it in the peek.
  if (!picture && name == "branch") return true;
  if (picture && name == "data") {
    std::size_t start = 0;
    while (start < address.size() && static_cast<unsigned char>(address[start]) <= 0x20) ++start;
    std::string rest = text::ascii_lowered(address.substr(start, 11));
    return rest == "data:image/";
  }
  return false;
}

bool is_safe_heading_attribute(std::string_view name) {
  std::string n = text::ascii_lowered(name);
  return !n.starts_with("on") && allowed_attribute(n) && !address_attribute(n) && n != "id" && n != "class";
}

void append_safe_html(std::string& out, std::string_view html) {
  SafeHtml safe;
  safe.append(out, html);
}

void SafeHtml::append(std::string& out, std::string_view html) {
  std::size_t i = 0;
  if (dropping()) {
    // Still inside an element whose content goes with it: up to its end tag.
    const std::size_t found = end_tag_at(html, 0, closing_);
    if (found == std::string_view::npos) return;
    const std::size_t close = html.find('>', found);
    i = close == std::string_view::npos ? html.size() : close + 1;
    closing_.clear();
  }
  while (i < html.size()) {
    std::size_t lt = html.find('<', i);
    if (lt == std::string_view::npos) {
      out.append(html.substr(i));
      return;
    }
    out.append(html.substr(i, lt - i));
    i = lt;
    char next = i + 1 < html.size() ? html[i + 1] : '\0';
    if (next == '!' || next == '?') {
      auto end = declaration_end(html, i);
      if (!end) {
        append_as_text(out, html.substr(i));
        return;
      }
      out.append(html.substr(i, *end - i));
      i = *end;
      continue;
    }
    if (!(ascii_alpha(next) || next == '/')) {
      out += '<';  // a "<" a browser reads as text
      ++i;
      continue;
    }
    bool ran_off = false;
    auto tag = read_tag(html, i, ran_off);
    if (!tag && ran_off) {
      // A browser would take the rest into this open tag; as text it is harmless, and
      // no "<" further on is read again (which would make the walk quadratic).
      append_as_text(out, html.substr(i));
      return;
    }
    if (!tag) {
      out += "&lt;";
      ++i;
      continue;
    }
    std::string name = text::ascii_lowered(tag->name);
    std::size_t after = i + tag->length;
    if (!kept_element(name)) {
      if (!tag->end_tag && drops_content(name)) {
        // Drop up to and including the element's end tag, in this piece or a later one.
        std::string closing = "</" + name;
        const std::size_t found = end_tag_at(html, after, closing);
        if (found == std::string_view::npos) {
          closing_ = std::move(closing);
          return;
        }
        std::size_t close = html.find('>', found);
        after = close == std::string_view::npos ? html.size() : close + 1;
      }
      i = after;
      continue;
    }
    if (tag->end_tag) {
      out += "</";
      out.append(tag->name);
      out += '>';
      i = after;
      continue;
    }
    bool all_kept = true;
    for (const auto& a : tag->attributes) all_kept = all_kept && keep_attribute(name, a);
    if (all_kept) {
      out.append(html.substr(i, tag->length));
    } else {
      out += '<';
      out.append(tag->name);
      for (const auto& a : tag->attributes) {
        if (a.name == "style") {
          std::string style = kept_style(a.value);
          if (!style.empty()) out += " style=\"" + style + "\"";
        }
        if (a.name == "class") {
          std::string classes;
          if (without_own_classes(a.value, classes) && !classes.empty()) out += " class=\"" + classes + "\"";
        }
        if (!keep_attribute(name, a)) continue;
        out += ' ';
        out.append(a.source);
      }
      out += tag->self_closing ? " />" : ">";
    }
    i = after;
  }
}

std::vector<std::string> html_ids(std::string_view html) {
  std::vector<std::string> ids;
  for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    if (html.substr(at, 2) == "<!") {
      // A comment's tags are no elements.
      auto end = declaration_end(html, at);
      if (!end) break;
      at = *end - 1;
      continue;
    }
    bool ran_off = false;
    auto tag = read_tag(html, at, ran_off);
    if (!tag || tag->end_tag) continue;
    std::string name = text::ascii_lowered(tag->name);
    if (!kept_element(name)) continue;
    for (const auto& attr : tag->attributes) {
      if (attr.value.empty() || !(attr.name == "id" || (attr.name == "name" && name == "a"))) continue;
      ids.emplace_back(attr.value);
    }
    at += tag->length - 1;
  }
  return ids;
}

}  // namespace zenip::render
