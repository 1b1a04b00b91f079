/*
 * Describes what the start page is offered, what it sends to create a document, and the two
 * possible answers to choosing a folder.
 */
#include "model/documents/start.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<StartPlace>) {
  // An unset `sessions` is left out, while a count of 0 is written, so the two stay distinct.
  static const Struct s = structure("StartPlace", {
      field<&StartPlace::path>("path"),
      field<&StartPlace::shown>("shown"),
      field<&StartPlace::sessions>("sessions", omit_absent),
      field<&StartPlace::repository>("repository"),
  });
  return s;
}

const Struct& describe(Tag<StartPlaces>) {
  static const Struct s = structure("StartPlaces", {field<&StartPlaces::places>("places")});
  return s;
}

const Struct& describe(Tag<CreateParams>) {
  // `place` is a plain std::string in the record, so the path_string flag is what marks it as a
  // path here.
  static const Struct s = structure("CreateParams", {
      field<&CreateParams::place>("place", path_string),
      field<&CreateParams::name>("name"),
  });
  return s;
}

const Struct& describe(Tag<StartCancelled>) {
  static const Struct s = structure("StartCancelled", {field<&StartCancelled::cancelled>("cancelled")});
  return s;
}

const Union& describe(Tag<StartChoice>) {
  // With no tag, the answer is told by its keys: picking nothing gives an object holding only
  // `cancelled`.
  static const Union u = untagged<StartChoice>("StartChoice");
  return u;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::StartPlace);
ZENIP_CODEC_MADE_HERE(zenip::model::StartPlaces);
ZENIP_CODEC_MADE_HERE(zenip::model::CreateParams);
ZENIP_CODEC_MADE_HERE(zenip::model::StartCancelled);
ZENIP_CODEC_MADE_HERE(zenip::model::StartChoice);
