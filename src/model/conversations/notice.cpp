/*
 * Describes the notices posted into a conversation, with the kind written as a word and the fields
 * that a kind does not use left out.
 */
#include "model/conversations/notice.hpp"

namespace zenip::model {

using namespace record;

const Enum& describe(Tag<NoticeKind>) {
  static const Enum e = enumeration<NoticeKind>(
      "NoticeKind", {"joined", "left", "forwarded", "redirected", "withheld", "permission", "learned",
                     "not_learned", "switched", "stopped", "not_switched"});
  return e;
}

const Struct& describe(Tag<Notice>) {
  using N = Notice;
  // A joined notice comes down to kind, agent and at. For learned the agent is an empty string,
  // yet its key stays, since the field has no omit flag.
  static const Struct s = structure("Notice", {
      field<&N::kind>("kind"),
      field<&N::agent>("agent"),
      field<&N::to>("to", omit_absent),
      field<&N::message>("message", omit_absent),
      field<&N::permission>("permission", omit_absent),
      field<&N::released>("released", omit_absent),
      field<&N::rules>("rules", defaulted, omit_empty),
      field<&N::change>("change", omit_absent),
      field<&N::at>("at"),
  });
  return s;
}

bool Notice::operator==(const Notice&) const = default;

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::NoticeKind);
ZENIP_CODEC_MADE_HERE(zenip::model::Notice);
