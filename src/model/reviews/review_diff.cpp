/*
 * Maps a computed diff to keys as a nest: a file holds hunks, a hunk holds rows, and a row names
 * its kind by a word.
 */
#include "model/reviews/review_diff.hpp"

namespace zenip::model {

using namespace record;

const Enum& describe(Tag<RowKind>) {
  // Paired by position with add, del and same in RowKind.
  static const Enum e = enumeration<RowKind>("RowKind", {"add", "del", "same"});
  return e;
}

const Struct& describe(Tag<DiffRow>) {
  static const Struct s = structure("DiffRow", {
      field<&DiffRow::kind>("kind"),
      field<&DiffRow::old>("old", omit_absent),
      field<&DiffRow::new_>("new", omit_absent),
      field<&DiffRow::text>("text"),
  });
  return s;
}

const Struct& describe(Tag<DiffHunk>) {
  using H = DiffHunk;
  static const Struct s = structure("DiffHunk", {
      field<&H::old_start>("old_start"),
      field<&H::new_start>("new_start"),
      field<&H::section>("section", defaulted, omit_empty),
      field<&H::rows>("rows"),
  });
  return s;
}

const Struct& describe(Tag<DiffFile>) {
  using F = DiffFile;
  // hunks is written even when empty, while the three flags appear only when true.
  static const Struct s = structure("DiffFile", {
      field<&F::path>("path"),
      field<&F::old_path>("old_path", omit_absent),
      field<&F::status>("status"),
      field<&F::add>("add"),
      field<&F::del>("del"),
      field<&F::binary>("binary", defaulted, omit_false),
      field<&F::large>("large", defaulted, omit_false),
      field<&F::generated>("generated", defaulted, omit_false),
      field<&F::hunks>("hunks"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::RowKind);
ZENIP_CODEC_MADE_HERE(zenip::model::DiffRow);
ZENIP_CODEC_MADE_HERE(zenip::model::DiffHunk);
ZENIP_CODEC_MADE_HERE(zenip::model::DiffFile);
