#pragma once
// The messages of a conversation after its first one (`Reply`), who wrote a message
// (`Author`, also the first message's), and how far the human has read a
// conversation (`Seen`).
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
#include "model/shared/reference.hpp"

namespace zenip::model {

// The human, or an agent (which one: the message's `collaborator` and `agent`).
enum class Author { user, agent };
const record::Enum& describe(record::Tag<Author>);

struct Reply {
  ZENIP_RECORD_MEMBERS(Reply);
  std::string id;  // "r" and the store's reply counter, "r87"
  Author author = Author::user;
  std::string body;  // markdown with [n] marks for references and code marks
  time::Timestamp created_at;
  bool working = false;                    // the agent took the task on and works on it
  std::optional<std::string> waiting;      // what the agent waits for, read after "waits for"
  std::optional<std::uint64_t> waiting_for;  // seconds the agent said the wait takes
  std::vector<Condition> until;            // conditions the server checks itself
  std::optional<std::uint64_t> within;     // seconds the conditions may take
  std::vector<Attachment> attachments;
  std::vector<Reference> refs;
  std::vector<CodeMark> code_marks;
  Boxed<AgentIdentity> agent;  // rarely present: on the heap
  std::optional<std::string> collaborator;
  std::vector<std::string> to;  // empty: the lead gets it
  std::optional<std::string> reply_to;
  std::vector<std::string> suggestions;  // answers the human can send with one click
  std::optional<time::Timestamp> edited_at;
  std::optional<time::Timestamp> answered_at;
  bool github = false;  // stands in the pull request's review on GitHub
  bool operator==(const Reply&) const;
};
const record::Struct& describe(record::Tag<Reply>);

// The time up to which the human has read a conversation.
struct Seen {
  std::string comment;
  time::Timestamp seen_at;
  bool operator==(const Seen&) const = default;
};
const record::Struct& describe(record::Tag<Seen>);

}  // namespace zenip::model

// Their codecs are made in model/conversations/reply.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Author);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Reply);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Seen);
