#pragma once
// Parameter records of the setting methods (`config.*`, `settings.*`), the
// integration switches and plugin trust, read by the server and written by the
// command line. The human-only rule of the four setting methods is decided on their
// typed record. Each is read by key from an object or by position from an array.
#include <map>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"
#include "model/agent.hpp"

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

// `settings.git_check` (its record is named CheckParams in errors).
struct GitCheckParams {
  std::string path;
  bool operator==(const GitCheckParams&) const = default;
};
const record::Struct& describe(record::Tag<GitCheckParams>);

}  // namespace zenip::model
