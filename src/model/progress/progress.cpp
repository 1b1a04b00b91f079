/*
 * Describes progress runs, their parts and the two events that carry a run, and builds the payload
 * that closes one. A run's table refers to steps, failures and lines, which have tables of their
 * own.
 */
#include "model/progress/progress.hpp"

namespace zenip::model {

using namespace record;

const Enum& describe(Tag<RunState>) {
  // Names pair with enumerators by position alone, so both lists must keep one order: `failed` is
  // enumerator 3 and takes the fourth name. A state inserted in one list only would shift the
  // names after it.
  static const Enum e = enumeration<RunState>(
      "RunState", {"waiting", "running", "passed", "failed", "stopped", "skipped", "lost"});
  return e;
}

const Struct& describe(Tag<ProgressStep>) {
  using S = ProgressStep;
  static const Struct s = structure("ProgressStep", {
      field<&S::title>("title"),
      field<&S::state>("state"),
      field<&S::command>("command", omit_absent),
      field<&S::format>("format", omit_absent),
      field<&S::total>("total", omit_absent),
      field<&S::expected>("expected", omit_absent),
      field<&S::passed>("passed", defaulted),
      field<&S::failed>("failed", defaulted),
      field<&S::skipped>("skipped", defaulted),
      field<&S::current>("current", omit_absent),
      field<&S::started_at>("started_at", omit_absent),
      field<&S::ended_at>("ended_at", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<ProgressFailure>) {
  using F = ProgressFailure;
  // `omit_empty` drops an empty `excerpt` on writing and `defaulted` accepts its absence on
  // reading, so the two marks belong together.
  static const Struct s = structure("ProgressFailure", {
      field<&F::name>("name"),
      field<&F::file>("file", omit_absent),
      field<&F::step>("step", defaulted, usize),
      field<&F::excerpt>("excerpt", defaulted, omit_empty),
      field<&F::line>("line", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<ProgressLine>) {
  using L = ProgressLine;
  static const Struct s = structure("ProgressLine", {
      field<&L::n>("n"),
      field<&L::text>("text"),
      field<&L::tone>("tone", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<ProgressRun>) {
  using R = ProgressRun;
  // `lines` needs both its marks for an ended run: `progress_ended` clears the list, so the key is
  // left out and must read back as empty.
  static const Struct s = structure("ProgressRun", {
      field<&R::id>("id"),
      field<&R::title>("title"),
      field<&R::agent>("agent", omit_absent),
      field<&R::thread>("thread", omit_absent),
      field<&R::state>("state"),
      field<&R::started_at>("started_at"),
      field<&R::updated_at>("updated_at"),
      field<&R::printed_at>("printed_at", omit_absent),
      field<&R::ended_at>("ended_at", omit_absent),
      field<&R::exit>("exit", omit_absent),
      field<&R::message>("message", omit_absent),
      field<&R::steps>("steps"),
      field<&R::step>("step", defaulted, usize),
      field<&R::failures>("failures", defaulted, omit_empty),
      field<&R::lines>("lines", defaulted, omit_empty),
      field<&R::log>("log", omit_absent),
      field<&R::expected_secs>("expected_secs", omit_absent),
      field<&R::stop>("stop", omit_absent),
      field<&R::pid>("pid", omit_absent),
      field<&R::reconnecting>("reconnecting", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<ProgressUpdated>) {
  static const Struct s = variant_structure("EventPayload::ProgressUpdated", {
      field<&ProgressUpdated::run>("run"),
  });
  return s;
}

const Struct& describe(Tag<ProgressEnded>) {
  static const Struct s = variant_structure("EventPayload::ProgressEnded", {
      field<&ProgressEnded::run>("run"),
      field<&ProgressEnded::by>("by", omit_absent),
  });
  return s;
}

ProgressEnded progress_ended(ProgressRun run) {
  // `run` is the function's own copy, so a caller that passes its stored run by copy keeps its
  // lines.
  run.lines.clear();
  // Must come before the move in the next line: braces are evaluated left to right, so `run.stop`
  // read there would be moved from. A stop of "ann" ends up in both `by` and `run.stop`.
  std::optional<std::string> by = run.stop;
  return {std::move(run), std::move(by)};
}

ZENIP_RECORD_MEMBERS_MADE_HERE(ProgressRun);
// Defaulted outside the class, so the memberwise comparison is generated here once.
bool ProgressRun::operator==(const ProgressRun&) const = default;

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::RunState);
ZENIP_CODEC_MADE_HERE(zenip::model::ProgressStep);
ZENIP_CODEC_MADE_HERE(zenip::model::ProgressFailure);
ZENIP_CODEC_MADE_HERE(zenip::model::ProgressLine);
ZENIP_CODEC_MADE_HERE(zenip::model::ProgressRun);
ZENIP_CODEC_MADE_HERE(zenip::model::ProgressUpdated);
ZENIP_CODEC_MADE_HERE(zenip::model::ProgressEnded);
