#pragma once
// The parse of a large text, kept for the next rendering of the same text. Opening a
// page of a book not loaded yet renders its text twice in a row: once while the book
// loads (for its facts) and once for the page's answer (with its HTML). For a large
// page the parse is most of each rendering, and both parse the same bytes.
//
// Only texts of at least `kept_parse_min_bytes` are kept, and only the last two: a kept
// parse holds many times its text in memory. A parse is handed out to one more
// rendering and then forgotten; a text that differs in any byte is parsed anew.
// Thread-safe.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "render/markdown_events.hpp"

namespace zenip::render {

// A parse and, for a large text, the copy of the text its events view.
struct KeptParse {
  std::string text;  // empty for a text too small to keep
  ParsedMarkdown parsed;
};

inline constexpr std::size_t kept_parse_min_bytes = 256 * 1024;

// The events of `text` parsed with `options`: a kept parse of the same bytes and
// options (which is then no longer kept), else a new parse, kept when the text is large
// and `keep` is set (off for a rendering that is kept whole instead, rendering_memo.hpp).
// The events of a text kept view into the result's copy of it; those of any other
// into `text` as given, which must then outlive them.
std::shared_ptr<const KeptParse> parse_markdown_kept(std::string_view text, const MarkdownOptions& options,
                                                     bool keep = true);

}  // namespace zenip::render
