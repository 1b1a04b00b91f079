#pragma once
// The pieces the status of a conversation is built from, shared by the rules of the
// human's turn (conversation_status.cpp), of the agent's answer
// (agent_reply_status.cpp) and of check-ins (check_in_steps.cpp). Internal to
// server/statuses; everything works on records the caller holds under the state lock.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/agents/collaborator.hpp"
#include "model/conversations/comment.hpp"
#include "model/conversations/conversation_status.hpp"
#include "server/statuses/conversation_status.hpp"
#include "waits/wait_span.hpp"

namespace zenip::server::status {

// Whom a status is about: pointers into the records the caller holds under the state
// lock, so that naming the who copies nothing; the status copies the agent once.
struct StatusWho {
  const std::string* delegate = nullptr;  // the collaborator's name when it is a delegate
  const std::string* name = nullptr;      // the collaborator's name
  const model::AgentIdentity* agent = nullptr;
};
StatusWho who_of_collaborator(const model::Collaborator& collaborator);
StatusWho who_of(const model::Collaborator* collaborator, const model::AgentIdentity* snapshot);
StatusWho who_of_session(const model::Session* session);
std::string who_display_name(const StatusWho& who);

// The thread's latest message: its last reply, else its first message.
struct LatestMessage {
  std::string id;
  model::Author author = model::Author::user;
  bool working = false;
  time::Timestamp created_at;
  const std::vector<std::string>* to = nullptr;
  std::optional<std::string> collaborator;
  const model::AgentIdentity* agent = nullptr;
  const std::string* body = nullptr;
  const std::vector<model::Reference>* refs = nullptr;
  std::optional<std::string> waiting;
  const std::vector<model::Condition>* until = nullptr;  // null for a first message
  std::optional<std::uint64_t> within;
};
LatestMessage latest_message(const model::Comment& thread);

model::ConversationStatus new_status(model::ConversationState state, model::ConversationGroup group,
                                     std::optional<std::string> label, time::Timestamp since, std::string text);
void set_status_who(model::ConversationStatus& status, model::ConversationActivity activity, const StatusWho& who);
// The who's agent and delegate name, copied into the status.
void copy_who(model::ConversationStatus& status, const StatusWho& who);

// The first present collaborator of that name, else the last that left with it.
const model::Collaborator* collaborator_named(const model::Session* session, const std::optional<std::string>& name);

time::Timestamp quiet_since(const model::Collaborator* collaborator, time::Timestamp latest);
bool check_ins_apply(const model::Collaborator* collaborator, const model::Comment& thread,
                     const StatusContext& context);
std::optional<time::Timestamp> human_latest_time(const model::Comment& thread);
std::string clock_time(const StatusContext& context, time::Timestamp at);

// The clock as the rules read it: whether `span` (or `minutes` wait minutes) passed
// since `since`; while not, the moment it will is noted in the context.
bool waited_for(const StatusContext& context, time::Timestamp since, waits::Span span);
bool waited(const StatusContext& context, time::Timestamp since, std::uint64_t minutes);
// Notes a moment at which the status being worked out changes by time alone.
void note_change(const StatusContext& context, time::Timestamp at);

// What a prompt reminds the agent of.
struct WaitReason {
  enum class Kind { working_rested, human_wrote, waits_in_words, past_limit, happened };
  Kind kind = Kind::human_wrote;
  time::Timestamp at;         // the message's time, or when the condition was met
  std::string words;          // the message id, the waiting text, the descriptions or the met text
  std::uint64_t minutes = 0;  // the limit's whole minutes
};

model::ConversationStatus check_in_step(model::ConversationStatus status, const StatusWho& who,
                                        time::Timestamp reference, std::uint64_t first_minutes,
                                        const WaitReason& reason, const model::Comment& thread,
                                        const StatusContext& context);
model::ConversationStatus nudge_step(time::Timestamp met_at, const std::string& met_text,
                                     const model::Comment& thread, const model::Collaborator* collaborator,
                                     const StatusWho& who, const StatusContext& context);
// The "Quiet" status of a wait past its limit, with its expiry notice or check-ins.
model::ConversationStatus expiry_step(model::ConversationStatus status, const StatusWho& who,
                                      time::Timestamp reference, const WaitReason& reason,
                                      const model::Comment& thread, const StatusContext& context);
std::optional<model::Due> due_check_prompt(const model::Ask& ask, const StatusWho& who, const WaitReason& reason,
                                           const model::Comment& thread, const StatusContext& context);

// The status of a thread whose latest message is an agent's.
model::ConversationStatus agent_reply_status(const model::Comment& thread, const LatestMessage& latest,
                                             const StatusContext& context);

}  // namespace zenip::server::status
