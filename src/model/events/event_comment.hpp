#pragma once
// Event payloads about conversations: the five kinds that carry a whole conversation,
// the human's read marks, the answers of a questions block and the server's check-in
// questions to an agent. Each is a variant of EventPayload (model/events/event.hpp).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/held.hpp"
#include "core/record.hpp"
#include "model/conversations/comment.hpp"
#include "model/questions/question.hpp"
#include "model/conversations/reply.hpp"

namespace zenip::model {

// "comment_added": a conversation was opened with its first message.
struct CommentAdded {
  zenip::Held<Comment> comment;
  bool operator==(const CommentAdded&) const = default;
};
const record::Struct& describe(record::Tag<CommentAdded>);

// "comment_replied": the conversation after the reply, and the reply.
struct CommentReplied {
  zenip::Held<Comment> comment;
  zenip::Held<Reply> reply;
  bool operator==(const CommentReplied&) const = default;
};
const record::Struct& describe(record::Tag<CommentReplied>);

// "comment_resolved": resolved or opened again; `comment.status` tells which.
struct CommentResolved {
  zenip::Held<Comment> comment;
  bool operator==(const CommentResolved&) const = default;
};
const record::Struct& describe(record::Tag<CommentResolved>);

// "comment_updated": anything else about a conversation changed.
struct CommentUpdated {
  zenip::Held<Comment> comment;
  bool operator==(const CommentUpdated&) const = default;
};
const record::Struct& describe(record::Tag<CommentUpdated>);

// "comment_discarded": a pending comment left the store, as it was.
struct CommentDiscarded {
  zenip::Held<Comment> comment;
  bool operator==(const CommentDiscarded&) const = default;
};
const record::Struct& describe(record::Tag<CommentDiscarded>);

// "comments_seen" (transient): conversations whose read mark moved forward.
struct CommentsSeen {
  std::vector<Seen> seen;
  bool operator==(const CommentsSeen&) const = default;
};
const record::Struct& describe(record::Tag<CommentsSeen>);

// "questions_answered": the human sent the answers of a questions block.
struct QuestionsAnswered {
  std::string page;   // empty for a block in a message whose context names no page
  std::string block;  // the block's key; in a message its number among the message's blocks
  std::string id;     // the block's own id
  std::filesystem::path path;  // the page's file; empty for a block in a message
  // On the heap: each event of the log takes the room of its largest kind.
  zenip::Boxed<std::string> thread;    // the conversation of the message holding the block
  zenip::Boxed<std::string> message;   // that message
  zenip::Boxed<std::string> to;        // the agent the answers are for
  zenip::Boxed<std::string> reply_in;  // where the agent is to say what it did
  bool again = false;  // answers sent before were changed; `answers` holds the changed ones
  std::vector<Answered> answers;
  bool operator==(const QuestionsAnswered&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsAnswered>);

// "asked": the quiet-conversation check asks an agent about threads. (The record a
// conversation keeps for each check is `Asked`, model/shared/condition.hpp.)
struct AskedEvent {
  std::string to;
  std::vector<std::string> threads;
  std::vector<std::string> lines;  // one per thread, in the order of `threads`
  bool operator==(const AskedEvent&) const = default;
};
const record::Struct& describe(record::Tag<AskedEvent>);

// The copy of a conversation the event log keeps: no body, references, code marks,
// attachments, replies, notices, rule questions or agent; everything else as it is.
void reduce_for_log(Comment& comment);

}  // namespace zenip::model

// Their codecs are made in model/events/event_comment.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CommentAdded);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CommentReplied);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CommentResolved);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CommentUpdated);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CommentDiscarded);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CommentsSeen);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsAnswered);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AskedEvent);
