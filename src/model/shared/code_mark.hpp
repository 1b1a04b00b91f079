#pragma once
// Numbered marks on lines of a message's fenced code blocks (the fence option
// `marks=83,87`), referred to in the text as [1], [2]. Within a conversation the
// numbers run on through every message, shared with the messages' references, so
// each mark has a number of its own.
#include <cstdint>
#include <string>
#include <vector>

#include "core/record.hpp"

namespace zenip::model {

struct CodeMark {
  std::uint32_t n = 0;      // the number the text writes in brackets
  std::uint32_t line = 0;   // the marked line, as the code block numbers its lines
  std::uint32_t block = 0;  // the message's fenced code blocks counted from 1
  std::string lang;         // the language the fence names; empty when none
  bool operator==(const CodeMark&) const = default;
};
const record::Struct& describe(record::Tag<CodeMark>);

// One fenced code block of a message, as the marks are numbered from it.
struct MarkedBlock {
  std::string lang;
  std::vector<std::uint32_t> marks;  // the lines its `marks` option lists, in that order
};

// One message of a conversation (its first message, then each reply in order).
struct MarkedMessage {
  std::vector<std::uint32_t> references;  // the numbers of the message's references
  std::vector<MarkedBlock> blocks;        // its fenced code blocks in the order they stand
};

// The code marks of every message of a conversation, message by message. A message's
// marks are numbered from one more than the highest number used before them: the
// earlier messages' references and marks, and the message's own references. Blocks
// without marks give no mark but still count in `block`.
std::vector<std::vector<CodeMark>> number_code_marks(const std::vector<MarkedMessage>& messages);

}  // namespace zenip::model

// Their codecs are made in model/shared/code_mark.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CodeMark);
