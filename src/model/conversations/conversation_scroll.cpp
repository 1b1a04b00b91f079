/*
 * Describes the two forms of a saved scroll position: the word "end", or an object that places a
 * message against the panel's top edge. The union over them has no tag, so a value's own shape
 * must tell the forms apart.
 */
#include "model/conversations/conversation_scroll.hpp"

namespace zenip::model {

using namespace record;

const Enum& describe(Tag<ConversationEnd>) {
  static const Enum e = enumeration<ConversationEnd>("ConversationEnd", {"end"});
  return e;
}

const Struct& describe(Tag<ConversationPlace>) {
  using P = ConversationPlace;
  // A share of 0.25 means a quarter of the message is above the edge.
  static const Struct s = structure("ConversationPlace", {
      field<&P::message>("message"),
      field<&P::path>("path", defaulted),
      field<&P::part>("part", defaulted),
      field<&P::share>("share"),
      field<&P::offset>("offset", omit_absent),
      field<&P::width>("width", omit_absent),
  });
  return s;
}

const Union& describe(Tag<ConversationScroll>) {
  static const Union u = untagged<ConversationScroll>("ConversationScroll");
  return u;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::ConversationEnd);
ZENIP_CODEC_MADE_HERE(zenip::model::ConversationPlace);
ZENIP_CODEC_MADE_HERE(zenip::model::ConversationScroll);
