/*
 * Describes an agent's settings, pending change and control marks for reading and writing, and
 * decides when they count as empty and can be left out of the output.
 */
#include "model/agents/control.hpp"

namespace zenip::model {

using namespace record;

bool is_empty(const Settings& s) { return !s.model && !s.effort && !s.permission; }

// A field added to `Control` must be tested here too: a collaborator's `control` is left out when
// this is true, and the new value would be lost on writing.
bool is_empty(const Control& c) {
  return is_empty(c.settings) && !c.pending && !c.stopped && !c.restarting && !c.switched_at;
}

namespace {
bool settings_empty(const Control& c) { return is_empty(c.settings); }
}  // namespace

const Struct& describe(Tag<Settings>) {
  static const Struct s = structure("Settings", {
      field<&Settings::model>("model", omit_absent),
      field<&Settings::effort>("effort", omit_absent),
      field<&Settings::permission>("permission", omit_absent),
  });
  return s;
}

// `settings` has no omit rule, so it appears as an empty object when nothing is set.
const Struct& describe(Tag<Pending>) {
  static const Struct s = structure("Pending", {
      field<&Pending::settings>("settings"),
      field<&Pending::by>("by", omit_absent),
      field<&Pending::thread>("thread", omit_absent),
  });
  return s;
}

// `defaulted` goes with the omit rule: left-out `settings` read back as empty ones.
const Struct& describe(Tag<Control>) {
  static const Struct s = structure("Control", {
      field<&Control::settings>("settings", defaulted, omit_if<&settings_empty>()),
      field<&Control::pending>("pending", omit_absent),
      field<&Control::stopped>("stopped", omit_absent),
      field<&Control::restarting>("restarting", omit_absent),
      field<&Control::switched_at>("switched_at", omit_absent),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::Settings);
ZENIP_CODEC_MADE_HERE(zenip::model::Pending);
ZENIP_CODEC_MADE_HERE(zenip::model::Control);
