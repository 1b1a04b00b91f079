/*
 * Names the keys of a link's target and makes its codec; each of the five is left out when unset,
 * so the keys present tell what the link leads to.
 */
#include "model/link_target.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<LinkTarget>) {
  using L = LinkTarget;
  static const Struct s = structure("LinkTarget", {
      field<&L::page>("page", omit_absent),
      field<&L::diagram>("diagram", omit_absent),
      field<&L::fragment>("fragment", omit_absent),
      field<&L::file>("file", omit_absent),
      field<&L::broken>("broken", omit_absent),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::LinkTarget);
