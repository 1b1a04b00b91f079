/*
 * Turns a balanced run of events into HTML, appended to the caller's string in one pass.
 * write_html feeds a Writer event by event, skipping what a metadata block holds. The Writer sends
 * an event to the alt text while a picture is open, may drop it while raw HTML is inside content
 * that goes, and otherwise writes it. Text passes put_escaped, link and picture addresses
 * is_safe_address and then put_escaped_address. State spanning events lives in the Writer for one
 * call; footnote numbers belong to the caller and outlast it.
 */
#include "render/html_writer.hpp"

#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/html_safety.hpp"
#include "render/string_out.hpp"

namespace zenip::render {

std::uint32_t FootnoteNumbers::number(std::string_view name) {
  auto it = numbers_.find(std::string(name));
  if (it != numbers_.end()) return it->second;
  // Taken before the insertion, so the first name gets 1 and the next new one 2. Entries are never
  // removed, which keeps the numbers distinct.
  auto n = static_cast<std::uint32_t>(numbers_.size() + 1);
  numbers_.emplace(std::string(name), n);
  return n;
}

namespace {

// The bytes escaping changes.
constexpr std::array<bool, 256> escaped_bytes = [] {
  std::array<bool, 256> special{};
  for (char c : std::string_view("&<>\"")) special[static_cast<unsigned char>(c)] = true;
  return special;
}();

// The offset of the first of & < > " at or after `from`, or the text's size. Sixteen
// bytes at a time where the processor has the instructions for it: most text holds
// none of the four, and this scan is most of escaping it. The bytes left after the
// last whole sixteen are looked at in the sixteen that end the text, rather than one
// by one.
std::size_t next_special(std::string_view text, std::size_t from) {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::size_t i = from;
#if defined(__SSE2__)
  if (n - i >= 16) {
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i gt = _mm_set1_epi8('>');
    const __m128i quot = _mm_set1_epi8('"');
    auto hits_at = [&](std::size_t at) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, lt)),
                                  _mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_cmpeq_epi8(v, quot)));
      return static_cast<unsigned>(_mm_movemask_epi8(hits));
    };
    for (; i + 16 <= n; i += 16) {
      if (unsigned mask = hits_at(i)) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
    // Without this, a text ending on a whole sixteen would go on to shift the mask by 16 and find
    // nothing, at the cost of one more load.
    if (i == n) return n;
    // Bit k of the last sixteen's mask is byte n - 16 + k; those before `i` were seen.
    const unsigned mask = hits_at(n - 16) >> (i + 16 - n);
    return mask ? i + static_cast<std::size_t>(__builtin_ctz(mask)) : n;
  }
#endif
  for (; i < n; ++i) {
    if (escaped_bytes[static_cast<unsigned char>(p[i])]) return i;
  }
  return n;
}

}  // namespace

namespace {

// Copies the runs between special bytes whole. For `a<b` the scan stops at 1: "a" and "&lt;" go
// out and `from` becomes 2; the next scan returns the size, 3, and the last put writes "b". The
// default case can only be the double quote, since next_special stops at four bytes and the other
// three have their own case.
void put_escaped(StringOut& out, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t i = next_special(text, 0); i < text.size(); i = next_special(text, i + 1)) {
    out.put(std::string_view(text.data() + from, i - from));
    switch (text[i]) {
      case '&': out.put(std::string_view("&amp;")); break;
      case '<': out.put(std::string_view("&lt;")); break;
      case '>': out.put(std::string_view("&gt;")); break;
      default: out.put(std::string_view("&quot;")); break;
    }
    from = i + 1;
  }
  out.put(std::string_view(text.data() + from, text.size() - from));
}

}  // namespace

void append_escaped(std::string& out, std::string_view text) {
  StringOut sink(out);
  put_escaped(sink, text);
}

// Only the value is escaped; the name goes out as given, so it has to be a valid attribute name
// already.
void append_attribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  append_escaped(out, value);
  out += '"';
}

namespace {

// The bytes an address keeps as they are in an attribute.
constexpr std::array<bool, 256> address_keeps = [] {
  std::array<bool, 256> keeps{};
  for (int c = 'a'; c <= 'z'; ++c) keeps[static_cast<std::size_t>(c)] = true;
  for (int c = 'A'; c <= 'Z'; ++c) keeps[static_cast<std::size_t>(c)] = true;
  for (int c = '0'; c <= '9'; ++c) keeps[static_cast<std::size_t>(c)] = true;
  // "%" is kept so that an address already percent-encoded is not encoded twice: "%20" stays
  // "%20". "&" and the single quote are left out because put_escaped_address writes them as
  // character references, which the browser turns back into the same address.
  for (char c : std::string_view("-_.+!*(),%#@?=;:/$~")) keeps[static_cast<unsigned char>(c)] = true;
  return keeps;
}();

}  // namespace

namespace {

void put_escaped_address(StringOut& out, std::string_view address) {
  static const char* hex = "0123456789ABCDEF";
  // Most addresses keep every byte: the runs of kept bytes are copied whole.
  std::size_t from = 0;
  for (std::size_t i = 0; i < address.size(); ++i) {
    auto c = static_cast<unsigned char>(address[i]);
    if (address_keeps[c]) continue;
    out.put(std::string_view(address.data() + from, i - from));
    from = i + 1;
    if (c == '&') {
      out.put(std::string_view("&amp;"));
    } else if (c == '\'') {
      out.put(std::string_view("&#x27;"));
    } else {
      // Percent-encodes one byte: a space, 0x20, gives "%20". Bytes above 127 are not in the table
      // either, so a UTF-8 letter goes byte by byte: é, C3 A9, becomes "%C3%A9".
      char* p = out.room(3);
      p[0] = '%';
      p[1] = hex[c >> 4];
      p[2] = hex[c & 15];
      out.commit(p + 3);
    }
  }
  out.put(std::string_view(address.data() + from, address.size() - from));
}

}  // namespace

namespace {

// Starts a new line unless the output is empty or already at one, so block tags can ask for it
// freely without leaving blank lines.
void cr(StringOut& out) {
  if (!out.empty() && out.last() != '\n') out.put('\n');
}

void put_number(StringOut& out, std::uint64_t n) {
  // The largest 64-bit number, 18446744073709551615, has twenty digits, so to_chars cannot run out
  // of room and its error code needs no look.
  constexpr std::size_t digits = 20;
  char* p = out.room(digits);
  out.commit(std::to_chars(p, p + digits, n).ptr);
}

// Raw HTML through the allow-list, which writes to a string: rare enough for a copy.
void put_safe_html(StringOut& out, SafeHtml& raw, std::string_view html) {
  // Kept between calls so that its memory is reused. It must be cleared first, because
  // SafeHtml::append adds to what is there.
  thread_local std::string safe;
  safe.clear();
  raw.append(safe, html);
  out.put(std::string_view(safe));
}

// The elements of a paragraph's text; the others hold blocks.
bool inline_tag(Tag tag) {
  return tag == Tag::emphasis || tag == Tag::strong || tag == Tag::strikethrough || tag == Tag::link ||
         tag == Tag::image;
}

const char* alert_class(Alert a) {
  switch (a) {
    case Alert::note: return "markdown-alert-note";
    case Alert::tip: return "markdown-alert-tip";
    case Alert::important: return "markdown-alert-important";
    case Alert::warning: return "markdown-alert-warning";
    case Alert::caution: return "markdown-alert-caution";
    case Alert::none: break;
  }
  // Null means a plain blockquote without a class.
  return nullptr;
}

// The elements open while writing. Most blocks nest a few levels: they stay in the
// inline part and writing a block allocates nothing for them; deeper ones go on in a
// vector.
template <class T>
class OpenStack {
 public:
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  const T& operator[](std::size_t i) const { return i < inline_size ? inline_[i] : more_[i - inline_size]; }
  // The stack must not be empty: size_ - 1 would wrap. Callers ask empty() or size() first.
  const T& back() const { return (*this)[size_ - 1]; }
  void push_back(const T& value) {
    if (size_ < inline_size)
      inline_[size_] = value;
    else
      more_.push_back(value);
    ++size_;
  }
  void pop_back() {
    --size_;
    // The size is already lowered here, so 32 or more means the element removed was in the vector.
    // Going from 33 to 32 pops more_'s only element; going from 32 to 31 leaves the vector alone.
    if (size_ >= inline_size) more_.pop_back();
  }

 private:
  static constexpr std::size_t inline_size = 32;
  std::array<T, inline_size> inline_{};
  std::vector<T> more_;
  std::size_t size_ = 0;
};

class Writer {
 public:
  Writer(std::string& out, FootnoteNumbers& footnotes) : out_(out), footnotes_(footnotes) {}

  // Appends a fixed piece of markup. Through a string_view the length of a literal is
  // known when compiling, not measured with strlen at run time.
  [[gnu::always_inline]] void put(std::string_view markup) { out_.put(markup); }

  void event(const Event& e) {
    if (picture_depth_ > 0) {
      alt_text(e);
      return;
    }
    // Raw HTML is let through even while dropping, because a later piece may hold the end tag that
    // stops it. The picture check above comes first, so what stands inside an open picture never
    // reaches raw_.
    if (raw_.dropping() && e.kind != EventKind::html && e.kind != EventKind::inline_html && dropped(e)) return;
    switch (e.kind) {
      case EventKind::start: start(e); break;
      case EventKind::end: end(e); break;
      case EventKind::text: put_escaped(out_, e.text); break;
      case EventKind::code:
        put("<code>");
        put_escaped(out_, e.text);
        put("</code>");
        break;
      case EventKind::html: put_safe_html(out_, raw_, e.text); break;
      case EventKind::inline_html: put_safe_html(out_, raw_, e.text); break;
      case EventKind::footnote_reference: {
        put("<sup class=\"footnote-reference\"><a href=\"#");
        // The link is percent-encoded while the definition's id is only escaped. A browser decodes
        // the fragment when it looks for the id, so "#a%20b" still finds the id "a b".
        put_escaped_address(out_, e.text);
        put("\">");
        put_number(out_, footnotes_.number(e.text));
        put("</a></sup>");
        break;
      }
      case EventKind::soft_break: out_.put('\n'); break;
      case EventKind::hard_break: put("<br />\n"); break;
      case EventKind::rule:
        cr(out_);
        put("<hr />\n");
        break;
      case EventKind::task_box:
        put(e.checked ? std::string_view("<input checked=\"\" disabled=\"\" type=\"checkbox\"> ")
                      : std::string_view("<input disabled=\"\" type=\"checkbox\"> "));
        break;
    }
  }

 private:
  struct Open {
    Tag tag;
    bool tight;
    bool ordered;
    std::uint8_t level;
    bool dropped = false;  // started inside raw HTML's dropped content: not written, nor its end
  };

  // Inside the content of a raw element that goes with it (a `<script>` opened by one
  // inline piece of HTML and ended by a later one): the text, code and breaks between
  // them go, and so do the elements that start there, with their ends, whenever they
  // come. An element started before ends as written; a block's end ends the dropping.
  bool dropped(const Event& e) {
    if (e.kind == EventKind::start) {
      if (!inline_tag(e.tag)) {
        raw_.end_block();
        return false;
      }
      // The start is remembered although nothing is written, so that end() can tell this element's
      // end from that of one written before the dropping began.
      open_.push_back({e.tag, false, false, e.level, true});
      return true;
    }
    if (e.kind == EventKind::end) {
      if (!inline_tag(e.tag)) raw_.end_block();
      return false;  // end() skips the end of an element it did not write
    }
    return true;
  }

  // Looks for an item directly on a list, so the paragraph itself must not be on the stack:
  // start() asks before its push, end() after its pop. A paragraph in a quote inside a tight item
  // keeps its "p".
  bool paragraph_is_tight() const {
    std::size_t n = open_.size();
    return n >= 2 && open_[n - 1].tag == Tag::item && open_[n - 2].tag == Tag::list && open_[n - 2].tight;
  }

  // Inside a picture only its text is written, as the alt attribute.
  void alt_text(const Event& e) {
    switch (e.kind) {
      case EventKind::text:
      case EventKind::code:
      // Inside an attribute a tag can only be text, so raw HTML is escaped here and does not go
      // through raw_.
      case EventKind::inline_html: put_escaped(out_, e.text); break;
      case EventKind::soft_break:
      case EventKind::hard_break: out_.put(' '); break;
      case EventKind::start:
        // Pictures in a picture's text are counted, so that the inner end does not close the outer
        // alt attribute. The inner one adds its text but not its address or title.
        if (e.tag == Tag::image) ++picture_depth_;
        break;
      case EventKind::end:
        if (e.tag == Tag::image && --picture_depth_ == 0) {
          out_.put('"');
          if (!picture_title_.empty()) {
            put(" title=\"");
            put_escaped(out_, picture_title_);
            out_.put('"');
          }
          put(" />");
        }
        break;
      default: break;
    }
  }

  // An unsafe address writes nothing: the attribute stays empty, and the element around it is
  // still written.
  void address(std::string_view url, bool picture) {
    if (is_safe_address(url, picture)) put_escaped_address(out_, url);
  }

  void start(const Event& e) {
    switch (e.tag) {
      case Tag::paragraph:
        if (!paragraph_is_tight()) {
          cr(out_);
          put("<p>");
        }
        break;
      case Tag::heading: heading_start(e); break;
      case Tag::block_quote: block_quote_start(e); break;
      case Tag::code_block: code_block_start(e); break;
      case Tag::html_block: cr(out_); break;
      case Tag::list: list_start(e); break;
      case Tag::item:
        cr(out_);
        put("<li>");
        break;
      case Tag::footnote_definition: footnote_definition_start(e); break;
      case Tag::table: table_start(e); break;
      case Tag::table_head:
        put("<thead>\n<tr>\n");
        in_head_ = true;
        cell_ = 0;
        break;
      case Tag::table_row: table_row_start(); break;
      case Tag::table_cell: table_cell_start(); break;
      case Tag::emphasis: put("<em>"); break;
      case Tag::strong: put("<strong>"); break;
      case Tag::strikethrough: put("<del>"); break;
      case Tag::link: link_start(e); break;
      case Tag::image: image_start(e); break;
      case Tag::metadata_block: in_metadata_ = true; break;
    }
    // `tight` and `ordered` are taken from lists only and are false for other elements.
    open_.push_back({e.tag, e.tag == Tag::list && e.tight, e.tag == Tag::list && e.ordered, e.level});
  }

  void block_quote_start(const Event& e) {
    cr(out_);
    if (const char* cls = alert_class(e.alert)) {
      put("<blockquote class=\"");
      put(cls);
      put("\">\n");
    } else {
      put("<blockquote>\n");
    }
  }

  // The first word of the info string names the language.
  void code_block_start(const Event& e) {
    cr(out_);
    std::string_view info = e.text;
    std::size_t word = 0;
    while (word < info.size() && info[word] != ' ' && info[word] != '\t' && info[word] != '\n' && info[word] != '\r')
      ++word;
    // An info string that is empty or begins with a space has no first word, and its block is
    // written like an indented one.
    if (!e.fenced || word == 0) {
      put("<pre><code>");
    } else {
      put("<pre><code class=\"language-");
      put_escaped(out_, info.substr(0, word));
      put("\">");
    }
  }

  void list_start(const Event& e) {
    cr(out_);
    if (!e.ordered) {
      put("<ul>\n");
    } else if (e.number == 1) {
      put("<ol>\n");
    } else {
      put("<ol start=\"");
      put_number(out_, e.number);
      put("\">\n");
    }
  }

  void footnote_definition_start(const Event& e) {
    cr(out_);
    put("<div class=\"footnote-definition\" id=\"");
    put_escaped(out_, e.text);
    put("\"><sup class=\"footnote-definition-label\">");
    put_number(out_, footnotes_.number(e.text));
    put("</sup>");
  }

  void table_start(const Event& e) {
    cr(out_);
    put("<table>\n");
    alignments_ = e.text;
    body_open_ = false;
  }

  void table_row_start() {
    // The body opens with the first row after the head, so a table with a head alone gets no
    // "tbody"; body_open_ tells the table's end whether to close one.
    if (!body_open_) {
      put("<tbody>\n");
      body_open_ = true;
    }
    put("<tr>\n");
    cell_ = 0;
  }

  void table_cell_start() {
    put(in_head_ ? std::string_view("<th") : std::string_view("<td"));
    // One letter per column, by position: with "lnr" the first cell is aligned left, the second
    // gets no style and the third is aligned right. Cells beyond the letters get none.
    char align = cell_ < alignments_.size() ? alignments_[cell_] : 'n';
    if (align == 'l') put(" style=\"text-align: left\"");
    if (align == 'c') put(" style=\"text-align: center\"");
    if (align == 'r') put(" style=\"text-align: right\"");
    out_.put('>');
    ++cell_;
  }

  void link_start(const Event& e) {
    put("<a href=\"");
    address(e.text, false);
    out_.put('"');
    if (!e.title.empty()) {
      put(" title=\"");
      put_escaped(out_, e.title);
      out_.put('"');
    }
    out_.put('>');
  }

  // Leaves the tag open inside its alt attribute. From here event() hands everything to alt_text,
  // which closes the quote and adds the title at the matching end: `![a *b*](x.png "T")` gives alt
  // "a b", then title "T".
  void image_start(const Event& e) {
    put("<img src=\"");
    address(e.text, true);
    put("\" alt=\"");
    picture_title_ = e.title;
    picture_depth_ = 1;
  }

  void heading_start(const Event& e) {
    cr(out_);
    put("<h");
    // Held to 1 to 6, so it is one digit and names a real heading element: level 0 gives h1, level
    // 9 gives h6.
    out_.put(static_cast<char>('0' + std::min<int>(std::max<int>(e.level, 1), 6)));
    if (!e.text.empty()) {
      put(" id=\"");
      put_escaped(out_, e.text);
      out_.put('"');
    }
    if (e.attributes) {
      if (!e.attributes->classes.empty()) {
        put(" class=\"");
        bool first = true;
        for (auto c : e.attributes->classes) {
          if (!first) out_.put(' ');
          first = false;
          put_escaped(out_, c);
        }
        out_.put('"');
      }
      for (auto& [k, v] : e.attributes->pairs) {
        if (!is_safe_heading_attribute(k)) continue;
        out_.put(' ');
        put_escaped(out_, k);
        put("=\"");
        put_escaped(out_, v);
        out_.put('"');
      }
    }
    out_.put('>');
  }

  void end(const Event& e) {
    // Asks the stack and not raw_.dropping(), which may have changed since the start. In `x
    // <script>*a</script> b*` the emphasis starts while dropping and ends after it: " b" is
    // written, but an "</em>" would have no "<em>".
    if (!open_.empty() && open_.back().dropped) {
      open_.pop_back();
      return;
    }
    if (!inline_tag(e.tag)) raw_.end_block();
    bool ordered = !open_.empty() && open_.back().ordered;
    std::uint8_t level = open_.empty() ? e.level : open_.back().level;
    if (!open_.empty()) open_.pop_back();
    switch (e.tag) {
      case Tag::paragraph:
        if (!paragraph_is_tight()) put("</p>\n");
        break;
      case Tag::heading:
        put("</h");
        out_.put(static_cast<char>('0' + std::min<int>(std::max<int>(level, 1), 6)));
        put(">\n");
        break;
      case Tag::block_quote:
        cr(out_);
        put("</blockquote>\n");
        break;
      case Tag::code_block:
        put("</code></pre>\n");
        break;
      case Tag::html_block: cr(out_); break;
      case Tag::list:
        cr(out_);
        put(ordered ? std::string_view("</ol>\n") : std::string_view("</ul>\n"));
        break;
      case Tag::item: put("</li>\n"); break;
      case Tag::footnote_definition:
        cr(out_);
        put("</div>\n");
        break;
      case Tag::table:
        if (body_open_) put("</tbody>\n");
        put("</table>\n");
        body_open_ = false;
        break;
      case Tag::table_head:
        put("</tr>\n</thead>\n");
        in_head_ = false;
        break;
      case Tag::table_row: put("</tr>\n"); break;
      case Tag::table_cell: put(in_head_ ? std::string_view("</th>\n") : std::string_view("</td>\n")); break;
      case Tag::emphasis: put("</em>"); break;
      case Tag::strong: put("</strong>"); break;
      case Tag::strikethrough: put("</del>"); break;
      case Tag::link: put("</a>"); break;
      case Tag::image: break;  // written by alt_text
      case Tag::metadata_block: in_metadata_ = false; break;
    }
  }

 public:
  bool swallowing() const { return in_metadata_; }

 private:
  StringOut out_;
  FootnoteNumbers& footnotes_;
  OpenStack<Open> open_;
  // A view of the table event's text, as picture_title_ is of the picture's title: the events must
  // outlive the Writer's use of them.
  std::string_view alignments_;
  std::size_t cell_ = 0;
  bool in_head_ = false;
  bool body_open_ = false;
  bool in_metadata_ = false;
  int picture_depth_ = 0;
  std::string_view picture_title_;
  SafeHtml raw_;
};

}  // namespace

void write_html(std::string& out, std::span<const Event> events, FootnoteNumbers& footnotes) {
  Writer writer(out, footnotes);
  for (const Event& e : events) {
    // The start of a metadata block reaches the writer and sets the flag; its end must get through
    // too, or the flag would stay set and the rest of the events would be lost.
    if (writer.swallowing() && !(e.kind == EventKind::end && e.tag == Tag::metadata_block)) continue;
    writer.event(e);
  }
}

}  // namespace zenip::render
