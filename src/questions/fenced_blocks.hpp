#pragma once
// The fenced code blocks of a markdown text, as messages and pages hold them: a line
// of at least three "`" or "~" (leading white space allowed) with an info word of
// letters, digits and "_+#.-" opens a block, and a line of the same character, at
// least as long and nothing else, closes it. A block that is never closed is none.
// Pure; callers filter by the info word (questions blocks, embed blocks).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::questions {

struct FencedBlock {
  std::string info;         // the info word as written; empty when the fence has none
  std::string text;         // the lines between the fences, each with its "\n"
  std::uint32_t first = 0;  // the opening fence's line, from 1
  std::uint32_t last = 0;   // the closing fence's line
  bool operator==(const FencedBlock&) const = default;
};

std::vector<FencedBlock> find_fenced_blocks(std::string_view text);

// A block's body as the pages see and send it: its lines joined with line feeds, a
// carriage return before a line feed dropped, and no line feed after the last line.
std::string block_body(const FencedBlock& block);

}  // namespace zenip::questions
