#pragma once
// The traces dictation leaves in conversations: rule questions under a dictated
// message, the notices of learned and declined fixes, and what a clean-up reads of
// the state (a conversation's last texts, a book's vocabulary). Every change runs the
// commit step and sends `comment_updated` with the whole conversation.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/dictation/dictation.hpp"
#include "model/conversations/notice.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::dictation {

// The question's heard equals `heard` when both are fully lower-cased, and its correct
// equals `correct` exactly.
bool rule_question_matches(const model::dictation::RuleQuestion& question, std::string_view heard,
                           std::string_view correct);

// Takes the first matching question of the message off its conversation, and every
// matching question off every conversation; none when the message has none (the
// commit step still runs).
std::optional<model::dictation::RuleQuestion> handle_dictation_decide(ServerState& state,
                                                                      std::string_view conversation,
                                                                      std::string_view message,
                                                                      std::string_view heard,
                                                                      std::string_view correct);

// Appends the questions the conversation does not hold yet. Nothing for an empty list;
// fails with "no conversation <id>".
void add_rule_questions(ServerState& state, std::string_view conversation,
                        const std::vector<model::dictation::RuleQuestion>& questions);

// Adds the fixes to the conversation's notice of that kind on that message, or posts
// one. Nothing for an empty list; fails with "no conversation <id>".
void post_rule_notice(ServerState& state, std::string_view conversation, std::string_view message,
                      model::NoticeKind kind, const std::vector<model::dictation::Replacement>& rules);

// The bodies of the conversation's first message and replies, the last `count` of them.
std::vector<std::string> recent_conversation_texts(ServerState& state, std::string_view conversation,
                                                   std::size_t count);

// The book's dictionary words, then its own names; empty and repeated (fully
// lower-cased) entries dropped. Empty for an unknown document or one that is no book.
std::vector<std::string> document_vocabulary(ServerState& state, std::string_view document);

}  // namespace zenip::server::dictation
