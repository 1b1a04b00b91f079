#pragma once
// Parameter records of the methods that steer running agents: starting one beside the
// lead (`agent.start`), stopping or switching one (`agent.control`), asking what can be
// switched (`agent.controls`) and listing the agent tools installed (`agent.products`).
// The command line writes them and the server reads them, by key or by position.
#include <optional>
#include <string>

#include "core/record.hpp"
#include "model/shared/agent.hpp"

namespace zenip::model {

// `agent.control`.
struct ControlParams {
  std::optional<std::string> session;
  std::string name;
  std::string action;  // set or stop
  std::optional<std::string> model;
  std::optional<std::string> effort;
  std::optional<std::string> permission;
  std::optional<std::string> thread;
  AgentIdentity caller;
  bool operator==(const ControlParams&) const = default;
};
const record::Struct& describe(record::Tag<ControlParams>);

// `agent.start` (its record is named StartParams in errors).
struct AgentStartParams {
  std::optional<std::string> session;
  std::string product;
  std::optional<std::string> model;
  std::optional<std::string> effort;
  std::optional<std::string> permission;
  std::optional<std::string> thread;
  AgentIdentity caller;
  bool operator==(const AgentStartParams&) const = default;
};
const record::Struct& describe(record::Tag<AgentStartParams>);

// `agent.controls`.
struct ControlsParams {
  std::optional<std::string> session;
  std::string name;
  bool operator==(const ControlsParams&) const = default;
};
const record::Struct& describe(record::Tag<ControlsParams>);

// `agent.products`: with `wait`, the answer waits for the catalog to be gathered.
struct ProductsParams {
  bool wait = false;
  bool operator==(const ProductsParams&) const = default;
};
const record::Struct& describe(record::Tag<ProductsParams>);

}  // namespace zenip::model

// Their codecs are made in model/agents/control_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ControlParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentStartParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ControlsParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProductsParams);
