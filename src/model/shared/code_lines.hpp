#pragma once
// How a code block's fence describes the block's lines, for the pages to draw: the
// number of its first line (from `source`), its marked lines (`marks`), its notes on
// tokens (`note`) and whether it is a diff, numbered by the new version. A block's
// HTML carries only its `title` and `source`; the rest travels beside it in this record.
#include <cstdint>
#include <string>
#include <vector>

#include "core/record.hpp"

namespace zenip::model {

// A note on one token of one line: `note="83 Duration.ZERO: Every start ends here"`.
struct CodeNote {
  std::uint32_t line = 0;
  std::string token;
  std::string text;  // markdown on one line
  bool operator==(const CodeNote&) const = default;
};
const record::Struct& describe(record::Tag<CodeNote>);

struct CodeLines {
  std::uint32_t start = 1;           // the number of the block's first line
  std::vector<std::uint32_t> marks;  // the marked lines in the order listed
  std::vector<CodeNote> notes;
  bool diff = false;
  bool operator==(const CodeLines&) const = default;
};
const record::Struct& describe(record::Tag<CodeLines>);

}  // namespace zenip::model

// Their codecs are made in model/shared/code_lines.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CodeNote);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CodeLines);
