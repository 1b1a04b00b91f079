#pragma once
// Parameter records of the methods this table serves, and of the methods whose
// human-only rule is decided on their typed record (agent.control, agent.start and
// the four setting methods). Each is read by key from an object or by position from
// an array (read_params, answer.hpp), with the record framework's exact texts.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"
#include "model/agent.hpp"
#include "model/control_params.hpp"

namespace zenip::server::api {

// `events.wait`.
struct EventsWaitParams {
  std::optional<std::uint64_t> since;
  std::optional<std::string> session;
  std::optional<std::string> document;
  std::vector<std::string> kinds;
  std::optional<std::uint64_t> timeout_ms;
  bool announce = false;
  bool operator==(const EventsWaitParams&) const = default;
};
const record::Struct& describe(record::Tag<EventsWaitParams>);

// `clock.advance`.
struct ClockAdvanceParams {
  std::string by;
  bool operator==(const ClockAdvanceParams&) const = default;
};
const record::Struct& describe(record::Tag<ClockAdvanceParams>);

// `ui.url`.
struct UiUrlParams {
  std::optional<std::string> session;
  std::optional<std::string> document;
  bool operator==(const UiUrlParams&) const = default;
};
const record::Struct& describe(record::Tag<UiUrlParams>);

// `agent.control` and `agent.start` (their records are shared with the command line).
using model::AgentStartParams;
using model::ControlParams;

// `config.set`, `config.unset`, `settings.set`, `settings.unset`.
struct SetParams {
  std::string key;
  json::value value;  // null when absent
  model::AgentIdentity caller;
  bool operator==(const SetParams&) const = default;
};
const record::Struct& describe(record::Tag<SetParams>);

// Methods that name one session or document: `session.close`, `document.close`, ...
struct TargetParams {
  std::string target;
  bool operator==(const TargetParams&) const = default;
};
const record::Struct& describe(record::Tag<TargetParams>);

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
  model::AgentIdentity caller;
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

}  // namespace zenip::server::api
