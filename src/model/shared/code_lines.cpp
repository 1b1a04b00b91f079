/*
 * Names the keys under which a code block's line data and its notes are stored, and makes the
 * codecs for both.
 */
#include "model/shared/code_lines.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<CodeNote>) {
  static const Struct s = structure("CodeNote", {
      field<&CodeNote::line>("line"),
      field<&CodeNote::token>("token"),
      field<&CodeNote::text>("text"),
  });
  return s;
}

const Struct& describe(Tag<CodeLines>) {
  // A block with no marks or notes that is no diff leaves those three keys out.
  static const Struct s = structure("CodeLines", {
      field<&CodeLines::start>("start", defaulted),
      field<&CodeLines::marks>("marks", defaulted, omit_empty),
      field<&CodeLines::notes>("notes", defaulted, omit_empty),
      field<&CodeLines::diff>("diff", defaulted, omit_false),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::CodeNote);
ZENIP_CODEC_MADE_HERE(zenip::model::CodeLines);
