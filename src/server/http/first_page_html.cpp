#include "server/http/first_page_html.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>

#include "core/text.hpp"

namespace zenip::server::http {

namespace {

bool ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_alnum(char c) { return ascii_alpha(c) || (c >= '0' && c <= '9'); }
bool html_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The elements whose opening in one block and closing in a later one hold a run, as
// the pages name them.
bool holds_a_run(std::string_view name) {
  return one_of(name, {"table", "thead", "tbody", "tfoot", "tr", "td", "th", "div", "center", "details", "section", "article",
                       "aside", "figure", "blockquote", "p", "listing"});
}

bool is_void(std::string_view name) {
  return one_of(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "keygen", "link", "meta", "param", "source",
                       "track", "wbr"});
}

// What a paragraph may hold without the browser closing it.
bool is_phrasing(std::string_view name) {
  return one_of(name, {"a",    "abbr", "acronym", "audio", "b",   "bdi",  "bdo",    "big",  "br",  "cite", "code",
                       "del",  "dfn",  "em",      "i",     "img", "input", "ins",   "kbd",  "mark", "picture", "q",
                       "rp",   "rt",   "ruby",    "s",     "samp", "small", "source", "span", "strike", "strong", "sub",
                       "sup",  "time", "track",   "tt",    "u",   "var",  "video",  "wbr"});
}

// The elements that make a block of the page, beside the phrasing ones: what the
// server's own HTML and the kept HTML of a page hold. Any other is read here as one
// the browser might treat in ways not followed here.
bool is_block_element(std::string_view name) {
  return one_of(name, {"address", "article", "aside", "blockquote", "caption", "center", "col", "colgroup", "dd", "details",
                       "div", "dl", "dt", "figcaption", "figure", "footer", "h1", "h2", "h3", "h4", "h5", "h6", "header",
                       "hgroup", "hr", "li", "listing", "main", "nav", "ol", "p", "pre", "section", "summary", "table", "tbody", "td",
                       "tfoot", "th", "thead", "tr", "ul"});
}

bool is_heading(std::string_view name) { return one_of(name, {"h1", "h2", "h3", "h4", "h5", "h6"}); }

// The elements the browser keeps in its list of formatting, brought back for text after
// them where they are left open.
bool is_formatting(std::string_view name) {
  return one_of(name, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
}

// Where the browser reads a table's own rows and cells, and moves anything else out.
bool is_table_part(std::string_view name) { return one_of(name, {"table", "thead", "tbody", "tfoot", "tr", "colgroup"}); }

// The element a table's part must stand in to stay where it is written.
bool stands_in(std::string_view child, std::string_view parent) {
  if (one_of(child, {"caption", "colgroup", "thead", "tbody", "tfoot"})) return parent == "table";
  if (child == "tr") return one_of(parent, {"table", "thead", "tbody", "tfoot"});
  if (child == "td" || child == "th") return parent == "tr";
  if (child == "col") return parent == "colgroup" || parent == "table";
  return !is_table_part(parent);
}

struct Tag {
  std::string name;  // lower-cased
  bool end = false;
  std::size_t length = 0;
};

// The tag at `at` ("<" then a letter, or "</" then a letter) as the browser's tokenizer
// reads it, its attributes' quotes honoured; none when it runs off the end.
std::optional<Tag> read_tag(std::string_view html, std::size_t at) {
  Tag tag;
  std::size_t i = at + 1;
  if (html[i] == '/') {
    tag.end = true;
    ++i;
  }
  const std::size_t name_from = i;
  while (i < html.size() && !html_space(html[i]) && html[i] != '/' && html[i] != '>') ++i;
  tag.name = text::ascii_lowered(html.substr(name_from, i - name_from));
  while (i < html.size()) {
    const char c = html[i];
    if (c == '>') {
      tag.length = i + 1 - at;
      return tag;
    }
    if (html_space(c) || c == '/') {
      ++i;
      continue;
    }
    // An attribute: its name, then perhaps "=" and a value.
    ++i;
    while (i < html.size() && !html_space(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=') ++i;
    while (i < html.size() && html_space(html[i])) ++i;
    if (i >= html.size() || html[i] != '=') continue;
    ++i;
    while (i < html.size() && html_space(html[i])) ++i;
    if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
      const std::size_t close = html.find(html[i], i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      i = close + 1;
    } else {
      while (i < html.size() && !html_space(html[i]) && html[i] != '>') ++i;
    }
  }
  return std::nullopt;
}

// Follows the elements a piece of HTML opens and closes, as the browser's tree builder
// would where it does nothing by itself; gives up at the first thing it would.
class Nesting {
 public:
  void read(std::string_view html) {
    std::size_t i = 0;
    while (sound_ && i < html.size()) {
      const std::size_t lt = html.find('<', i);
      text(html.substr(i, lt == std::string_view::npos ? std::string_view::npos : lt - i));
      if (lt == std::string_view::npos) return;
      i = lt;
      const std::string_view rest = html.substr(i);
      if (rest.starts_with("<!--")) {
        // "<!-->" and "<!--->" end at once, as the browser reads them.
        const std::size_t end = rest.starts_with("<!-->") ? 4 : rest.starts_with("<!--->") ? 5 : rest.find("-->", 4);
        if (end == std::string_view::npos) return fail();
        i += end + (rest[end] == '>' ? 1 : 3);
        continue;
      }
      if (rest.starts_with("<!") || rest.starts_with("<?")) {
        const std::size_t end = rest.find('>');
        if (end == std::string_view::npos) return fail();
        i += end + 1;
        continue;
      }
      const bool end_tag = rest.size() > 2 && rest[1] == '/' && ascii_alpha(rest[2]);
      if (!end_tag && !(rest.size() > 1 && ascii_alpha(rest[1]))) {
        text("<");
        ++i;
        continue;
      }
      const auto tag = read_tag(html, i);
      if (!tag) return fail();
      if (tag->end) close(tag->name);
      else open(tag->name);
      i += tag->length;
    }
  }

  // A block of the page stands here.
  void block() {
    const bool held = std::all_of(open_.begin(), open_.end(), [](const std::string& name) {
      return name != "p" && !is_formatting(name) && !is_heading(name);
    });
    if (!held || (!open_.empty() && is_table_part(open_.back()))) fail();
  }

  bool closed() const { return sound_ && open_.empty(); }
  bool sound() const { return sound_; }

 private:
  void fail() { sound_ = false; }

  bool is_open(std::string_view name) const { return std::find(open_.begin(), open_.end(), name) != open_.end(); }

  void text(std::string_view text) {
    if (open_.empty() || !is_table_part(open_.back())) return;
    if (!std::all_of(text.begin(), text.end(), html_space)) fail();
  }

  void open(const std::string& name) {
    if (!std::all_of(name.begin(), name.end(), ascii_alnum) || !(is_phrasing(name) || is_block_element(name))) return fail();
    if (is_open("p") && !is_phrasing(name)) return fail();
    if (!stands_in(name, open_.empty() ? std::string_view{} : std::string_view(open_.back()))) return fail();
    // What the browser closes by itself before it opens another.
    if ((name == "li" && is_open("li")) || ((name == "dd" || name == "dt") && (is_open("dd") || is_open("dt"))) ||
        (is_heading(name) && std::any_of(open_.begin(), open_.end(), [](const std::string& each) { return is_heading(each); })) ||
        (name == "a" && is_open("a")) || ((name == "rp" || name == "rt") && (is_open("rp") || is_open("rt")))) {
      return fail();
    }
    if (!is_void(name)) open_.push_back(name);
  }

  void close(const std::string& name) {
    if (is_void(name) || open_.empty() || open_.back() != name) return fail();
    open_.pop_back();
  }

  std::vector<std::string> open_;
  bool sound_ = true;
};

}  // namespace

int opened_depth(std::string_view html) {
  // Comments first, then each tag as the pages' pattern finds it: a name, then up to the
  // first ">", a "/" just before it closing the tag at once.
  std::string plain;
  for (std::size_t at = 0;;) {
    const std::size_t start = html.find("<!--", at);
    const std::size_t end = start == std::string_view::npos ? start : html.find("-->", start + 4);
    if (end == std::string_view::npos) {
      plain.append(html.substr(at));
      break;
    }
    plain.append(html.substr(at, start - at));
    at = end + 3;
  }
  int depth = 0;
  for (std::size_t at = plain.find('<'); at != std::string::npos; at = plain.find('<', at + 1)) {
    std::size_t i = at + 1;
    const bool closing = i < plain.size() && plain[i] == '/';
    if (closing) ++i;
    if (i >= plain.size() || !ascii_alpha(plain[i])) continue;
    const std::size_t name_from = i;
    while (i < plain.size() && (ascii_alnum(plain[i]) || plain[i] == '-')) ++i;
    // The pattern's word boundary after the name.
    if (i < plain.size() && (ascii_alnum(plain[i]) || plain[i] == '_') == ascii_alnum(plain[i - 1])) continue;
    const std::size_t gt = plain.find('>', i);
    if (gt == std::string::npos) break;
    const std::string name = text::ascii_lowered(std::string_view(plain).substr(name_from, i - name_from));
    const bool self_closing = plain[gt - 1] == '/' && gt - 1 >= i;
    at = gt;
    if (!holds_a_run(name) || self_closing) continue;
    depth += closing ? -1 : 1;
  }
  return depth;
}

std::vector<HtmlRun> html_runs(const std::vector<model::PageBlock>& blocks) {
  std::vector<HtmlRun> runs;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].kind != model::BlockKind::html) continue;
    int depth = opened_depth(blocks[i].html);
    if (depth <= 0) continue;
    std::size_t last = i;
    for (std::size_t j = i + 1; j < blocks.size() && depth > 0; ++j) {
      last = j;
      if (blocks[j].kind == model::BlockKind::html) depth += opened_depth(blocks[j].html);
    }
    if (last > i) runs.push_back({i, last});
    i = last;
  }
  return runs;
}

bool stands_on_its_own(std::string_view html) {
  Nesting nesting;
  nesting.read(html);
  return nesting.closed();
}

bool run_stands_on_its_own(const std::vector<model::PageBlock>& blocks, const HtmlRun& run) {
  Nesting nesting;
  for (std::size_t i = run.first; i <= run.last && i < blocks.size(); ++i) {
    const auto& block = blocks[i];
    if (block.kind == model::BlockKind::html) {
      nesting.read(block.html);
    } else {
      nesting.block();
      if (!stands_on_its_own(block.html)) return false;
    }
    if (!nesting.sound()) return false;
  }
  return nesting.closed();
}

}  // namespace zenip::server::http
