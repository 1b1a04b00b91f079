/*
 * Describes the record of a code mark and numbers the marks of a whole conversation in one pass,
 * with a single counter carried from message to message.
 */
#include "model/shared/code_mark.hpp"

#include <algorithm>

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<CodeMark>) {
  using M = CodeMark;
  static const Struct s = structure("CodeMark", {
      field<&M::n>("n"),
      field<&M::line>("line"),
      field<&M::block>("block"),
      field<&M::lang>("lang", defaulted, omit_empty),
  });
  return s;
}

std::vector<std::vector<CodeMark>> number_code_marks(const std::vector<MarkedMessage>& messages) {
  std::vector<std::vector<CodeMark>> out;
  out.reserve(messages.size());
  std::uint32_t used = 0;  // the highest number given so far in the conversation
  for (const MarkedMessage& message : messages) {
    // The message's own references count before its marks: with references 1 and 2, its first mark
    // is 3.
    for (std::uint32_t n : message.references) used = std::max(used, n);
    // A message without marks still gets an empty list, keeping result and input indexes equal.
    std::vector<CodeMark>& marks = out.emplace_back();
    for (std::size_t b = 0; b < message.blocks.size(); ++b) {
      const MarkedBlock& block = message.blocks[b];
      for (std::uint32_t line : block.marks) {
        marks.push_back({.n = ++used, .line = line, .block = static_cast<std::uint32_t>(b + 1), .lang = block.lang});
      }
    }
  }
  return out;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::CodeMark);
