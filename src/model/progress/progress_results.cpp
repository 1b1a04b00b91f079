/*
 * Ties the members of the progress answers to the keys they carry in a message. The Tag argument
 * alone picks the describe overload, and each table is a function-local static: built on the first
 * call, thread-safely, and shared by reference until the program ends.
 */
#include "model/progress/progress_results.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<ProgressStarted>) {
  using R = ProgressStarted;
  static const Struct s = structure("ProgressStarted", {
      field<&R::session>("session"),
      field<&R::run>("run"),
  });
  return s;
}

const Struct& describe(Tag<ProgressRunAnswer>) {
  static const Struct s = structure("ProgressRunAnswer", {
      field<&ProgressRunAnswer::run>("run"),
  });
  return s;
}

const Struct& describe(Tag<ProgressShown>) {
  using R = ProgressShown;
  static const Struct s = structure("ProgressShown", {
      field<&R::session>("session"),
      field<&R::runs>("runs"),
  });
  return s;
}

const Struct& describe(Tag<ProgressUpdateAnswer>) {
  static const Struct s = structure("ProgressUpdateAnswer", {
      field<&ProgressUpdateAnswer::stop>("stop"),
  });
  return s;
}

const Struct& describe(Tag<ProgressLogLine>) {
  using L = ProgressLogLine;
  static const Struct s = structure("ProgressLogLine", {
      field<&L::n>("n"),
      field<&L::text>("text"),
  });
  return s;
}

// The window may hold fewer lines than the log: 3 lines out of a log of 40 give three entries and
// a total of 40.
const Struct& describe(Tag<ProgressLogPage>) {
  using P = ProgressLogPage;
  static const Struct s = structure("ProgressLogPage", {
      field<&P::lines>("lines"),
      field<&P::total>("total"),
      field<&P::offset>("offset"),
  });
  return s;
}

}  // namespace zenip::model

// The header names these same types as made elsewhere, so the two lists must stay equal.
ZENIP_CODEC_MADE_HERE(zenip::model::ProgressStarted);
ZENIP_CODEC_MADE_HERE(zenip::model::ProgressRunAnswer);
ZENIP_CODEC_MADE_HERE(zenip::model::ProgressShown);
ZENIP_CODEC_MADE_HERE(zenip::model::ProgressUpdateAnswer);
ZENIP_CODEC_MADE_HERE(zenip::model::ProgressLogLine);
ZENIP_CODEC_MADE_HERE(zenip::model::ProgressLogPage);
