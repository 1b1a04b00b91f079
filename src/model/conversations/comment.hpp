#pragma once
// A conversation about a document: its first message and, at the same time, the
// holder of the whole conversation's state, its replies, its notices and what the
// server keeps about it. Its id ("c412") names the conversation everywhere.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "core/time.hpp"
#include "model/shared/agent.hpp"
#include "model/shared/attachment.hpp"
#include "model/shared/code_mark.hpp"
#include "model/shared/condition.hpp"
#include "model/dictation/dictation.hpp"
#include "model/conversations/notice.hpp"
#include "model/shared/reference.hpp"
#include "model/conversations/reply.hpp"

namespace zenip::model {

// `pending`: the human's message on a review page, held back until the review is sent.
enum class CommentStatus { open, resolved, pending };
const record::Enum& describe(record::Tag<CommentStatus>);

// A place of the conversation (named by its first message) resolved on its own.
struct ResolvedPlace {
  std::string message;  // the conversation's id or a reply's id
  time::Timestamp at;
  bool operator==(const ResolvedPlace&) const = default;
};
const record::Struct& describe(record::Tag<ResolvedPlace>);

struct Comment {
  ZENIP_RECORD_MEMBERS(Comment);
  std::string id;           // "c" and the store's comment counter
  std::string document_id;  // "d3"
  std::optional<std::string> session_id;
  std::vector<ContextEntry> context;  // empty: the whole book; written also when empty
  std::optional<std::string> open_page;  // the page that was open, not chosen
  std::vector<Reference> refs;
  std::vector<CodeMark> code_marks;
  Author author = Author::user;
  std::string body;  // markdown
  std::optional<std::string> title;
  CommentStatus status = CommentStatus::open;
  bool auto_resolve = false;  // the agent may resolve it once done
  std::vector<Attachment> attachments;
  time::Timestamp created_at;
  time::Timestamp updated_at;
  std::uint64_t revision = 0;  // the document's revision when the conversation started
  Boxed<AgentIdentity> agent;  // rarely present: on the heap
  std::optional<std::string> collaborator;
  std::vector<std::string> to;
  std::optional<std::string> reply_to;
  std::vector<std::string> suggestions;
  std::vector<Reply> replies;  // oldest first; written also when empty
  std::vector<Notice> notices;
  std::vector<dictation::RuleQuestion> rule_questions;
  std::vector<ResolvedPlace> resolved_places;
  std::optional<time::Timestamp> seen_at;
  std::optional<time::Timestamp> edited_at;
  std::optional<time::Timestamp> answered_at;
  std::optional<time::Timestamp> resolved_at;
  std::vector<Asked> asked;  // checks sent since the latest message, oldest first
  bool no_check_ins = false;
  bool operator==(const Comment&) const;
};
const record::Struct& describe(record::Tag<Comment>);

}  // namespace zenip::model

// Their codecs are made in model/conversations/comment.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CommentStatus);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ResolvedPlace);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Comment);
