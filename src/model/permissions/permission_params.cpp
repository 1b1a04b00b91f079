/*
 * Ties the members of the permission methods' parameter records to their keys. Each `describe`
 * builds its table on the first call and returns the same object from then on.
 */
#include "model/permissions/permission_params.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<PermissionAskParams>) {
  using P = PermissionAskParams;
  // The record goes by "AskParams", shorter than its C++ type. A request without `caller` or
  // `input` falls back to a default identity and a null input, so neither has to be sent.
  static const Struct s = structure("AskParams", {
      field<&P::caller>("caller", defaulted),
      field<&P::session_id>("session_id"),
      field<&P::agent_id>("agent_id"),
      field<&P::key>("key"),
      field<&P::tool>("tool"),
      field<&P::summary>("summary", omit_absent),  // the server works it out when none
      field<&P::input>("input", defaulted),
      field<&P::options>("options"),
  });
  return s;
}

const Struct& describe(Tag<PermissionListParams>) {
  using P = PermissionListParams;
  static const Struct s = structure("ListParams", {
      field<&P::session>("session"),
      field<&P::caller>("caller", defaulted),
  });
  return s;
}

const Struct& describe(Tag<PermissionDecideParams>) {
  using P = PermissionDecideParams;
  // `id` and `option` have no fallback mark; `message` may be missing because its type is
  // optional.
  static const Struct s = structure("DecideParams", {
      field<&P::id>("id"),
      field<&P::option>("option"),
      field<&P::message>("message"),
  });
  return s;
}

const Struct& describe(Tag<WithdrawParams>) {
  static const Struct s = structure("WithdrawParams", {field<&WithdrawParams::key>("key")});
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::PermissionAskParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PermissionListParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PermissionDecideParams);
ZENIP_CODEC_MADE_HERE(zenip::model::WithdrawParams);
