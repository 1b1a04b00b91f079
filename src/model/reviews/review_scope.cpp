/*
 * Lists, for a computed review and the records nested in it, which key each member goes under and
 * when that key may be left out. ReviewScope is the outermost record and holds the others directly
 * or through ReviewSince and ReviewPull. Each table is a function-local static, built on the first
 * call and returned by reference, so later calls share one object that lives until the program
 * ends.
 */
#include "model/reviews/review_scope.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<ReviewRef>) {
  static const Struct s = structure("ReviewRef", {field<&ReviewRef::name>("name"), field<&ReviewRef::sha>("sha")});
  return s;
}

const Struct& describe(Tag<ReviewCommit>) {
  static const Struct s =
      structure("ReviewCommit", {field<&ReviewCommit::sha>("sha"), field<&ReviewCommit::subject>("subject")});
  return s;
}

const Struct& describe(Tag<ReviewSince>) {
  using S = ReviewSince;
  // `rewritten` is left out when false and takes the member's initial value when its key is
  // missing, so that initial value must stay false for a round trip to keep it.
  static const Struct s = structure("ReviewSince", {
      field<&S::from>("from"),
      field<&S::commits>("commits"),
      field<&S::files>("files"),
      field<&S::rewritten>("rewritten", defaulted, omit_false),
  });
  return s;
}

const Struct& describe(Tag<ReviewThreadPlace>) {
  using T = ReviewThreadPlace;
  // The record name is "ReviewThread", not the name of the C++ type, so renaming one does not
  // rename the other.
  static const Struct s = structure("ReviewThread", {
      field<&T::comment>("comment"),
      field<&T::message>("message", omit_absent),
      field<&T::n>("n"),
      field<&T::part>("part"),
      field<&T::path>("path"),
      field<&T::side>("side"),
      field<&T::start>("start"),
      field<&T::end>("end"),
      field<&T::outdated>("outdated", defaulted, omit_false),
  });
  return s;
}

const Struct& describe(Tag<PullBehind>) {
  static const Struct s = structure("PullBehind", {
      field<&PullBehind::sha>("sha"),
      field<&PullBehind::rewritten>("rewritten", defaulted, omit_false),
  });
  return s;
}

const Struct& describe(Tag<ReviewPull>) {
  using P = ReviewPull;
  static const Struct s = structure("PullInfo", {
      field<&P::number>("number"),
      field<&P::url>("url"),
      field<&P::done>("done", omit_absent),
      field<&P::behind>("behind", omit_absent),
      field<&P::drafts>("drafts", defaulted, omit_empty),
      field<&P::github_threads>("github_threads", defaulted, omit_empty),
      field<&P::no_git>("no_git", defaulted, omit_false),
  });
  return s;
}

const Struct& describe(Tag<ReviewScope>) {
  using R = ReviewScope;
  // An absent `uncommitted` is dropped while an empty list is still written, so a reader can tell
  // the two apart. An empty `threads` is dropped, and the missing key reads back as no threads.
  static const Struct s = structure("ReviewScope", {
      field<&R::root>("root"),
      field<&R::kind>("kind"),
      field<&R::branch>("branch"),
      field<&R::base>("base"),
      field<&R::merge_base>("merge_base"),
      field<&R::reviewed>("reviewed", omit_absent),
      field<&R::commits>("commits"),
      field<&R::files>("files"),
      field<&R::uncommitted>("uncommitted", omit_absent),
      field<&R::since>("since", omit_absent),
      field<&R::threads>("threads", defaulted, omit_empty),
      field<&R::pull>("pull", omit_absent),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::ReviewRef);
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewCommit);
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewSince);
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewThreadPlace);
ZENIP_CODEC_MADE_HERE(zenip::model::PullBehind);
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewPull);
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewScope);
