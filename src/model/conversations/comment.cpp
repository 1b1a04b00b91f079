/*
 * Maps a conversation and its parts to the names and keys of their record form, and makes their
 * codecs and the conversation's comparison for the whole program. The tables are built on the
 * first call and then shared by reference; the unnamed Tag argument only selects the overload.
 */
#include "model/conversations/comment.hpp"

namespace zenip::model {

using namespace record;

const Enum& describe(Tag<CommentStatus>) {
  // The texts are matched to the enumerators by position: open is 0, resolved 1, pending 2. A new
  // enumerator needs its text at the same place in this list.
  static const Enum e = enumeration<CommentStatus>("CommentStatus", {"open", "resolved", "pending"});
  return e;
}

const Struct& describe(Tag<ResolvedPlace>) {
  static const Struct s = structure("ResolvedPlace", {
      field<&ResolvedPlace::message>("message"),
      field<&ResolvedPlace::at>("at"),
  });
  return s;
}

const Struct& describe(Tag<Comment>) {
  using C = Comment;
  // The omit flags decide which keys a plain conversation lacks. With no refs, no session and
  // auto_resolve false, those three keys are left out, while context and replies, which have no
  // omit_empty, still appear as empty lists.
  static const Struct s = structure("Comment", {
      field<&C::id>("id"),
      field<&C::document_id>("document_id"),
      field<&C::session_id>("session_id", omit_absent),
      field<&C::context>("context", defaulted),
      field<&C::open_page>("open_page", omit_absent),
      field<&C::refs>("refs", defaulted, omit_empty),
      field<&C::code_marks>("code_marks", defaulted, omit_empty),
      field<&C::author>("author"),
      field<&C::body>("body"),
      field<&C::title>("title", omit_absent),
      field<&C::status>("status"),
      field<&C::auto_resolve>("auto_resolve", defaulted, omit_false),
      field<&C::attachments>("attachments", defaulted, omit_empty),
      field<&C::created_at>("created_at"),
      field<&C::updated_at>("updated_at"),
      field<&C::revision>("revision", defaulted),
      field<&C::agent>("agent", omit_absent),
      field<&C::collaborator>("collaborator", omit_absent),
      field<&C::to>("to", defaulted, omit_empty),
      field<&C::reply_to>("reply_to", omit_absent),
      field<&C::suggestions>("suggestions", defaulted, omit_empty),
      field<&C::replies>("replies", defaulted),
      field<&C::notices>("notices", defaulted, omit_empty),
      field<&C::rule_questions>("rule_questions", defaulted, omit_empty),
      field<&C::resolved_places>("resolved_places", defaulted, omit_empty),
      field<&C::seen_at>("seen_at", omit_absent),
      field<&C::edited_at>("edited_at", omit_absent),
      field<&C::answered_at>("answered_at", omit_absent),
      field<&C::resolved_at>("resolved_at", omit_absent),
      field<&C::asked>("asked", defaulted, omit_empty),
      field<&C::no_check_ins>("no_check_ins", defaulted, omit_false),
  });
  return s;
}

ZENIP_RECORD_MEMBERS_MADE_HERE(Comment);
// Compares every member, so two conversations that differ only in seen_at are unequal. A member
// added to the struct joins this comparison by itself, but reaches the record form only with a row
// in the table above.
bool Comment::operator==(const Comment&) const = default;

}  // namespace zenip::model

// The header tells other units that these codecs are made here alone, so a type added to its list
// needs a line here as well.
ZENIP_CODEC_MADE_HERE(zenip::model::CommentStatus);
ZENIP_CODEC_MADE_HERE(zenip::model::ResolvedPlace);
ZENIP_CODEC_MADE_HERE(zenip::model::Comment);
