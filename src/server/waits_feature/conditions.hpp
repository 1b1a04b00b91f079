#pragma once
// Wait conditions against the live server: a condition's text read into what it
// awaits (run, queue, repository, pull request, questions block, page property,
// thread looked up), and a stored condition checked, with the sentence that tells the
// agent what happened. The forms themselves are waits/condition_form.hpp.
//
// Both are called without the state lock: they take it briefly where they read the
// live store (session copies come in the context). Reading fails with the message the
// agent sees; checking never fails, whatever cannot be read counts as not met.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/time.hpp"
#include "git/choice.hpp"
#include "model/shared/condition.hpp"
#include "model/documents/document.hpp"
#include "model/shared/reference.hpp"
#include "model/sessions/session.hpp"

namespace zenip::server {

class ServerState;

// What a condition is read and checked against.
struct WaitContext {
  model::Document document;                            // the thread's document
  std::string thread;                                  // the thread's id
  std::optional<model::Session> session;               // the thread's session, a copy
  std::optional<std::string> agent;                    // the waiting agent's name there
  std::optional<std::filesystem::path> working_folder; // where the waiting agent works
};

// A condition found true.
struct ConditionCheck {
  time::Timestamp at;
  std::string text;               // the sentence for the agent
  std::optional<std::string> by;  // who brought it about (property conditions)
};

model::Awaited parse_wait_condition(ServerState& state, std::string_view text, const WaitContext& context,
                                    time::Timestamp now);

std::optional<ConditionCheck> check_wait_condition(ServerState& state, const model::Condition& condition,
                                                   const WaitContext& context, time::Timestamp since,
                                                   time::Timestamp now);

// The top folder of the git repository holding the working folder. Fails "zenip does
// not know where you work" or "<folder> is not inside a git repository".
std::filesystem::path repository_where_you_work(const git::GitChoice& git,
                                                const std::optional<std::filesystem::path>& folder);

// What a reply's wait conditions come to.
struct ReplyWaits {
  std::vector<model::Condition> conditions;
  std::vector<std::string> undeclared;  // "<property> <value>" the book does not offer
  std::optional<std::string> waiting;   // the waiting text, only without conditions
};

struct ReplyWaitRequest {
  bool agent_author = false;
  std::optional<std::string> waiting;
  std::vector<std::string> until;
  const model::Document* document = nullptr;
  std::optional<std::string> session_id;
  std::string thread;
  std::optional<std::string> collaborator;
  std::optional<std::filesystem::path> working_folder;
  const std::vector<model::Reference>* refs = nullptr;
};

// The reply's conditions read and checked at once (met ones stored met). Fails with
// the flag's message when an agent gives `until` while the flag `wait_conditions` is
// off, or with the first condition that does not read.
ReplyWaits reply_wait_conditions(ServerState& state, const ReplyWaitRequest& request);

}  // namespace zenip::server
