#pragma once
// The answers of the integration methods: each integration with whether it is on and
// ready (`integration.list` and the switches), what the set-up detection found of the
// agent tools and herdr (`integration.detect`), and the outcome of an integration's
// set-up checks (`integration.check`). Only written.
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"

namespace zenip::model {

struct IntegrationEntry {
  std::string id;
  bool enabled = false;
  bool ready = true;  // an integration that is off counts as ready
  std::optional<std::string> sends;  // whom it sends data to
  bool operator==(const IntegrationEntry&) const = default;
};
const record::Struct& describe(record::Tag<IntegrationEntry>);

// `integration.list`.
struct IntegrationList {
  std::vector<IntegrationEntry> integrations;
  bool pending = false;  // the installation predates the settings
  bool operator==(const IntegrationList&) const = default;
};
const record::Struct& describe(record::Tag<IntegrationList>);

// The switches: the integrations after the change.
struct IntegrationsAnswer {
  std::vector<IntegrationEntry> integrations;
  bool operator==(const IntegrationsAnswer&) const = default;
};
const record::Struct& describe(record::Tag<IntegrationsAnswer>);

// A program the detection looked for.
struct DetectedTool {
  bool found = false;
  std::optional<std::string> path;
  std::optional<std::string> version;
  std::string install;  // how to install it
  bool operator==(const DetectedTool&) const = default;
};
const record::Struct& describe(record::Tag<DetectedTool>);

struct ConnectedIntegration {
  std::string id;
  bool on = false;
  bool operator==(const ConnectedIntegration&) const = default;
};
const record::Struct& describe(record::Tag<ConnectedIntegration>);

// An agent tool: its program's keys stand beside its own.
struct DetectedAgent {
  std::string id;
  std::string name;
  DetectedTool tool;
  std::optional<bool> signed_in;  // none when the tool cannot tell
  std::optional<std::string> account;
  std::vector<ConnectedIntegration> connected;
  bool operator==(const DetectedAgent&) const = default;
};
const record::Struct& describe(record::Tag<DetectedAgent>);

// `integration.detect`.
struct SetupReport {
  std::vector<DetectedAgent> agents;
  DetectedTool herdr;
  std::optional<std::string> sandbox;
  bool operator==(const SetupReport&) const = default;
};
const record::Struct& describe(record::Tag<SetupReport>);

// The result of one set-up step. Problems a step finds are results with status
// "failed", never errors. A secret is never part of a result.
struct CheckResult {
  std::string step{};
  std::string status{};  // "ok", "note" or "failed"
  std::string out{};     // what the step found, or why it failed
  std::optional<std::string> fail{};   // the kind of failure the settings page picks its hint by
  std::optional<std::string> note{};   // the kind of remark that goes with "note"
  std::optional<std::string> value{};  // something found that the page may store
  bool operator==(const CheckResult&) const = default;
};
const record::Struct& describe(record::Tag<CheckResult>);

// `integration.check`.
struct CheckAnswer {
  std::string id;
  std::vector<CheckResult> results;
  bool operator==(const CheckAnswer&) const = default;
};
const record::Struct& describe(record::Tag<CheckAnswer>);

}  // namespace zenip::model

// Their codecs are made in model/settings/integration_results.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::IntegrationEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::IntegrationList);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::IntegrationsAnswer);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DetectedTool);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ConnectedIntegration);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DetectedAgent);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SetupReport);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CheckResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CheckAnswer);
