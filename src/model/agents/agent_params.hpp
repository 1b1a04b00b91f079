#pragma once
// Parameter records of the methods about the agents of a session: attaching and
// detaching, reporting activity, and the `agent.*` register (add, list, remove,
// assign, forward, screen, hook, unanswered). `caller` is the calling process's
// identity, which the command line sends with every request; a left-out `caller` is
// the empty identity, a null one is refused. Each reads from an object by key or
// from an array by position, in the declared order.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"
#include "model/shared/agent.hpp"

namespace zenip::model {

// `session.attach`.
struct SessionAttachParams {
  std::optional<std::string> target;
  // The herdr pane the transport reaches the agent in (a value holding ":", or the
  // pane `agent_info` says the agent runs in); otherwise the agent's own id from
  // outside herdr, which gets no pushes.
  std::string agent;
  Transport transport = Transport::herdr;
  std::vector<std::string> kinds;
  AgentIdentity agent_info;
  std::optional<std::string> name;
  std::optional<std::string> parent;
  std::optional<std::string> thread;
  std::optional<std::string> task;
  bool operator==(const SessionAttachParams&) const = default;
};
const record::Struct& describe(record::Tag<SessionAttachParams>);

// `session.detach`.
struct DetachParams {
  std::optional<std::string> target;
  std::optional<std::string> name;
  AgentIdentity agent;  // the caller
  bool operator==(const DetachParams&) const = default;
};
const record::Struct& describe(record::Tag<DetachParams>);

// `session.activity`.
struct ActivityParams {
  std::optional<std::string> target;
  std::optional<std::string> document;
  std::optional<std::string> page;
  std::optional<std::string> note;
  AgentIdentity agent;
  std::optional<std::string> as;
  bool operator==(const ActivityParams&) const = default;
};
const record::Struct& describe(record::Tag<ActivityParams>);

// `agent.add` (named AddParams in errors).
struct AgentAddParams {
  std::optional<std::string> session;
  std::string name;
  AgentIdentity agent;  // the new agent's
  std::optional<std::string> task;
  std::optional<std::string> thread;
  std::optional<std::filesystem::path> worktree;
  AgentIdentity caller;
  bool operator==(const AgentAddParams&) const = default;
};
const record::Struct& describe(record::Tag<AgentAddParams>);

// `agent.list` (ListParams).
struct AgentListParams {
  std::optional<std::string> session;
  AgentIdentity caller;
  bool operator==(const AgentListParams&) const = default;
};
const record::Struct& describe(record::Tag<AgentListParams>);

// `agent.remove` (RemoveParams).
struct AgentRemoveParams {
  std::optional<std::string> session;
  std::string name;
  bool operator==(const AgentRemoveParams&) const = default;
};
const record::Struct& describe(record::Tag<AgentRemoveParams>);

// `agent.assign`.
struct AssignParams {
  std::optional<std::string> session;
  std::string name;
  std::string thread;
  bool operator==(const AssignParams&) const = default;
};
const record::Struct& describe(record::Tag<AssignParams>);

// `agent.forward`.
struct ForwardParams {
  std::string comment;
  std::string to;
  AgentIdentity caller;
  bool operator==(const ForwardParams&) const = default;
};
const record::Struct& describe(record::Tag<ForwardParams>);

// `agent.screen`.
struct ScreenParams {
  std::string session;
  std::string name;
  bool operator==(const ScreenParams&) const = default;
};
const record::Struct& describe(record::Tag<ScreenParams>);

// `agent.hook`.
struct HookParams {
  std::string event;
  json::value input;  // the agent tool's hook input, kept whole
  AgentIdentity caller;
  bool operator==(const HookParams&) const = default;
};
const record::Struct& describe(record::Tag<HookParams>);

// `agent.unanswered`.
struct UnansweredParams {
  AgentIdentity caller;
  std::optional<std::string> session_id;
  bool operator==(const UnansweredParams&) const = default;
};
const record::Struct& describe(record::Tag<UnansweredParams>);

}  // namespace zenip::model

// Their codecs are made in model/agents/agent_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SessionAttachParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DetachParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ActivityParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentAddParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentListParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentRemoveParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AssignParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ForwardParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ScreenParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::HookParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::UnansweredParams);
