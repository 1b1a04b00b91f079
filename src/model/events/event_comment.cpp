/*
 * Describes the payloads about conversations, read marks, answers and check-in questions, and
 * strips a conversation down for the event log. The descriptions are built on first use and then
 * shared. `logged_copy` recognises the payloads that carry a conversation by their `comment`
 * member and passes that conversation to `reduce_for_log`.
 */
#include "model/events/event_comment.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<CommentAdded>) {
  static const Struct s = variant_structure("EventPayload::CommentAdded", {
      field<&CommentAdded::comment>("comment"),
  });
  return s;
}

const Struct& describe(Tag<CommentReplied>) {
  // The new reply has its own field beside the conversation. It thus survives in the logged copy,
  // where the conversation's `replies` are cleared.
  static const Struct s = variant_structure("EventPayload::CommentReplied", {
      field<&CommentReplied::comment>("comment"),
      field<&CommentReplied::reply>("reply"),
  });
  return s;
}

const Struct& describe(Tag<CommentResolved>) {
  static const Struct s = variant_structure("EventPayload::CommentResolved", {
      field<&CommentResolved::comment>("comment"),
  });
  return s;
}

const Struct& describe(Tag<CommentUpdated>) {
  static const Struct s = variant_structure("EventPayload::CommentUpdated", {
      field<&CommentUpdated::comment>("comment"),
  });
  return s;
}

const Struct& describe(Tag<CommentDiscarded>) {
  static const Struct s = variant_structure("EventPayload::CommentDiscarded", {
      field<&CommentDiscarded::comment>("comment"),
  });
  return s;
}

const Struct& describe(Tag<CommentsSeen>) {
  static const Struct s = variant_structure("EventPayload::CommentsSeen", {
      field<&CommentsSeen::seen>("seen"),
  });
  return s;
}

const Struct& describe(Tag<QuestionsAnswered>) {
  using Q = QuestionsAnswered;
  // `page`, `path` and `again` are `defaulted` with no omit option: they are written even when
  // empty or false, but a record without them can be read. The four boxed strings are left out
  // when absent, so a block on a page may have none of them.
  static const Struct s = variant_structure("EventPayload::QuestionsAnswered", {
      field<&Q::page>("page", defaulted),
      field<&Q::block>("block"),
      field<&Q::id>("id"),
      field<&Q::path>("path", defaulted),
      field<&Q::thread>("thread", omit_absent),
      field<&Q::message>("message", omit_absent),
      field<&Q::to>("to", omit_absent),
      field<&Q::reply_in>("reply_in", omit_absent),
      field<&Q::again>("again", defaulted),
      field<&Q::answers>("answers"),
  });
  return s;
}

const Struct& describe(Tag<AskedEvent>) {
  // The name here is "Asked" though the type is `AskedEvent`, because `Asked` is already the
  // record a conversation keeps.
  static const Struct s = variant_structure("EventPayload::Asked", {
      field<&AskedEvent::to>("to"),
      field<&AskedEvent::threads>("threads"),
      field<&AskedEvent::lines>("lines"),
  });
  return s;
}

// Works in place, and a second call changes nothing. Members not listed here stay, among them
// `status`, which a logged `CommentResolved` needs to tell resolved from reopened. A large member
// added to `Comment` goes into the log in full unless it is cleared here.
void reduce_for_log(Comment& comment) {
  comment.body.clear();
  comment.refs.clear();
  comment.code_marks.clear();
  comment.attachments.clear();
  comment.replies.clear();
  comment.notices.clear();
  comment.rule_questions.clear();
  comment.agent.reset();
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::CommentAdded);
ZENIP_CODEC_MADE_HERE(zenip::model::CommentReplied);
ZENIP_CODEC_MADE_HERE(zenip::model::CommentResolved);
ZENIP_CODEC_MADE_HERE(zenip::model::CommentUpdated);
ZENIP_CODEC_MADE_HERE(zenip::model::CommentDiscarded);
ZENIP_CODEC_MADE_HERE(zenip::model::CommentsSeen);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsAnswered);
ZENIP_CODEC_MADE_HERE(zenip::model::AskedEvent);
