// The answer records of the session methods that are not the session itself.
#include "model/sessions/session_results.hpp"

namespace zenip::model {

using namespace record;

namespace {
// Takes the whole record, since leaving out terminal and raised depends on focused and not on
// their own values.
bool not_focused(const RevealResult& reveal) { return !reveal.focused; }
}  // namespace

const Struct& describe(Tag<ActivityKept>) {
  static const Struct s = structure("ActivityKept", {field<&ActivityKept::kept>("kept")});
  return s;
}

// Without a tag, the kept key is what marks the answer that changed nothing.
const Union& describe(Tag<ActivityResult>) {
  static const Union u = untagged<ActivityResult>("ActivityResult");
  return u;
}

// gone is an optional bool, so it is left out until someone sets it, while reachable is written
// even when false.
const Struct& describe(Tag<ProbeResult>) {
  static const Struct s = structure("ProbeResult", {
      field<&ProbeResult::agent>("agent", omit_absent),
      field<&ProbeResult::reachable>("reachable"),
      field<&ProbeResult::gone>("gone", omit_absent),
      field<&ProbeResult::error>("error", omit_absent),
  });
  return s;
}

// terminal is not omit_absent: a focused pane in an unknown terminal writes null, while an
// unfocused one writes neither terminal nor raised.
const Struct& describe(Tag<RevealResult>) {
  static const Struct s = structure("RevealResult", {
      field<&RevealResult::focused>("focused"),
      field<&RevealResult::error>("error", omit_absent),
      field<&RevealResult::terminal>("terminal", omit_if<&not_focused>()),
      field<&RevealResult::raised>("raised", omit_if<&not_focused>()),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::ActivityKept);
ZENIP_CODEC_MADE_HERE(zenip::model::ActivityResult);
ZENIP_CODEC_MADE_HERE(zenip::model::ProbeResult);
ZENIP_CODEC_MADE_HERE(zenip::model::RevealResult);
