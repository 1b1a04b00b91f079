/*
 * Maps a pull request, its reviewers and its checks to named keys, and their three state enums to
 * words. PullStatus holds lists of the other two records, and each record's state is written
 * through its enum's table. The tables are function-local statics, built on first use and shared
 * by later callers.
 */
#include "model/reviews/pull_request.hpp"

namespace zenip::model {

using namespace record;

const Enum& describe(Tag<PullState>) {
  // Words pair with enumerators by position: PullState::approved is the third enumerator and takes
  // the third word. A state added to the enum needs its word at the same place here.
  static const Enum e = enumeration<PullState>(
      "PullState", {"draft", "ready", "approved", "changes_requested", "merged", "closed"});
  return e;
}

const Enum& describe(Tag<ReviewerState>) {
  // Same order as the enum; requested, the default of a new Reviewer, is the fourth in both.
  static const Enum e =
      enumeration<ReviewerState>("ReviewerState", {"approved", "changes_requested", "commented", "requested"});
  return e;
}

const Enum& describe(Tag<CheckState>) {
  // Follows the enum's order too, so queued, the default of a CheckRun, is the fourth word.
  static const Enum e = enumeration<CheckState>(
      "CheckState", {"failure", "cancelled", "running", "queued", "neutral", "success", "skipped"});
  return e;
}

const Struct& describe(Tag<Reviewer>) {
  using R = Reviewer;
  // null_absent keeps the key: a reviewer without a picture has avatar as null.
  static const Struct s = structure("Reviewer", {
      field<&R::name>("name"),
      field<&R::url>("url", null_absent),
      field<&R::avatar>("avatar", null_absent),
      field<&R::state>("state"),
      field<&R::bot>("bot"),
      field<&R::team>("team"),
  });
  return s;
}

const Struct& describe(Tag<CheckRun>) {
  using C = CheckRun;
  static const Struct s = structure("CheckRun", {
      field<&C::name>("name"),
      field<&C::workflow>("workflow", null_absent),
      field<&C::state>("state"),
      field<&C::url>("url", null_absent),
      field<&C::started_at>("started_at", null_absent),
      field<&C::completed_at>("completed_at", null_absent),
      field<&C::description>("description", null_absent),
  });
  return s;
}

const Struct& describe(Tag<PullStatus>) {
  using P = PullStatus;
  // The two lists carry no mark, so they stay in the object when empty.
  static const Struct s = structure("PullStatus", {
      field<&P::age_ms>("age_ms"),
      field<&P::local_head>("local_head", null_absent),
      field<&P::repo>("repo"),
      field<&P::number>("number"),
      field<&P::url>("url"),
      field<&P::title>("title"),
      field<&P::author>("author", null_absent),
      field<&P::base>("base"),
      field<&P::head>("head"),
      field<&P::commit>("commit", null_absent),
      field<&P::committed_at>("committed_at", null_absent),
      field<&P::status>("status"),
      field<&P::reviewers>("reviewers"),
      field<&P::checks>("checks"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::PullState);
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewerState);
ZENIP_CODEC_MADE_HERE(zenip::model::CheckState);
ZENIP_CODEC_MADE_HERE(zenip::model::Reviewer);
ZENIP_CODEC_MADE_HERE(zenip::model::CheckRun);
ZENIP_CODEC_MADE_HERE(zenip::model::PullStatus);
