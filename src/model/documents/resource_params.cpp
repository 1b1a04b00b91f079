/*
 * Gives the resource methods' parameters and answers their field tables and codecs. The parameter
 * records share `document` and `index`, which together name the resource, and each adds what its
 * method needs.
 */
#include "model/documents/resource_params.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<ResourceTargetParams>) {
  using P = ResourceTargetParams;
  static const Struct s = structure("ResourceTargetParams", {
      field<&P::document>("document"),
      field<&P::index>("index", usize),
  });
  return s;
}

const Struct& describe(Tag<ResourceWriteParams>) {
  using P = ResourceWriteParams;
  // `version` has no default in the table: it is what a write is compared by, to notice that the
  // file changed since the text was taken.
  static const Struct s = structure("ResourceWriteParams", {
      field<&P::document>("document"),
      field<&P::index>("index", usize),
      field<&P::text>("text"),
      field<&P::version>("version"),
  });
  return s;
}

const Struct& describe(Tag<ResourceEditParams>) {
  using P = ResourceEditParams;
  static const Struct s = structure("ResourceEditParams", {
      field<&P::document>("document"),
      field<&P::index>("index", usize),
      field<&P::edit>("edit"),
  });
  return s;
}

const Struct& describe(Tag<ResourceText>) {
  using R = ResourceText;
  // `conflict` is left out when false and defaulted when missing, so the two flags belong
  // together; `edit` has neither, and its false is written.
  static const Struct s = structure("ResourceText", {
      field<&R::text>("text"),
      field<&R::version>("version"),
      field<&R::edit>("edit"),
      field<&R::conflict>("conflict", defaulted, omit_false),
  });
  return s;
}

const Struct& describe(Tag<ResourceEdited>) {
  // No fields, yet the table is still needed for the answer to have a codec.
  static const Struct s = structure("ResourceEdited", {});
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::ResourceTargetParams);
ZENIP_CODEC_MADE_HERE(zenip::model::ResourceWriteParams);
ZENIP_CODEC_MADE_HERE(zenip::model::ResourceEditParams);
ZENIP_CODEC_MADE_HERE(zenip::model::ResourceText);
ZENIP_CODEC_MADE_HERE(zenip::model::ResourceEdited);
