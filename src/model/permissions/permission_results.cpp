/*
 * Maps the answers of the permission methods and of `comment.deliver` to their keys, one static
 * table per record.
 */
#include "model/permissions/permission_results.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<PermissionAskResult>) {
  // An unhandled ask is written as `handled` false with no `request` key at all.
  static const Struct s = structure("PermissionAskResult", {
      field<&PermissionAskResult::handled>("handled"),
      field<&PermissionAskResult::request>("request", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<PermissionListResult>) {
  static const Struct s =
      structure("PermissionListResult", {field<&PermissionListResult::permissions>("permissions")});
  return s;
}

const Struct& describe(Tag<PermissionRequestResult>) {
  // Unlike the ask result, this one keeps its key when there is no request: the answer is
  // `"request": null`, so a reader can rely on the key being there.
  static const Struct s =
      structure("PermissionRequestResult", {field<&PermissionRequestResult::request>("request", null_absent)});
  return s;
}

const Struct& describe(Tag<DeliverResult>) {
  static const Struct s = structure("DeliverResult", {
      field<&DeliverResult::comment>("comment"),
      field<&DeliverResult::delivered>("delivered"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::PermissionAskResult);
ZENIP_CODEC_MADE_HERE(zenip::model::PermissionListResult);
ZENIP_CODEC_MADE_HERE(zenip::model::PermissionRequestResult);
ZENIP_CODEC_MADE_HERE(zenip::model::DeliverResult);
