/*
 * Maps the parameter records of the progress methods to their keys, each through a static table
 * built on first use. `Update` is described by itself and then reused inside `UpdateParams`, so a
 * key added to it shows up in both.
 */
#include "model/progress/progress_params.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<Who>) {
  using W = Who;
  static const Struct s = structure("Who", {
      field<&W::session>("session"),
      field<&W::caller>("caller", defaulted),
      field<&W::as>("as"),
  });
  return s;
}

const Struct& describe(Tag<StepParams>) {
  using S = StepParams;
  // `step` has the same `usize` mark as in `Update` and in the run records.
  static const Struct s = structure("StepParams", {
      field<&S::id>("id"),
      field<&S::step>("step", usize),
  });
  return s;
}

const Struct& describe(Tag<ProgressShowParams>) {
  using S = ProgressShowParams;
  // Goes by "ShowParams", not by the name of its type.
  static const Struct s = structure("ShowParams", {
      field<&S::id>("id"),
  });
  return s;
}

const Struct& describe(Tag<Update>) {
  using U = Update;
  // The counts and both lists may be left out of an update, so a report with nothing new in them
  // can be short.
  static const Struct s = structure("Update", {
      field<&U::id>("id"),
      field<&U::agent>("agent"),
      field<&U::step>("step", usize),
      field<&U::total>("total"),
      field<&U::passed>("passed", defaulted),
      field<&U::failed>("failed", defaulted),
      field<&U::skipped>("skipped", defaulted),
      field<&U::current>("current"),
      field<&U::failures>("failures", defaulted),
      field<&U::lines>("lines", defaulted),
      field<&U::printed>("printed"),
  });
  return s;
}

const Struct& describe(Tag<UpdateParams>) {
  using U = UpdateParams;
  // `flatten` puts the update's keys beside `session` instead of under an `update` key, as in
  // `{"session": "a", "id": "b", "step": 0}`. `Update` must therefore never gain a key named
  // `session`.
  static const Struct s = structure("UpdateParams", {
      field<&U::session>("session"),
      field<&U::update>("update", flatten),
  });
  return s;
}

const Struct& describe(Tag<LogParams>) {
  using L = LogParams;
  // Log and stop requests name a `document`, where updates name a `session`.
  static const Struct s = structure("LogParams", {
      field<&L::document>("document"),
      field<&L::id>("id"),
      field<&L::around>("around"),
      field<&L::after>("after"),
      field<&L::offset>("offset"),
  });
  return s;
}

const Struct& describe(Tag<StopParams>) {
  using S = StopParams;
  static const Struct s = structure("StopParams", {
      field<&S::document>("document"),
      field<&S::id>("id"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::Who);
ZENIP_CODEC_MADE_HERE(zenip::model::StepParams);
ZENIP_CODEC_MADE_HERE(zenip::model::ProgressShowParams);
ZENIP_CODEC_MADE_HERE(zenip::model::Update);
ZENIP_CODEC_MADE_HERE(zenip::model::UpdateParams);
ZENIP_CODEC_MADE_HERE(zenip::model::LogParams);
ZENIP_CODEC_MADE_HERE(zenip::model::StopParams);
