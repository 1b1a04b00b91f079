/*
 * Gives the parameter records for steering agents their field tables and makes their codecs. As
 * each table's order is also the array order, new fields shift the positions of those after them.
 */
#include "model/agents/control_params.hpp"

namespace zenip::model {

using namespace record;

// `model`, `effort` and `permission` are separate optionals, so a request can name just the ones
// it means to change.
const Struct& describe(Tag<ControlParams>) {
  using P = ControlParams;
  static const Struct s = structure("ControlParams", {
      field<&P::session>("session", array_required),
      field<&P::name>("name"),
      field<&P::action>("action"),
      field<&P::model>("model"),
      field<&P::effort>("effort"),
      field<&P::permission>("permission"),
      field<&P::thread>("thread"),
      field<&P::caller>("caller", defaulted),
  });
  return s;
}

// The table is named `StartParams`, unlike the struct, and that text is what errors show.
const Struct& describe(Tag<AgentStartParams>) {
  using P = AgentStartParams;
  static const Struct s = structure("StartParams", {
      field<&P::session>("session", array_required),
      field<&P::product>("product"),
      field<&P::model>("model"),
      field<&P::effort>("effort"),
      field<&P::permission>("permission"),
      field<&P::thread>("thread"),
      field<&P::caller>("caller", defaulted),
  });
  return s;
}

const Struct& describe(Tag<ControlsParams>) {
  using P = ControlsParams;
  static const Struct s = structure("ControlsParams", {
      field<&P::session>("session", array_required),
      field<&P::name>("name"),
  });
  return s;
}

// A request without `wait` reads as false, so it does not ask to wait for the catalog.
const Struct& describe(Tag<ProductsParams>) {
  static const Struct s = structure("ProductsParams", {field<&ProductsParams::wait>("wait", defaulted)});
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::ControlParams);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentStartParams);
ZENIP_CODEC_MADE_HERE(zenip::model::ControlsParams);
ZENIP_CODEC_MADE_HERE(zenip::model::ProductsParams);
