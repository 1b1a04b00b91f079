#pragma once
// The event stream a page is rendered from: the start and end of every element and
// the leaves between them (text, code, raw HTML, breaks, task boxes), each with the
// byte range of its element in the whole page text. The Markdown adapter
// (markdown_events.hpp) makes the stream from the parser's tree; the block pass cuts
// it into top-level blocks; the HTML writer and the block text read it.
//
// Events are small values: their texts are views into the parsed page (or into
// strings a caller keeps alive while it writes), so cutting a stream into blocks and
// wrapping a list item into a list of its own copies no text.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace zenip::render {

enum class EventKind : std::uint8_t {
  start,               // the start of an element (`tag`)
  end,                 // its end
  text,                // a text piece
  code,                // inline code
  html,                // raw HTML of an HTML block
  inline_html,         // inline raw HTML
  footnote_reference,  // `text` is the footnote's name
  soft_break,
  hard_break,
  rule,      // a thematic break
  task_box,  // `checked` says whether it is ticked
};

enum class Tag : std::uint8_t {
  paragraph,
  heading,              // `level`; `text` is the id (heading attributes), `attributes` the rest
  block_quote,          // `alert`
  code_block,           // `fenced`; `text` is the info string
  html_block,
  list,                 // `ordered`, `number` (an ordered list's start), `tight`
  item,
  footnote_definition,  // `text` is the footnote's name
  table,                // `text` holds one alignment letter per column: 'n', 'l', 'c' or 'r'
  table_head,
  table_row,
  table_cell,
  emphasis,
  strong,
  strikethrough,
  link,            // `text` is the destination, `title` the title
  image,           // likewise
  metadata_block,  // the front matter; its text piece holds the lines between the delimiters
};

// A GitHub alert: a block quote whose first line is "[!NOTE]" and the like.
enum class Alert : std::uint8_t { none, note, tip, important, warning, caution };

// What a heading's attribute block gives besides its id: `{#id .wide key=value}`.
struct HeadingAttributes {
  std::vector<std::string_view> classes;
  std::vector<std::pair<std::string_view, std::string_view>> pairs;  // key, value (empty for a bare key)
};

struct Event {
  EventKind kind = EventKind::text;
  Tag tag = Tag::paragraph;  // for start and end
  std::uint8_t level = 0;    // a heading's level
  Alert alert = Alert::none;
  bool ordered = false;
  bool tight = false;
  bool fenced = false;
  bool checked = false;
  std::uint64_t number = 1;  // an ordered list's first number
  std::uint32_t begin = 0;   // byte range of the element in the page text
  std::uint32_t end = 0;
  std::string_view text;
  std::string_view title;
  const HeadingAttributes* attributes = nullptr;

  bool starts(Tag t) const { return kind == EventKind::start && tag == t; }
  bool ends(Tag t) const { return kind == EventKind::end && tag == t; }
};

}  // namespace zenip::render
