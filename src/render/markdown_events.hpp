#pragma once
// The Markdown adapter: a page's text in, the event stream of events.hpp out.
//
// The parser (cmark-gfm, with tables, strikethrough, task lists and footnotes) gives a
// tree with line:column positions; this adapter is the one place that turns them into
// byte ranges of the whole page text and mends the parser's quirks on the way: nodes
// without a position take their parent's range, a position past its line or past the
// text is clamped, block ranges lose trailing blank lines, a footnote definition starts
// at its "[^" rather than at its content. It also gives what the parser lacks:
//   - the front matter, cut before parsing, as a metadata block (lines still count
//     over the whole file);
//   - heading attributes, `## Title {#id .class key=value}`;
//   - GitHub alerts, a block quote opening with a line "[!NOTE]" (TIP, IMPORTANT,
//     WARNING, CAUTION; any letter case);
//   - footnote definitions where the page writes them (the parser moves them to the end
//     and drops those nothing refers to), unreferenced ones included.
//
// Never fails; every range lies within the text and begin <= end.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "render/events.hpp"

namespace zenip::render {

// What the reader of a parse takes from the inline content of its paragraphs.
enum class ParagraphReading : std::uint8_t {
  whole,  // everything: every paragraph's inline content is parsed
  // A page's facts and what its links ask: a paragraph whose text holds no "!", "<", "^",
  // "&" or "[" (so no picture, raw HTML, footnote, entity, link, task box or alert) is
  // not parsed inside, and its events are its start and end alone.
  facts,
  // A page's facts alone: the same, with links ("[" after the paragraph's start) in it.
  facts_without_links,
};

struct MarkdownOptions {
  bool front_matter = true;  // read a leading "---" block as front matter
  ParagraphReading paragraphs = ParagraphReading::whole;
  bool operator==(const MarkdownOptions&) const = default;
};

// The events of one text. Their texts are views into this object and into the text
// it was made from: keep both alive while the events are used.
class ParsedMarkdown {
 public:
  ParsedMarkdown() = default;
  ParsedMarkdown(ParsedMarkdown&&) noexcept = default;
  ParsedMarkdown& operator=(ParsedMarkdown&&) noexcept = default;
  // Keeps the event buffer for the next text parsed on this thread.
  ~ParsedMarkdown();

  const std::vector<Event>& events() const { return events_; }
  // The 0-based offsets at which the text's lines start ("\n" ends a line).
  const std::vector<std::uint32_t>& line_starts() const { return line_starts_; }
  // The 1-based line of a byte offset.
  std::uint32_t line_of(std::uint32_t offset) const;
  // At least the number of top-level elements and leaves of the events, each
  // top-level list counted by its items instead: room for the blocks a page makes.
  std::size_t top_level_bound() const { return top_level_bound_; }
  // The number of top-level headings: room for a page's table of contents.
  std::size_t top_level_headings() const { return top_level_headings_; }
  // Whether any event starts a picture (Tag::image): a page without one needs no
  // pass over its events in search of figures.
  bool holds_pictures() const { return holds_pictures_; }
  // Whether any event is inline raw HTML (EventKind::inline_html), where a block may
  // hold a comment that names its id.
  bool holds_inline_html() const { return holds_inline_html_; }

  struct Storage;  // the parser's tree and the texts the events view; opaque

 private:
  friend ParsedMarkdown parse_markdown(std::string_view text, const MarkdownOptions& options);
  std::shared_ptr<Storage> storage_;
  std::vector<Event> events_;
  std::vector<std::uint32_t> line_starts_;
  std::size_t top_level_bound_ = 0;
  std::size_t top_level_headings_ = 0;
  bool holds_pictures_ = false;
  bool holds_inline_html_ = false;
};

// Parses the text. Texts longer than 4 GiB are cut there (ranges are 32-bit).
ParsedMarkdown parse_markdown(std::string_view text, const MarkdownOptions& options = {});

}  // namespace zenip::render
