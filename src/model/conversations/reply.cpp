/*
 * Describes replies, their authors and the read marks for the record layer, and holds the member
 * functions of Reply that its header only declares. Reply takes its author's word from the Author
 * description, while Seen stands apart and ties a conversation to a time.
 */
#include "model/conversations/reply.hpp"

namespace zenip::model {

using namespace record;

const Enum& describe(Tag<Author>) {
  static const Enum e = enumeration<Author>("Author", {"user", "agent"});
  return e;
}

const Struct& describe(Tag<Reply>) {
  using R = Reply;
  // A plain reply is written with id, author, body and created_at alone, as the other fields are
  // all left out when absent, false or empty. A waiting_for of 0 seconds is present and so is
  // kept.
  static const Struct s = structure("Reply", {
      field<&R::id>("id"),
      field<&R::author>("author"),
      field<&R::body>("body"),
      field<&R::created_at>("created_at"),
      field<&R::working>("working", defaulted, omit_false),
      field<&R::waiting>("waiting", omit_absent),
      field<&R::waiting_for>("waiting_for", omit_absent),
      field<&R::until>("until", defaulted, omit_empty),
      field<&R::within>("within", omit_absent),
      field<&R::attachments>("attachments", defaulted, omit_empty),
      field<&R::refs>("refs", defaulted, omit_empty),
      field<&R::code_marks>("code_marks", defaulted, omit_empty),
      field<&R::agent>("agent", omit_absent),
      field<&R::collaborator>("collaborator", omit_absent),
      field<&R::to>("to", defaulted, omit_empty),
      field<&R::reply_to>("reply_to", omit_absent),
      field<&R::suggestions>("suggestions", defaulted, omit_empty),
      field<&R::edited_at>("edited_at", omit_absent),
      field<&R::answered_at>("answered_at", omit_absent),
      field<&R::github>("github", defaulted, omit_false),
  });
  return s;
}

const Struct& describe(Tag<Seen>) {
  static const Struct s = structure("Seen", {
      field<&Seen::comment>("comment"),
      field<&Seen::seen_at>("seen_at"),
  });
  return s;
}

// Pairs with ZENIP_RECORD_MEMBERS inside the struct and, unlike the codec lines below, stands
// within the namespace, where the bare name Reply resolves.
ZENIP_RECORD_MEMBERS_MADE_HERE(Reply);
bool Reply::operator==(const Reply&) const = default;

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::Author);
ZENIP_CODEC_MADE_HERE(zenip::model::Reply);
ZENIP_CODEC_MADE_HERE(zenip::model::Seen);
