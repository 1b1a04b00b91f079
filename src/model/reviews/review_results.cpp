/*
 * Maps the answers of the review methods to keys. The largest, ReviewShowResult, nests the file,
 * hunk, thread and since records described above it, and since holds files of the same kind again.
 * Other answers are objects with a single key. Keys are literals apart from the member names, so
 * renaming a member does not change what readers see.
 */
#include "model/reviews/review_results.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<ReviewSubmitResult>) {
  static const Struct s =
      structure("ReviewSubmitResult", {field<&ReviewSubmitResult::open_comments>("open_comments")});
  return s;
}

const Struct& describe(Tag<ReviewOpenResult>) {
  using R = ReviewOpenResult;
  // worktree and branch are left out, not null, when the review has none.
  static const Struct s = structure("ReviewOpenResult", {
      field<&R::page>("page"),
      field<&R::path>("path"),
      field<&R::url>("url"),
      field<&R::worktree>("worktree", omit_absent),
      field<&R::branch>("branch", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<ReviewShowHunk>) {
  using H = ReviewShowHunk;
  static const Struct s = structure("ReviewShowHunk", {
      field<&H::old_start>("old_start"),
      field<&H::new_start>("new_start"),
      field<&H::lines>("lines"),
  });
  return s;
}

const Struct& describe(Tag<ReviewShowFile>) {
  using F = ReviewShowFile;
  // Unlike DiffFile, this record has no generated flag, and old_path stands after the hunks.
  static const Struct s = structure("ReviewShowFile", {
      field<&F::path>("path"),
      field<&F::status>("status"),
      field<&F::add>("add"),
      field<&F::del>("del"),
      field<&F::hunks>("hunks"),
      field<&F::old_path>("old_path", omit_absent),
      field<&F::binary>("binary", defaulted, omit_false),
      field<&F::large>("large", defaulted, omit_false),
  });
  return s;
}

const Struct& describe(Tag<ReviewShowThread>) {
  using T = ReviewShowThread;
  // outdated is written even when false, unlike the flag of that name in GithubThread. message and
  // replies are each left out when absent, so a reader can tell no replies key from a count of 0.
  static const Struct s = structure("ReviewShowThread", {
      field<&T::id>("id"),
      field<&T::path>("path"),
      field<&T::side>("side"),
      field<&T::start_line>("start_line"),
      field<&T::end_line>("end_line"),
      field<&T::outdated>("outdated"),
      field<&T::body>("body"),
      field<&T::message>("message", omit_absent),
      field<&T::replies>("replies", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<ReviewShowSince>) {
  using S = ReviewShowSince;
  // from, rewritten and both lists are written whenever since itself is present, even if the lists
  // are empty.
  static const Struct s = structure("ReviewShowSince", {
      field<&S::from>("from"),
      field<&S::rewritten>("rewritten"),
      field<&S::commits>("commits"),
      field<&S::files>("files"),
  });
  return s;
}

const Struct& describe(Tag<ReviewShowResult>) {
  using R = ReviewShowResult;
  // Empty commits, files and threads are still written as lists, but an empty uncommitted drops
  // its key. A review with no conversation, nothing marked read, a clean worktree and no since
  // therefore ends at threads.
  static const Struct s = structure("ReviewShowResult", {
      field<&R::page>("page"),
      field<&R::repo>("repo"),
      field<&R::branch>("branch"),
      field<&R::base>("base"),
      field<&R::merge_base>("merge_base"),
      field<&R::commits>("commits"),
      field<&R::files>("files"),
      field<&R::threads>("threads"),
      field<&R::conversation>("conversation", omit_absent),
      field<&R::reviewed>("reviewed", omit_absent),
      field<&R::uncommitted>("uncommitted", defaulted, omit_empty),
      field<&R::since>("since", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<ReviewTextResult>) {
  static const Struct s = structure("ReviewTextResult", {field<&ReviewTextResult::text>("text")});
  return s;
}

const Struct& describe(Tag<ReviewReadResult>) {
  static const Struct s = structure("ReviewReadResult", {field<&ReviewReadResult::reviewed>("reviewed")});
  return s;
}

const Struct& describe(Tag<ReviewDoneResult>) {
  static const Struct s = structure("ReviewDoneResult", {field<&ReviewDoneResult::ok>("ok")});
  return s;
}

}  // namespace zenip::model

// One line for each type that the header declares as made elsewhere; a new record needs its line
// in both places.
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewSubmitResult);
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewOpenResult);
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewShowHunk);
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewShowFile);
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewShowThread);
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewShowSince);
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewShowResult);
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewTextResult);
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewReadResult);
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewDoneResult);
