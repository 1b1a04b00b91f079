/*
 * Describes permission requests, their options and decisions, and the two events that carry a
 * request. The decision nests inside the request, so both events share one shape and differ in
 * whether `decision` is present.
 */
#include "model/shared/permission.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<PermissionOption>) {
  using O = PermissionOption;
  static const Struct s = structure("PermissionOption", {
      field<&O::id>("id"),
      field<&O::label>("label"),
      field<&O::behavior>("behavior"),
      field<&O::rule>("rule", omit_absent),
      field<&O::place>("place", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<PermissionDecision>) {
  using D = PermissionDecision;
  // An expired request has no chosen option, so its decision carries no `option` key, while
  // `behavior`, `by` and `at` are written regardless.
  static const Struct s = structure("PermissionDecision", {
      field<&D::option>("option", omit_absent),
      field<&D::behavior>("behavior"),
      field<&D::label>("label", omit_absent),
      field<&D::message>("message", omit_absent),
      field<&D::by>("by"),
      field<&D::at>("at"),
  });
  return s;
}

const Struct& describe(Tag<PermissionRequest>) {
  using R = PermissionRequest;
  // A missing `decision` key marks an open request. `input` has no omit rule, so a request without
  // input still writes the key, as null.
  static const Struct s = structure("PermissionRequest", {
      field<&R::id>("id"),
      field<&R::key>("key", omit_absent),
      field<&R::collaborator>("collaborator"),
      field<&R::thread>("thread", omit_absent),
      field<&R::tool>("tool"),
      field<&R::summary>("summary", omit_absent),
      field<&R::input>("input"),
      field<&R::options>("options", defaulted, omit_empty),
      field<&R::asked_at>("asked_at"),
      field<&R::expires_at>("expires_at"),
      field<&R::decision>("decision", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<PermissionRequested>) {
  static const Struct s = variant_structure("EventPayload::PermissionRequested", {
      field<&PermissionRequested::request>("request"),
  });
  return s;
}

const Struct& describe(Tag<PermissionDecided>) {
  static const Struct s = variant_structure("EventPayload::PermissionDecided", {
      field<&PermissionDecided::request>("request"),
  });
  return s;
}

// Compares every member, the decision included, so request "p12" while open and the same request
// once settled are unequal.
bool PermissionRequest::operator==(const PermissionRequest&) const = default;

}  // namespace zenip::model

// One line for each codec the header declares as made elsewhere; a new record needs both.
ZENIP_CODEC_MADE_HERE(zenip::model::PermissionOption);
ZENIP_CODEC_MADE_HERE(zenip::model::PermissionDecision);
ZENIP_CODEC_MADE_HERE(zenip::model::PermissionRequest);
ZENIP_CODEC_MADE_HERE(zenip::model::PermissionRequested);
ZENIP_CODEC_MADE_HERE(zenip::model::PermissionDecided);
