/*
 * Maps the answers of the server-wide methods to keyed records. Each table is built on the first
 * call of its function and shared from then on. Facts that may not apply are left out of an
 * answer, while plain flags are written even when false.
 */
#include "model/server/server_results.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<StatusAnswer>) {
  using S = StatusAnswer;
  // `flatten` puts the keys of the status record beside the ones below instead of under a "status"
  // key, where its readers look for them. A key added here must therefore not match one that
  // StatusResult already has.
  static const Struct s = structure("StatusAnswer", {
      field<&S::status>("status", flatten),
      field<&S::unmatched_hook>("unmatched_hook", omit_absent),
      field<&S::not_saving>("not_saving", omit_absent),
      field<&S::state_file_not_replaced>("state_file_not_replaced", omit_absent),
      field<&S::journal_kept_aside>("journal_kept_aside", omit_absent),
      field<&S::unpushed>("unpushed", defaulted, omit_empty),
  });
  return s;
}

const Struct& describe(Tag<AppKeyResult>) {
  static const Struct s = structure("AppKeyResult", {field<&AppKeyResult::key>("key")});
  return s;
}

const Struct& describe(Tag<StopResult>) {
  static const Struct s = structure("StopResult", {field<&StopResult::stopping>("stopping")});
  return s;
}

const Struct& describe(Tag<UiUrlResult>) {
  static const Struct s = structure("UiUrlResult", {field<&UiUrlResult::url>("url")});
  return s;
}

const Struct& describe(Tag<ShowResult>) {
  // `tab`, `shown` and `raised` are in every answer; `browser` and `reason` appear only when set.
  static const Struct s = structure("ShowResult", {
      field<&ShowResult::tab>("tab"),
      field<&ShowResult::shown>("shown"),
      field<&ShowResult::raised>("raised"),
      field<&ShowResult::browser>("browser", omit_absent),
      field<&ShowResult::reason>("reason", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<ClockResult>) {
  static const Struct s = structure("ClockResult", {
      field<&ClockResult::now>("now"),
      field<&ClockResult::fixed>("fixed"),
  });
  return s;
}

const Struct& describe(Tag<EventsWaitResult>) {
  using E = EventsWaitResult;
  // `cursor` is what the caller passes as `since` in its next wait, so it is written even when the
  // wait timed out and `events` is empty.
  static const Struct s = structure("EventsWaitResult", {
      field<&E::cursor>("cursor"),
      field<&E::events>("events"),
      field<&E::timed_out>("timed_out"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::StatusAnswer);
ZENIP_CODEC_MADE_HERE(zenip::model::StopResult);
ZENIP_CODEC_MADE_HERE(zenip::model::AppKeyResult);
ZENIP_CODEC_MADE_HERE(zenip::model::UiUrlResult);
ZENIP_CODEC_MADE_HERE(zenip::model::ShowResult);
ZENIP_CODEC_MADE_HERE(zenip::model::ClockResult);
ZENIP_CODEC_MADE_HERE(zenip::model::EventsWaitResult);
