#pragma once
// Parameter records of the setting methods (`config.*`, `settings.*`), the
// integration switches and plugin trust, read by the server and written by the
// command line. The human-only rule of the four setting methods is decided on their
// typed record. Each is read by key from an object or by position from an array.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"
#include "model/shared/agent.hpp"

namespace zenip::model {

// `config.set`, `config.unset`, `settings.set`, `settings.unset`.
struct SetParams {
  std::string key;
  json::value value;  // null when absent
  AgentIdentity caller;
  bool operator==(const SetParams&) const = default;
};
const record::Struct& describe(record::Tag<SetParams>);

// `config.get`.
struct GetParams {
  std::string key;
  bool operator==(const GetParams&) const = default;
};
const record::Struct& describe(record::Tag<GetParams>);

// `integration.enable`, `settings.integration.enable`: an empty `features` list stands
// for all of the integration's features.
struct EnableParams {
  std::string id;
  std::vector<std::string> features;
  std::map<std::string, std::string> inputs;
  AgentIdentity caller;
  bool operator==(const EnableParams&) const = default;
};
const record::Struct& describe(record::Tag<EnableParams>);

// `integration.disable`, `settings.integration.disable`.
struct DisableParams {
  std::string id;
  bool operator==(const DisableParams&) const = default;
};
const record::Struct& describe(record::Tag<DisableParams>);

// `plugins.trust`.
struct TrustParams {
  std::string folder;
  bool operator==(const TrustParams&) const = default;
};
const record::Struct& describe(record::Tag<TrustParams>);
// Its answer: the folder now trusted.
struct TrustedFolder {
  std::string trusted;
  bool operator==(const TrustedFolder&) const = default;
};
const record::Struct& describe(record::Tag<TrustedFolder>);

// `plugin.list` (its record is named ListParams in errors): the book by document id,
// or the path of its folder or of a page in it; none: built-in and installed only.
struct PluginListParams {
  std::optional<std::string> document;
  bool operator==(const PluginListParams&) const = default;
};
const record::Struct& describe(record::Tag<PluginListParams>);

// `plugin.preview` (named PreviewParams in errors).
struct PluginPreviewParams {
  std::string document;
  std::string fence;
  bool operator==(const PluginPreviewParams&) const = default;
};
const record::Struct& describe(record::Tag<PluginPreviewParams>);

// `settings.git_check` (its record is named CheckParams in errors).
// integration.check: one step of an integration's set-up check, or all of them, with
// what the human typed into the settings page by input name.
struct IntegrationCheckParams {
  std::string id;
  std::optional<std::string> step;
  std::optional<std::map<std::string, std::string, std::less<>>> inputs;
};
const record::Struct& describe(record::Tag<IntegrationCheckParams>);

struct GitCheckParams {
  std::string path;
  bool operator==(const GitCheckParams&) const = default;
};
const record::Struct& describe(record::Tag<GitCheckParams>);

}  // namespace zenip::model

// Their codecs are made in model/settings/settings_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SetParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GetParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::EnableParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DisableParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::TrustParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::TrustedFolder);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PluginListParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PluginPreviewParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GitCheckParams);
