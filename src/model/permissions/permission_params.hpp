#pragma once
// The parameter records of the permission methods, shared by the server that reads
// them and the hook that writes them.
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"
#include "model/shared/agent.hpp"
#include "model/shared/permission.hpp"

namespace zenip::model {

// `permission.ask`: an agent tool asks for a tool use (read as "AskParams").
struct PermissionAskParams {
  AgentIdentity caller;
  std::optional<std::string> session_id;  // the agent tool's own session id
  std::optional<std::string> agent_id;    // the agent tool's id of an asking subagent
  std::optional<std::string> key;         // names the request across attempts and restarts
  std::string tool;
  std::optional<std::string> summary;
  json::value input;  // null when none
  std::vector<PermissionOption> options;
  bool operator==(const PermissionAskParams&) const = default;
};
const record::Struct& describe(record::Tag<PermissionAskParams>);

// `permission.list` (read as "ListParams").
struct PermissionListParams {
  std::optional<std::string> session;
  AgentIdentity caller;
  bool operator==(const PermissionListParams&) const = default;
};
const record::Struct& describe(record::Tag<PermissionListParams>);

// `permission.decide`, the human's answer (read as "DecideParams").
struct PermissionDecideParams {
  std::string id;
  std::string option;
  std::optional<std::string> message;
  bool operator==(const PermissionDecideParams&) const = default;
};
const record::Struct& describe(record::Tag<PermissionDecideParams>);

// `permission.withdraw`: the hook takes its request back.
struct WithdrawParams {
  std::string key;
  bool operator==(const WithdrawParams&) const = default;
};
const record::Struct& describe(record::Tag<WithdrawParams>);

}  // namespace zenip::model

// Their codecs are made in model/permissions/permission_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PermissionAskParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PermissionListParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PermissionDecideParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::WithdrawParams);
