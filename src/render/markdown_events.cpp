#include "render/markdown_events.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
// The node layout, for the texts as chunks (no copy) and the footnote names, which the
// public API does not give. It is the installed library's own header.
#include <cmark-gfm/node.h>
#include <cmark-gfm/parser.h>
#include <cmark-gfm/syntax_extension.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/text.hpp"
#include "markdown/front_matter.hpp"
#include "render/footnote_guard.hpp"
#include "render/parse_arena.hpp"
#include "render/text_scan.hpp"

namespace zenip::render {

struct ParsedMarkdown::Storage {
  // The parser's tree lives in the arena and goes with it, without a walk to free it.
  ParseArena arena;
  cmark_node* document = nullptr;
  // Made only when a page needs them; the events view into them.
  std::vector<std::unique_ptr<std::string>> strings;
  std::vector<std::unique_ptr<HeadingAttributes>> attributes;
};

namespace {

// The parser's allocator: the arena of the page this thread is parsing. The parser's
// callbacks take no context, hence the thread's current arena.
thread_local ParseArena* current_arena = nullptr;

void* arena_calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) std::abort();
  return current_arena->allocate_zeroed(count * size);
}
void* arena_realloc(void* p, std::size_t size) { return current_arena->reallocate(p, size); }
// Freed memory goes back with the whole arena; a tree freed after its parse (a first
// parse thrown away, a node cut off) has nothing to give back before that either.
void arena_free(void* p) {
  if (current_arena) current_arena->release(p);
}
cmark_mem arena_mem{arena_calloc, arena_realloc, arena_free};

// Makes `arena` the parser's while the scope lasts.
class ArenaScope {
 public:
  explicit ArenaScope(ParseArena& arena) : previous_(current_arena) { current_arena = &arena; }
  ~ArenaScope() { current_arena = previous_; }
  ArenaScope(const ArenaScope&) = delete;
  ArenaScope& operator=(const ArenaScope&) = delete;

 private:
  ParseArena* previous_;
};

// The event buffer of the last text parsed on this thread, kept for the next. A page's
// events take tens of kilobytes; allocating and freeing that much for every page made
// the allocator give memory back to the system and fault it in again, page after page,
// which cost more time than rendering the page.
constexpr std::size_t kept_events_limit = 1 << 16;
thread_local std::vector<Event> kept_events;

std::vector<Event> take_kept_events(std::size_t wanted) {
  std::vector<Event> events;
  events.swap(kept_events);
  events.clear();
  events.reserve(wanted);
  return events;
}

}  // namespace

ParsedMarkdown::~ParsedMarkdown() {
  if (events_.capacity() > kept_events.capacity() && events_.capacity() <= kept_events_limit) {
    events_.clear();
    kept_events.swap(events_);
  }
}

std::uint32_t ParsedMarkdown::line_of(std::uint32_t offset) const {
  auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  return static_cast<std::uint32_t>(it - line_starts_.begin());
}

namespace {

struct Extensions {
  cmark_syntax_extension* table = nullptr;
  cmark_syntax_extension* strikethrough = nullptr;
  cmark_syntax_extension* tasklist = nullptr;
};

const Extensions& md_extensions() {
  static const Extensions ext = [] {
    cmark_gfm_core_extensions_ensure_registered();
    return Extensions{cmark_find_syntax_extension("table"), cmark_find_syntax_extension("strikethrough"),
                      cmark_find_syntax_extension("tasklist")};
  }();
  return ext;
}

std::string_view chunk_view(const cmark_chunk& c) {
  return c.len > 0 ? std::string_view(reinterpret_cast<const char*>(c.data), static_cast<std::size_t>(c.len))
                   : std::string_view();
}


// The labels of lines that look like footnote definitions ("[^name]:" after at most
// three spaces and any block quote markers). A reference to each is appended to the
// parsed text so that the parser keeps definitions nothing refers to.
std::vector<std::string_view> md_footnote_labels(std::string_view body) {
  std::vector<std::string_view> labels;
  if (body.find("[^") == std::string_view::npos) return labels;  // most pages: one quick search
  std::size_t at = 0;
  while (at < body.size()) {
    std::size_t eol = body.find('\n', at);
    if (eol == std::string_view::npos) eol = body.size();
    std::string_view line = body.substr(at, eol - at);
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '>')) ++i;
    if (line.substr(i, 2) == "[^") {
      std::size_t close = line.find("]:", i + 2);
      if (close != std::string_view::npos && close > i + 2 && close - i < 500) {
        std::string_view label = line.substr(i + 2, close - i - 2);
        if (label.find_first_of("[]") == std::string_view::npos) labels.push_back(label);
      }
    }
    at = eol + 1;
  }
  return labels;
}

// Whether the parser may find a footnote in the text: a definition starts "[^" and a
// reference is a bracket whose text starts with a caret, written as itself, escaped
// ("\^") or as an entity ("&#94;", "&#x5E;", "&Hat;"). The parser looks for footnotes
// with two walks over the whole tree after parsing, which on a page of many links cost
// about a tenth of its parse; a text with none of these has no footnote to find.
bool may_hold_footnotes(std::string_view text) {
  return text.find('^') != std::string_view::npos || text.find("&#") != std::string_view::npos ||
         text.find("&Hat;") != std::string_view::npos;
}

Alert alert_named(std::string_view marker) {
  // marker: "[!NOTE]" in any case
  if (marker.size() < 4 || marker.front() != '[' || marker[1] != '!' || marker.back() != ']') return Alert::none;
  const std::string name = text::ascii_uppered(marker.substr(2, marker.size() - 3));
  if (name == "NOTE") return Alert::note;
  if (name == "TIP") return Alert::tip;
  if (name == "IMPORTANT") return Alert::important;
  if (name == "WARNING") return Alert::warning;
  if (name == "CAUTION") return Alert::caution;
  return Alert::none;
}

// Reads "#id .class key=value key" (the text between the braces). False when a word
// does not fit.
bool read_heading_attributes(std::string_view inner, std::string_view& id, HeadingAttributes& out) {
  bool any = false;
  std::size_t at = 0;
  while (at < inner.size()) {
    while (at < inner.size() && text::is_ascii_space(inner[at])) ++at;
    if (at >= inner.size()) break;
    std::size_t end = at;
    while (end < inner.size() && !text::is_ascii_space(inner[end])) ++end;
    std::string_view word = inner.substr(at, end - at);
    at = end;
    if (word.find_first_of("{}") != std::string_view::npos) return false;
    if (word.front() == '#') {
      if (word.size() == 1) return false;
      id = word.substr(1);
    } else if (word.front() == '.') {
      if (word.size() == 1) return false;
      out.classes.push_back(word.substr(1));
    } else {
      std::size_t eq = word.find('=');
      if (eq == 0) return false;
      if (eq == std::string_view::npos)
        out.pairs.emplace_back(word, std::string_view());
      else
        out.pairs.emplace_back(word.substr(0, eq), word.substr(eq + 1));
    }
    any = true;
  }
  return any;
}

enum class TablePart : std::uint8_t { table, row, cell };

// What a node of the table extension is. The extension registers its node types when
// it loads; each is named once and remembered, rather than naming every node.
TablePart table_part(cmark_node* n) {
  struct Known {
    std::uint16_t type = 0;
    TablePart part = TablePart::cell;
  };
  thread_local std::array<Known, 4> known{};
  const auto type = static_cast<std::uint16_t>(n->type);
  for (const auto& k : known)
    if (k.type == type) return k.part;
  std::string_view name = cmark_node_get_type_string(n);
  TablePart part = name == "table"                                  ? TablePart::table
                   : name == "table_row" || name == "table_header" ? TablePart::row
                                                                     : TablePart::cell;
  for (auto& k : known) {
    if (k.type == 0) {
      k = {type, part};
      break;
    }
  }
  return part;
}

struct AdapterRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

// An element the walk is inside: its node, its range (the range of children without
// a position of their own) and the end event it is closed with.
struct OpenElement {
  cmark_node* node = nullptr;
  AdapterRange range;
  Tag tag = Tag::paragraph;
  bool ends = true;  // false for a node that makes no end event
};

// The adapter's working lists, kept from page to page on each thread: growing them
// anew for every page cost an allocation per doubling.
struct AdapterScratch {
  std::vector<std::uint32_t> fed_starts;
  std::vector<OpenElement> open;
  std::vector<cmark_node*> skip;
  std::vector<std::pair<cmark_node*, std::string_view>> overrides;
};

thread_local AdapterScratch adapter_scratch;

// Whether a paragraph's text can hold nothing a reader of a page's facts takes from its
// inline content: no picture ("!"), raw HTML or autolink ("<"), footnote ("^"), entity
// ("&", which may spell any of these), task box or alert (a "[" at its start, read from
// its first text), nor, unless `links_too`, a link ("[" anywhere).
bool plain_paragraph(std::string_view text, bool links_too) {
  if (text.empty() || text.front() == '[') return false;
  for (const char c : text) {
    if (c == '!' || c == '<' || c == '^' || c == '&' || (c == '[' && !links_too)) return false;
  }
  return true;
}

// The parser's test of whether a node holds inline content, for the paragraphs left
// unread: none.
int holds_no_inlines(cmark_syntax_extension*, cmark_node*) { return 0; }

cmark_syntax_extension* unread_paragraphs_extension() {
  static cmark_syntax_extension* const extension = [] {
    cmark_syntax_extension* made = cmark_syntax_extension_new("zenip-unread-paragraph");
    cmark_syntax_extension_set_contains_inlines_func(made, holds_no_inlines);
    return made;
  }();
  return extension;
}

// Leaves the inline content of the plain paragraphs the parser has closed unparsed: the
// parser parses a node's inlines unless its extension says it holds none, and a closed
// paragraph's text (its reference definitions taken out) is final. One still open may
// yet take lines, and is parsed.
void leave_plain_paragraphs_unread(cmark_parser* parser, bool links_too) {
  cmark_node* const root = parser->root;
  cmark_node* n = root->first_child;
  while (n != nullptr) {
    if (n->type == CMARK_NODE_PARAGRAPH) {
      const std::string_view text(reinterpret_cast<const char*>(n->content.ptr),
                                  static_cast<std::size_t>(n->content.size));
      if (n->extension == nullptr && (n->flags & CMARK_NODE__OPEN) == 0 && plain_paragraph(text, links_too))
        n->extension = unread_paragraphs_extension();
    } else if (n->first_child != nullptr) {
      n = n->first_child;
      continue;
    }
    while (n != root && n->next == nullptr) n = n->parent;
    if (n == root) break;
    n = n->next;
  }
}

class Adapter {
 public:
  Adapter(std::string_view text, const std::vector<std::uint32_t>& text_line_starts, std::vector<Event>& events,
          ParsedMarkdown::Storage& storage)
      : text_(text), text_line_starts_(text_line_starts), events_(events), storage_(storage) {
    fed_starts_.clear();
    skip_.clear();
    overrides_.clear();
  }

  // Parses `body`, which starts at `offset` of the text `scan` tells of.
  void run(std::string_view body, std::uint32_t offset, const TextScan& scan, ParagraphReading paragraphs) {
    ArenaScope scope(storage_.arena);
    scan_ = scan;
    paragraphs_ = paragraphs;
    offset_ = offset;
    body_size_ = body.size();
    cmark_node* doc = parse_body(body);
    storage_.document = doc;
    restore_footnote_order(doc);
    walk(doc);
  }

  // Counted on the tree, whose top level is a few dozen nodes, rather than on the
  // events, which are hundreds.
  struct TopLevel {
    std::size_t bound = 0;
    std::size_t headings = 0;
  };
  TopLevel top_level(cmark_node* doc) const {
    TopLevel count;
    for (cmark_node* n = doc->first_child; n; n = n->next) {
      if (n->type == CMARK_NODE_HEADING) ++count.headings;
      if (n->type != CMARK_NODE_LIST) {
        ++count.bound;
        continue;
      }
      for (cmark_node* item = n->first_child; item; item = item->next) ++count.bound;
    }
    return count;
  }

  // Whether the walk wrote a picture's start, and inline raw HTML.
  bool pictures() const { return pictures_; }
  bool inline_html() const { return inline_html_; }

 private:
  // The body's tree: with the references that keep every footnote definition, and
  // with no caret misread as a footnote. Kept out of line: inlined, it made the
  // compiler stop inlining the walk's range conversion, which every node goes through.
  [[gnu::noinline]] cmark_node* parse_body(std::string_view body) {
    // Only where the parser may find a footnote can a caret be misread as one: each
    // spelling the guard looks for holds "^", "&#" or "&Hat;". Told once for the text,
    // which the appended references and the guard's copy do not change.
    const bool may_hold = (scan_.caret || scan_.ampersand) && may_hold_footnotes(body);
    FootnoteGuard guard(may_hold ? body : std::string_view());
    footnotes_ = may_hold && guard.footnotes_allowed();
    std::string_view source = guard.active() ? guard.text() : body;
    // A definition's "[^" holds a caret of the text: the guard's copy writes none.
    auto labels = scan_.caret ? md_footnote_labels(source) : std::vector<std::string_view>();
    // The text's bytes and what is appended to them, all ASCII, unless the copy's
    // placeholders are in.
    const bool ascii = scan_.ascii && !guard.active();
    // The guard's placeholders are put back in text pieces: its copy is parsed whole.
    unread_paragraphs_ = paragraphs_ != ParagraphReading::whole && !guard.active();
    cmark_node* doc = nullptr;
    std::string fed;  // the parsed text, while the tree is mended
    if (!labels.empty()) {
      fed = source;
      fed += "\n\n";
      for (auto label : labels) {
        fed += "[^";
        fed += label;
        fed += "] ";
      }
      fed += '\n';
      doc = parse(fed, ascii);
      if (!drop_reference_paragraph(doc)) {
        cmark_node_free(doc);
        doc = nullptr;
      }
    }
    if (!doc) {
      doc = parse(source, ascii);
    }
    guard.restore(doc, [this](cmark_node* link) { return is_autolink(link); }, storage_.strings);
    parsed_ = {};  // the copy and `fed` go here
    return doc;
  }

  // `ascii`: the text is known to hold only ASCII, and so to be valid UTF-8.
  cmark_node* parse(std::string_view fed, bool ascii) {
    const auto& ext = md_extensions();
    // The parser's own UTF-8 check copies every line through a byte-by-byte test, about
    // a twentieth of a page's rendering; on valid UTF-8 (the same rules as ours) it
    // changes nothing, so only a text that fails our much quicker check is given to it.
    // A NUL byte is replaced by the parser either way.
    const int utf8_check = ascii || text::is_valid_utf8(fed) ? 0 : CMARK_OPT_VALIDATE_UTF8;
    const int footnotes = footnotes_ ? CMARK_OPT_FOOTNOTES : 0;
    cmark_parser* parser = cmark_parser_new_with_mem(footnotes | utf8_check, &arena_mem);
    for (auto* e : {ext.table, ext.strikethrough, ext.tasklist})
      if (e) cmark_parser_attach_syntax_extension(parser, e);
    cmark_parser_feed(parser, fed.data(), fed.size());
    if (unread_paragraphs_) leave_plain_paragraphs_unread(parser, paragraphs_ == ParagraphReading::facts_without_links);
    cmark_node* doc = cmark_parser_finish(parser);
    cmark_parser_free(parser);
    fed_line_starts(fed);
    parsed_ = fed;
    return doc;
  }

  // A link written "<...>": its text, the one piece it holds and its address as
  // written, starts right after a "<" of the parsed text.
  bool is_autolink(cmark_node* link) const {
    cmark_node* piece = link->first_child;
    if (!piece || piece->next || piece->type != CMARK_NODE_TEXT || piece->start_line <= 0) return false;
    std::string_view url = chunk_view(link->as.link.url);
    std::string_view shown = chunk_view(piece->as.literal);
    if (url != shown && !(url.starts_with("mailto:") && url.substr(7) == shown)) return false;
    std::size_t at = position(piece->start_line, piece->start_column);
    return at > 0 && at <= parsed_.size() && parsed_[at - 1] == '<';
  }

  // The parser's lines end at "\n", "\r\n" or a lone "\r". What is appended to the
  // text and the guard's placeholders hold no "\r": without one in the text, there is
  // none to look for.
  void fed_line_starts(std::string_view fed) {
    fed_starts_.clear();
    fed_size_ = fed.size();
    if (!scan_.carriage_return || fed.find('\r') == std::string_view::npos) {
      // The body as it is (most pages), starting a line: its lines are those of the
      // text from there, found already, rather than searched for again.
      auto first = std::lower_bound(text_line_starts_.begin(), text_line_starts_.end(), offset_);
      if (fed.data() == text_.data() + offset_ && fed.size() == body_size_ && first != text_line_starts_.end() &&
          *first == offset_) {
        fed_starts_.assign(first, text_line_starts_.end());
        for (auto& start : fed_starts_) start -= offset_;
        return;
      }
      fed_starts_.push_back(0);
      for (std::size_t at = fed.find('\n'); at != std::string_view::npos; at = fed.find('\n', at + 1))
        fed_starts_.push_back(static_cast<std::uint32_t>(at + 1));
      return;
    }
    fed_starts_.push_back(0);
    for (std::size_t i = 0; i < fed.size(); ++i) {
      char c = fed[i];
      if (c == '\r') {
        if (i + 1 < fed.size() && fed[i + 1] == '\n') ++i;
        fed_starts_.push_back(static_cast<std::uint32_t>(i + 1));
      } else if (c == '\n') {
        fed_starts_.push_back(static_cast<std::uint32_t>(i + 1));
      }
    }
    fed_size_ = fed.size();
  }

  // The appended paragraph of references must come out as the last block of its own
  // (after a blank line nothing but an open block can take it in); when the page ends
  // inside an open block that swallowed it, parse again without it.
  bool drop_reference_paragraph(cmark_node* doc) {
    cmark_node* last = nullptr;
    for (cmark_node* n = cmark_node_last_child(doc); n; n = cmark_node_previous(n)) {
      if (cmark_node_get_type(n) != CMARK_NODE_FOOTNOTE_DEFINITION) {
        last = n;
        break;
      }
    }
    if (!last || cmark_node_get_type(last) != CMARK_NODE_PARAGRAPH || position(last->start_line, last->start_column) < body_size_)
      return false;
    cmark_node_unlink(last);
    cmark_node_free(last);
    return true;
  }

  // The parsed text's line starts, held in place while the walk converts the
  // positions of every node, rather than read through the list each time.
  struct LineTable {
    const std::uint32_t* starts;
    std::size_t lines;
    std::size_t size;  // the parsed text's

    // A 1-based line and column of the parsed text as an offset into it, clamped.
    [[gnu::always_inline]] std::size_t position(int line, int column) const {
      if (line < 1) return 0;
      const auto l = static_cast<std::size_t>(line);
      if (l > lines) return size;
      std::size_t start = starts[l - 1];
      std::size_t next = l < lines ? starts[l] : size;
      std::size_t at = start + static_cast<std::size_t>(std::max(column, 1)) - 1;
      return std::min(at, next);
    }
  };

  LineTable line_table() const { return {fed_starts_.data(), fed_starts_.size(), fed_size_}; }

  std::size_t position(int line, int column) const { return line_table().position(line, column); }

  // The parser moves every footnote definition to the end; put each back before the
  // first top-level block that starts after it.
  void restore_footnote_order(cmark_node* doc) {
    std::vector<cmark_node*> definitions;
    for (cmark_node* n = cmark_node_first_child(doc); n; n = cmark_node_next(n))
      if (cmark_node_get_type(n) == CMARK_NODE_FOOTNOTE_DEFINITION) definitions.push_back(n);
    if (definitions.empty()) return;
    for (auto* d : definitions) cmark_node_unlink(d);
    std::stable_sort(definitions.begin(), definitions.end(), [&](cmark_node* a, cmark_node* b) {
      return position(a->start_line, a->start_column) < position(b->start_line, b->start_column);
    });
    cmark_node* at = cmark_node_first_child(doc);
    for (auto* d : definitions) {
      std::size_t where = position(d->start_line, d->start_column);
      while (at && position(at->start_line, at->start_column) <= where) at = cmark_node_next(at);
      if (at)
        cmark_node_insert_before(at, d);
      else
        cmark_node_append_child(doc, d);
    }
  }

  using Range = AdapterRange;

  // The one conversion from the parser's positions to byte ranges of the page text.
  Range range_of(cmark_node* n, const Range& parent, bool block, const LineTable& lines) const {
    if (n->start_line <= 0) return parent;
    std::size_t begin = lines.position(n->start_line, n->start_column);
    std::size_t end = 0;
    if (n->end_line < n->start_line) {
      // An HTML block may come without its end, or with one before its start: it ends
      // on the line its text's last line break puts it on.
      int last = n->start_line;
      if (n->type == CMARK_NODE_HTML_BLOCK) {
        std::string_view lit = chunk_view(n->as.literal);
        while (!lit.empty() && (lit.back() == '\n' || lit.back() == '\r')) lit.remove_suffix(1);
        last += static_cast<int>(std::count(lit.begin(), lit.end(), '\n'));
      }
      end = lines.position(last + 1, 1);
    } else {
      end = n->end_column <= 0 ? lines.position(n->end_line, 1) : lines.position(n->end_line, n->end_column) + 1;
    }
    begin = std::min(begin, body_size_);
    end = std::min(std::max(end, begin), body_size_);
    if (block) {
      const std::string_view body(text_.data() + offset_, body_size_);
      while (end > begin + 1 && text::is_ascii_space(body[end - 1])) --end;
      if (n->type == CMARK_NODE_FOOTNOTE_DEFINITION) {
        std::size_t line_start = begin;
        while (line_start > 0 && body[line_start - 1] != '\n' && body[line_start - 1] != '\r') --line_start;
        std::size_t mark = body.substr(line_start, begin - line_start).find("[^");
        if (mark != std::string_view::npos) begin = line_start + mark;
      }
    }
    return {static_cast<std::uint32_t>(begin + offset_), static_cast<std::uint32_t>(end + offset_)};
  }

  [[gnu::always_inline]] Event& push(EventKind kind, const Range& r) {
    Event& e = events_.emplace_back();
    e.kind = kind;
    e.begin = r.begin;
    e.end = r.end;
    return e;
  }
  [[gnu::always_inline]] Event& push_tag(EventKind kind, Tag tag, const Range& r) {
    Event& e = push(kind, r);
    e.tag = tag;
    return e;
  }

  bool skipped(cmark_node* n) const { return std::find(skip_.begin(), skip_.end(), n) != skip_.end(); }

  // Marks the "[!NOTE]" line of a block quote to be left out; gives the alert.
  Alert take_alert(cmark_node* quote) {
    cmark_node* para = cmark_node_first_child(quote);
    if (!para || cmark_node_get_type(para) != CMARK_NODE_PARAGRAPH) return Alert::none;
    std::string marker;
    std::vector<cmark_node*> pieces;
    cmark_node* n = cmark_node_first_child(para);
    for (; n && cmark_node_get_type(n) == CMARK_NODE_TEXT; n = cmark_node_next(n)) {
      marker += chunk_view(n->as.literal);
      pieces.push_back(n);
      if (marker.size() > 12) return Alert::none;
    }
    if (n && cmark_node_get_type(n) != CMARK_NODE_SOFTBREAK && cmark_node_get_type(n) != CMARK_NODE_LINEBREAK)
      return Alert::none;
    while (!marker.empty() && (marker.back() == ' ' || marker.back() == '\t')) marker.pop_back();
    Alert alert = alert_named(marker);
    if (alert == Alert::none) return alert;
    skip_.insert(skip_.end(), pieces.begin(), pieces.end());
    if (n) {
      skip_.push_back(n);
    } else {
      skip_.push_back(para);  // the quote holds nothing but its marker
    }
    return alert;
  }

  // The parser misses the task box of an item inside a block quote: an item whose
  // first text starts with "[ ] ", "[x] " or "[X] " is a task all the same. The marker
  // is cut from the text; gives whether the box is ticked.
  std::optional<bool> late_task_box(cmark_node* item) {
    cmark_node* para = cmark_node_first_child(item);
    if (!para || cmark_node_get_type(para) != CMARK_NODE_PARAGRAPH) return std::nullopt;
    cmark_node* first = cmark_node_first_child(para);
    if (!first || cmark_node_get_type(first) != CMARK_NODE_TEXT) return std::nullopt;
    std::string_view lit = chunk_view(first->as.literal);
    if (lit.size() < 4 || lit[0] != '[' || lit[2] != ']' || (lit[3] != ' ' && lit[3] != '\t')) return std::nullopt;
    if (lit[1] != ' ' && lit[1] != 'x' && lit[1] != 'X') return std::nullopt;
    std::size_t rest = 4;
    while (rest < lit.size() && (lit[rest] == ' ' || lit[rest] == '\t')) ++rest;
    overrides_.emplace_back(first, lit.substr(rest));
    return lit[1] != ' ';
  }

  // Reads a trailing `{...}` of a heading's last text piece.
  void take_heading_attributes(cmark_node* heading, Event& start) {
    cmark_node* last = cmark_node_last_child(heading);
    if (!last || cmark_node_get_type(last) != CMARK_NODE_TEXT) return;
    std::string_view lit = chunk_view(last->as.literal);
    std::size_t stop = lit.size();
    while (stop > 0 && text::is_ascii_space(lit[stop - 1])) --stop;
    if (stop == 0 || lit[stop - 1] != '}') return;
    std::size_t open = lit.rfind('{', stop - 1);
    if (open == std::string_view::npos) return;
    std::string_view id;
    HeadingAttributes attrs;
    if (!read_heading_attributes(lit.substr(open + 1, stop - open - 2), id, attrs)) return;
    std::size_t keep = open;
    while (keep > 0 && text::is_ascii_space(lit[keep - 1])) --keep;
    overrides_.emplace_back(last, lit.substr(0, keep));
    start.text = id;
    if (!attrs.classes.empty() || !attrs.pairs.empty()) start.attributes = storage_.attributes.emplace_back(std::make_unique<HeadingAttributes>(std::move(attrs))).get();
  }

  // A task box waiting for the first paragraph of its item, where it is written.
  struct PendingTask {
    cmark_node* paragraph = nullptr;
    bool checked = false;
  };

  // One pass over the tree in document order, each node met once: a leaf gives its
  // events and the walk goes on to its next sibling; an element gives its start, its
  // children and, once the last child is done, its end. The parser's own iterator
  // gives the same order; this one decides what a node is once, not once on entering
  // and again on leaving, and keeps each open element's range and end beside it.
  void walk(cmark_node* doc) {
    const Extensions& ext = md_extensions();
    std::vector<OpenElement>& open = adapter_scratch.open;
    open.clear();
    const Range body{offset_, static_cast<std::uint32_t>(offset_ + body_size_)};
    Range parent = body;  // the range of the innermost open element
    PendingTask task;
    const LineTable lines = line_table();
    cmark_node* n = doc->first_child;
    for (;;) {
      if (!n) {
        if (open.empty()) return;
        const OpenElement done = open.back();
        open.pop_back();
        if (done.ends) push_tag(EventKind::end, done.tag, done.range);
        parent = open.empty() ? body : open.back().range;
        n = done.node->next;
        continue;
      }
      if (!skip_.empty() && skipped(n)) [[unlikely]] {
        n = n->next;
        continue;
      }
      const auto type = static_cast<cmark_node_type>(n->type);
      if (type == CMARK_NODE_DOCUMENT) [[unlikely]] {
        // Not met below the root; its children would take the range around it.
        n = enter(n, OpenElement{n, parent, Tag::paragraph, false}, parent, open);
        continue;
      }
      const Range r = range_of(n, parent, (type & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK, lines);
      Tag tag;
      switch (type) {
        case CMARK_NODE_TEXT:
          text_event(n, r);
          n = n->next;
          continue;
        case CMARK_NODE_SOFTBREAK:
          push(EventKind::soft_break, r);
          n = n->next;
          continue;
        case CMARK_NODE_LINEBREAK:
          push(EventKind::hard_break, r);
          n = n->next;
          continue;
        case CMARK_NODE_CODE:
          push(EventKind::code, r).text = chunk_view(n->as.literal);
          n = n->next;
          continue;
        case CMARK_NODE_HTML_INLINE:
          inline_html_ = true;
          push(EventKind::inline_html, r).text = chunk_view(n->as.literal);
          n = n->next;
          continue;
        case CMARK_NODE_THEMATIC_BREAK:
          push(EventKind::rule, r);
          n = n->next;
          continue;
        case CMARK_NODE_CODE_BLOCK:
          code_block_events(n, r);
          n = n->next;
          continue;
        case CMARK_NODE_HTML_BLOCK:
          html_block_events(n, r);
          n = n->next;
          continue;
        case CMARK_NODE_FOOTNOTE_REFERENCE:
          footnote_reference_event(n, r);
          n = enter(n, OpenElement{n, r, Tag::paragraph, false}, parent, open);
          continue;
        case CMARK_NODE_PARAGRAPH:
          tag = Tag::paragraph;
          push_tag(EventKind::start, tag, r);
          if (n == task.paragraph) {
            push(EventKind::task_box, r).checked = task.checked;
            task.paragraph = nullptr;
          }
          break;
        case CMARK_NODE_EMPH:
          tag = Tag::emphasis;
          push_tag(EventKind::start, tag, r);
          break;
        case CMARK_NODE_STRONG:
          tag = Tag::strong;
          push_tag(EventKind::start, tag, r);
          break;
        case CMARK_NODE_LINK:
        case CMARK_NODE_IMAGE: {
          tag = type == CMARK_NODE_LINK ? Tag::link : Tag::image;
          pictures_ = pictures_ || type == CMARK_NODE_IMAGE;
          Event& e = push_tag(EventKind::start, tag, r);
          e.text = chunk_view(n->as.link.url);
          e.title = chunk_view(n->as.link.title);
          break;
        }
        case CMARK_NODE_HEADING:
          tag = Tag::heading;
          heading_start(n, r);
          break;
        case CMARK_NODE_LIST:
          tag = Tag::list;
          list_start(n, r);
          break;
        case CMARK_NODE_BLOCK_QUOTE:
          tag = Tag::block_quote;
          block_quote_start(n, r);
          break;
        case CMARK_NODE_FOOTNOTE_DEFINITION:
          tag = Tag::footnote_definition;
          push_tag(EventKind::start, tag, r).text = chunk_view(n->as.literal);
          break;
        default: {
          auto known = extension_start(n, type, r, ext, task);
          if (!known) {
            // An element we do not know is left out with all it holds.
            n = n->next;
            continue;
          }
          tag = *known;
          break;
        }
      }
      n = enter(n, OpenElement{n, r, tag, true}, parent, open);
    }
  }

  // Goes into an element whose start is written: to its first child, or past its end
  // at once when it has none.
  [[gnu::always_inline]] cmark_node* enter(cmark_node* n, const OpenElement& element, Range& parent,
                                           std::vector<OpenElement>& open) {
    if (n->first_child) {
      open.push_back(element);
      parent = element.range;
      return n->first_child;
    }
    if (element.ends) push_tag(EventKind::end, element.tag, element.range);
    return n->next;
  }

  // The starts that read more of their node, out of the walk's loop.
  [[gnu::noinline]] void heading_start(cmark_node* n, const Range& r) {
    Event& e = push_tag(EventKind::start, Tag::heading, r);
    e.level = static_cast<std::uint8_t>(cmark_node_get_heading_level(n));
    take_heading_attributes(n, e);
  }

  void list_start(cmark_node* n, const Range& r) {
    Event& e = push_tag(EventKind::start, Tag::list, r);
    e.ordered = n->as.list.list_type == CMARK_ORDERED_LIST;
    e.number = static_cast<std::uint64_t>(std::max(n->as.list.start, 0));
    e.tight = n->as.list.tight;
  }

  [[gnu::noinline]] void block_quote_start(cmark_node* n, const Range& r) {
    Alert a = take_alert(n);
    push_tag(EventKind::start, Tag::block_quote, r).alert = a;
  }

  void code_block_events(cmark_node* n, const Range& r) {
    Event& e = push_tag(EventKind::start, Tag::code_block, r);
    e.fenced = n->as.code.fenced != 0;
    e.text = chunk_view(n->as.code.info);
    std::string_view code = chunk_view(n->as.code.literal);
    if (!code.empty()) push(EventKind::text, r).text = code;
    push_tag(EventKind::end, Tag::code_block, r);
  }

  void html_block_events(cmark_node* n, const Range& r) {
    push_tag(EventKind::start, Tag::html_block, r);
    push(EventKind::html, r).text = chunk_view(n->as.literal);
    push_tag(EventKind::end, Tag::html_block, r);
  }

  [[gnu::cold]] void footnote_reference_event(cmark_node* n, const Range& r) {
    push(EventKind::footnote_reference, r).text =
        n->parent_footnote_def ? chunk_view(n->parent_footnote_def->as.literal) : chunk_view(n->as.literal);
  }

  [[gnu::always_inline]] void text_event(cmark_node* n, const Range& r) {
    std::string_view t = chunk_view(n->as.literal);
    if (!overrides_.empty()) [[unlikely]]
      t = overridden(n, t);
    if (!t.empty()) push(EventKind::text, r).text = t;
  }

  std::string_view overridden(cmark_node* n, std::string_view t) const {
    for (const auto& [node, cut] : overrides_)
      if (node == n) t = cut;
    return t;
  }

  // The start of a list item (with its task box), strikethrough or a table part; none
  // for a node of no kind we know.
  std::optional<Tag> extension_start(cmark_node* n, cmark_node_type type, const Range& r, const Extensions& ext,
                                     PendingTask& task) {
    cmark_syntax_extension* e = n->extension;
    if (type == CMARK_NODE_ITEM || (e && e == ext.tasklist)) {
      item_events(n, r, e && e == ext.tasklist, task);
      return Tag::item;
    }
    if (!e) return std::nullopt;
    if (e == ext.table) return table_part_start(n, r);
    if (e == ext.strikethrough) {
      push_tag(EventKind::start, Tag::strikethrough, r);
      return Tag::strikethrough;
    }
    return std::nullopt;
  }

  void item_events(cmark_node* n, const Range& r, bool task_item, PendingTask& task) {
    push_tag(EventKind::start, Tag::item, r);
    std::optional<bool> late = n->extension ? std::nullopt : late_task_box(n);
    if (late) {
      task.paragraph = cmark_node_first_child(n);
      task.checked = *late;
    } else if (task_item) {
      bool checked = cmark_gfm_extensions_get_tasklist_item_checked(n);
      cmark_node* first = cmark_node_first_child(n);
      if (first && cmark_node_get_type(first) == CMARK_NODE_PARAGRAPH) {
        task.paragraph = first;
        task.checked = checked;
      } else {
        push(EventKind::task_box, r).checked = checked;
      }
    }
  }

  // A row's end is the head's or a body row's as its start was.
  Tag table_part_start(cmark_node* n, const Range& r) {
    TablePart kind = table_part(n);
    if (kind == TablePart::table) {
      table_start(n, r);
      return Tag::table;
    }
    if (kind == TablePart::row) {
      Tag tag = cmark_gfm_extensions_get_table_row_is_header(n) != 0 ? Tag::table_head : Tag::table_row;
      push_tag(EventKind::start, tag, r);
      return tag;
    }
    push_tag(EventKind::start, Tag::table_cell, r);
    return Tag::table_cell;
  }

  void table_start(cmark_node* n, const Range& r) {
    // The letters live in the parse's arena, as the tree does: a string of their own
    // for every table cost an allocation and its release for a few bytes.
    auto columns = cmark_gfm_extensions_get_table_columns(n);
    const std::uint8_t* a = cmark_gfm_extensions_get_table_alignments(n);
    char* aligns = columns ? static_cast<char*>(storage_.arena.allocate(columns)) : nullptr;
    for (std::uint16_t i = 0; i < columns; ++i) aligns[i] = a && a[i] ? static_cast<char>(a[i]) : 'n';
    push_tag(EventKind::start, Tag::table, r).text = std::string_view(aligns, columns);
  }

  std::string_view text_;
  const std::vector<std::uint32_t>& text_line_starts_;
  std::vector<Event>& events_;
  ParsedMarkdown::Storage& storage_;
  std::uint32_t offset_ = 0;
  std::size_t body_size_ = 0;
  std::vector<std::uint32_t>& fed_starts_ = adapter_scratch.fed_starts;
  std::size_t fed_size_ = 0;
  std::string_view parsed_;        // the text the tree was parsed from
  bool footnotes_ = false;         // whether the parser looks for footnotes
  ParagraphReading paragraphs_ = ParagraphReading::whole;
  bool unread_paragraphs_ = false;  // whether plain paragraphs are left unparsed
  bool pictures_ = false;          // whether an image's start was written
  bool inline_html_ = false;       // whether inline raw HTML was
  TextScan scan_;                  // of the whole text
  std::vector<cmark_node*>& skip_ = adapter_scratch.skip;
  std::vector<std::pair<cmark_node*, std::string_view>>& overrides_ = adapter_scratch.overrides;  // text pieces cut short
};

}  // namespace

ParsedMarkdown parse_markdown(std::string_view text, const MarkdownOptions& options) {
  if (text.size() > 0xFFFFFFF0u) text = text.substr(0, 0xFFFFFFF0u);
  ParsedMarkdown out;
  out.storage_ = std::make_shared<ParsedMarkdown::Storage>();
  out.line_starts_.reserve(text.size() / 32 + 8);
  out.line_starts_.push_back(0);
  const TextScan scan = scan_text(text, out.line_starts_);
  out.events_ = take_kept_events(text.size() / 8 + 16);

  std::uint32_t body_offset = 0;
  if (options.front_matter && text.starts_with("---")) {
    // The lines as split_lines gives them, cut at the line starts found above rather
    // than by searching the text again, up to the first that may close the block: the
    // lines after it do not change where the block is, and listing every line of the
    // page cost more than finding it.
    std::vector<std::string_view> lines;
    lines.reserve(16);  // most front matter is a few lines: room for them at once
    for (std::size_t i = 0; i < out.line_starts_.size(); ++i) {
      std::size_t begin = out.line_starts_[i];
      std::size_t end = i + 1 < out.line_starts_.size() ? out.line_starts_[i + 1] - 1 : text.size();
      lines.push_back(text.substr(begin, end - begin));
      if (i > 0 && markdown::closes_front_matter(lines.back())) break;
    }
    auto span = markdown::find_front_matter(lines);
    if (span.found) {
      std::size_t c = span.closing_line;
      std::uint32_t closing_start = out.line_starts_[c];
      std::uint32_t closing_end = static_cast<std::uint32_t>(closing_start + lines[c].size());
      body_offset = c + 1 < out.line_starts_.size() ? out.line_starts_[c + 1] : static_cast<std::uint32_t>(text.size());
      std::uint32_t inner_begin = out.line_starts_[1];
      std::uint32_t inner_end = c > 1 ? closing_start - 1 : inner_begin;
      auto add = [&](EventKind kind, std::uint32_t b, std::uint32_t e) -> Event& {
        Event& ev = out.events_.emplace_back();
        ev.kind = kind;
        ev.tag = Tag::metadata_block;
        ev.begin = b;
        ev.end = e;
        return ev;
      };
      add(EventKind::start, 0, closing_end);
      add(EventKind::text, inner_begin, inner_end).text = text.substr(inner_begin, inner_end - inner_begin);
      add(EventKind::end, 0, closing_end);
    }
  }
  Adapter adapter(text, out.line_starts_, out.events_, *out.storage_);
  adapter.run(text.substr(body_offset), body_offset, scan, options.paragraphs);
  const auto top_level = adapter.top_level(out.storage_->document);
  out.top_level_bound_ = (body_offset > 0 ? 1 : 0) + top_level.bound;
  out.top_level_headings_ = top_level.headings;
  out.holds_pictures_ = adapter.pictures();
  out.holds_inline_html_ = adapter.inline_html();
  return out;
}

}  // namespace zenip::render
