#pragma once
// Parameter records of the progress methods. `progress.start`, `progress.step`,
// `progress.end` and `progress.show` read `Who` first and then their own record from
// the same object; `progress.start` and `progress.end` take `Start` and `End`
// (model/decoded/decoded.hpp). The run client writes `UpdateParams`: the session beside the
// figures of the run, in one flat object.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/shared/agent.hpp"
#include "model/progress/progress.hpp"

namespace zenip::model {

// Who asks, and on whose behalf.
struct Who {
  std::optional<std::string> session;  // id or live name
  AgentIdentity caller;
  std::optional<std::string> as;  // a subagent of the caller (show: the agent whose runs to read)
  bool operator==(const Who&) const = default;
};
const record::Struct& describe(record::Tag<Who>);

// The one object a method reads `Who` and then its own record from.
template <class Record>
json::value with_who(const Who& who, const Record& own) {
  json::value params = record::to_value(own);
  json::object& members = params.as_object();
  const json::value who_members = record::to_value(who);
  for (const auto& member : who_members.as_object()) members[member.key()] = member.value();
  return params;
}

// `progress.step`: the planned step that runs now, from 1.
struct StepParams {
  std::string id;
  std::uint64_t step = 0;
  bool operator==(const StepParams&) const = default;
};
const record::Struct& describe(record::Tag<StepParams>);

// `progress.show` (named ShowParams in errors).
struct ProgressShowParams {
  std::optional<std::string> id;
  bool operator==(const ProgressShowParams&) const = default;
};
const record::Struct& describe(record::Tag<ProgressShowParams>);

// The figures of a running command, as the run client reads them from its output.
struct Update {
  std::string id{};
  std::optional<std::string> agent{};
  std::uint64_t step = 0;  // index, from 0
  std::optional<std::uint32_t> total{};
  std::uint32_t passed = 0;
  std::uint32_t failed = 0;
  std::uint32_t skipped = 0;
  std::optional<std::string> current{};
  std::vector<ProgressFailure> failures{};
  std::vector<ProgressLine> lines{};
  std::optional<bool> printed{};
  bool operator==(const Update&) const = default;
};
const record::Struct& describe(record::Tag<Update>);

// `progress.update`: the session's id and, in the same object, the update.
struct UpdateParams {
  std::string session;
  Update update;
  bool operator==(const UpdateParams&) const = default;
};
const record::Struct& describe(record::Tag<UpdateParams>);

// `progress.log`: a window of a run's log file.
struct LogParams {
  std::string document;
  std::string id;
  std::optional<std::uint32_t> around;  // a line number
  std::optional<std::uint32_t> after;   // lines the caller has
  std::optional<std::uint64_t> offset;  // where they end, in bytes
  bool operator==(const LogParams&) const = default;
};
const record::Struct& describe(record::Tag<LogParams>);

// `progress.stop`: the human stops a run its block shows.
struct StopParams {
  std::string document;
  std::string id;
  bool operator==(const StopParams&) const = default;
};
const record::Struct& describe(record::Tag<StopParams>);

}  // namespace zenip::model

// Their codecs are made in model/progress/progress_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Who);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::StepParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProgressShowParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Update);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::UpdateParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::LogParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::StopParams);
