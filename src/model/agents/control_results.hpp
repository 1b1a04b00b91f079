#pragma once
// The answers of the agent control methods: what an agent tool offers to choose
// (`ProductOption`, `Product`), what the server can do to one agent from outside
// (`Capability`, `AgentCapabilities`), and the answers of agent.control,
// agent.controls, agent.start and agent.products.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/agents/control.hpp"

namespace zenip::model {

struct ProductOption {
  std::string id, label;
  bool operator==(const ProductOption&) const = default;
};
const record::Struct& describe(record::Tag<ProductOption>);

// An installed agent tool and its choices.
struct Product {
  std::string id, label;
  std::vector<ProductOption> models, efforts, permissions;
  bool operator==(const Product&) const = default;
};
const record::Struct& describe(record::Tag<Product>);

// support: "yes" works, "restart" works by restarting the agent tool, "no" cannot
// work; `why` for restart and no.
struct Capability {
  std::string support = "yes";
  std::optional<std::string> why;
  bool operator==(const Capability&) const = default;
};
const record::Struct& describe(record::Tag<Capability>);

struct AgentCapabilities {
  Capability stop, model, effort;
  std::map<std::string, Capability> permission;  // every permission mode, by id
  bool operator==(const AgentCapabilities&) const = default;
};
const record::Struct& describe(record::Tag<AgentCapabilities>);

// agent.control: `stopped` names the agent stopped; a switch names the agent and
// its outcome, "applied" or "pending" (after its turn).
struct ControlResult {
  std::optional<std::string> stopped;
  std::optional<std::string> name;
  std::optional<std::string> outcome;
  bool operator==(const ControlResult&) const = default;
};
const record::Struct& describe(record::Tag<ControlResult>);

// agent.controls: the agent, how it is reached (herdr or poll), its settings in force
// and pending, what can be switched and the choices for each.
struct ControlsResult {
  std::string name;
  std::optional<std::string> product;  // null when its identity has no label
  std::string transport;
  bool working = false;
  Settings settings;
  std::optional<Settings> pending;
  AgentCapabilities capabilities;
  std::vector<ProductOption> models, efforts, permissions;
  bool operator==(const ControlsResult&) const = default;
};
const record::Struct& describe(record::Tag<ControlsResult>);

// agent.start: the new agent's name.
struct AgentStartResult {
  std::string name;
  bool operator==(const AgentStartResult&) const = default;
};
const record::Struct& describe(record::Tag<AgentStartResult>);

// agent.products: the installed tools' products; `ready` once gathered at least once.
struct ProductsResult {
  std::vector<Product> products;
  bool ready = false;
  bool operator==(const ProductsResult&) const = default;
};
const record::Struct& describe(record::Tag<ProductsResult>);

}  // namespace zenip::model

// Their codecs are made in model/agents/control_results.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProductOption);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Product);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Capability);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentCapabilities);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ControlResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ControlsResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentStartResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProductsResult);
