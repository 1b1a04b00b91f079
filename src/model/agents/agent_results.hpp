#pragma once
// The answers of the `agent.*` register: the agent added, listed or removed, a thread
// assigned, a message passed on, an agent's pane read, a hook's report and the threads
// an agent left working on without an answer.
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/agents/collaborator.hpp"

namespace zenip::model {

// agent.add: the session's name and the collaborator as added.
struct AgentAddResult {
  std::string session;
  Collaborator collaborator;
  bool operator==(const AgentAddResult&) const = default;
};
const record::Struct& describe(record::Tag<AgentAddResult>);

// agent.list: the session's name and its collaborators.
struct AgentListResult {
  std::string session;
  std::vector<Collaborator> collaborators;
  bool operator==(const AgentListResult&) const = default;
};
const record::Struct& describe(record::Tag<AgentListResult>);

// agent.remove: the name removed and the agent of that name still active after it,
// null once none is.
struct AgentRemoveResult {
  std::string removed;
  std::optional<Collaborator> collaborator;
  bool operator==(const AgentRemoveResult&) const = default;
};
const record::Struct& describe(record::Tag<AgentRemoveResult>);

// agent.assign.
struct AgentAssignResult {
  std::string name;
  std::string thread;
  bool operator==(const AgentAssignResult&) const = default;
};
const record::Struct& describe(record::Tag<AgentAssignResult>);

// agent.forward: the message passed on, the agent its push reached (and the subagent
// it is for), and how the push ended: delivered, held back, or failed with `error`.
struct AgentForwardResult {
  std::string forwarded;
  std::string to;
  std::optional<std::string> for_subagent;
  bool delivered = false;
  bool held = false;
  std::optional<std::string> error;
  bool operator==(const AgentForwardResult&) const = default;
};
const record::Struct& describe(record::Tag<AgentForwardResult>);

// agent.screen: the pane's text, or null and why it could not be read.
struct AgentScreenResult {
  std::optional<std::string> screen;
  std::optional<std::string> error;
  bool operator==(const AgentScreenResult&) const = default;
};
const record::Struct& describe(record::Tag<AgentScreenResult>);

// agent.hook: whether the report reached an agent of a live session.
struct AgentHookResult {
  bool handled = false;
  bool operator==(const AgentHookResult&) const = default;
};
const record::Struct& describe(record::Tag<AgentHookResult>);

// A thread the agent's last reply says it works on, with nothing since.
struct UnansweredThread {
  std::string id;
  std::optional<std::string> title;   // null when the thread has none
  std::optional<std::string> waited;  // what the reply waits for, or null
  bool operator==(const UnansweredThread&) const = default;
};
const record::Struct& describe(record::Tag<UnansweredThread>);

// agent.unanswered: empty texts and no threads for a caller that is no agent of a
// live session.
struct AgentUnansweredResult {
  std::string session;
  std::string name;
  std::vector<UnansweredThread> threads;
  bool operator==(const AgentUnansweredResult&) const = default;
};
const record::Struct& describe(record::Tag<AgentUnansweredResult>);

}  // namespace zenip::model

// Their codecs are made in model/agents/agent_results.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentAddResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentListResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentRemoveResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentAssignResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentForwardResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentScreenResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentHookResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::UnansweredThread);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentUnansweredResult);
