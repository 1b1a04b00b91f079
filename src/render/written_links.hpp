#pragma once
// Where a page's inline links and pictures write their targets, read from the page's
// parse: a reader of the page's links (a book's load) takes them from here instead of
// walking the page's lines once more.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "render/events.hpp"

namespace zenip::render {

struct WrittenLinks {
  struct Span {
    std::uint32_t begin = 0;  // byte offset in the page text
    std::uint32_t size = 0;
  };
  // The target of each "[label](target)" and "![label](target)" the parse found, as
  // the text writes it (the very bytes after its "]("), in the order of the events.
  std::vector<Span> targets;
  // Whether every link and picture of the parse is one of those: false when one writes
  // its target otherwise than the parse reads it (escapes, entities, angle brackets, a
  // line break before it). Links written without "](" (autolinks, references) are no
  // inline links and are left out either way.
  bool all_inline = true;
  bool read = false;  // whether the page's parse was read at all

  std::string_view target(std::string_view text, const Span& span) const { return text.substr(span.begin, span.size); }
};

// The written links of a page text, from its events.
WrittenLinks written_links_of(std::span<const Event> events, std::string_view text);

}  // namespace zenip::render
