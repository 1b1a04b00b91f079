#pragma once
// Progress runs: a long command (a test suite, a build) or a planned series of steps
// whose progress the human follows live. A session keeps its runs in its `progress`
// list; the events "progress_updated" and "progress_ended" carry one run each.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/held.hpp"
#include "core/record.hpp"
#include "core/time.hpp"

namespace zenip::model {

// The state of a run and of each of its steps. `waiting` and `running` are open;
// the others are final.
enum class RunState { waiting, running, passed, failed, stopped, skipped, lost };
const record::Enum& describe(record::Tag<RunState>);

struct ProgressStep {
  std::string title;
  RunState state = RunState::waiting;
  std::optional<std::string> command;
  std::optional<std::string> format;  // node, gradle, cargo, junit or lines
  std::optional<std::uint32_t> total;
  std::optional<std::uint32_t> expected;
  std::uint32_t passed = 0;
  std::uint32_t failed = 0;
  std::uint32_t skipped = 0;
  std::optional<std::string> current;
  std::optional<time::Timestamp> started_at;
  std::optional<time::Timestamp> ended_at;
  bool operator==(const ProgressStep&) const = default;
};
const record::Struct& describe(record::Tag<ProgressStep>);

// What a run keeps of its reports: its first failures and its newest output lines.
// A run client sends no more than this, whatever its command printed.
inline constexpr std::size_t progress_failures_kept = 100;
inline constexpr std::size_t progress_lines_kept = 200;

struct ProgressFailure {
  std::string name;
  std::optional<std::string> file;
  std::uint64_t step = 0;  // position in the run's steps
  std::string excerpt;
  std::optional<std::uint32_t> line;  // line of the run's log
  bool operator==(const ProgressFailure&) const = default;
};
const record::Struct& describe(record::Tag<ProgressFailure>);

struct ProgressLine {
  std::uint32_t n = 0;
  std::string text;
  std::optional<std::string> tone;  // pass or fail
  bool operator==(const ProgressLine&) const = default;
};
const record::Struct& describe(record::Tag<ProgressLine>);

struct ProgressRun {
  ZENIP_RECORD_MEMBERS(ProgressRun);
  std::string id;
  std::string title;
  std::optional<std::string> agent;
  std::optional<std::string> thread;
  RunState state = RunState::running;
  time::Timestamp started_at;
  time::Timestamp updated_at;
  std::optional<time::Timestamp> printed_at;
  std::optional<time::Timestamp> ended_at;
  std::optional<std::int32_t> exit;
  std::optional<std::string> message;
  std::vector<ProgressStep> steps;
  std::uint64_t step = 0;  // position of the current step in `steps`
  std::vector<ProgressFailure> failures;
  std::vector<ProgressLine> lines;
  std::optional<std::string> log;
  std::optional<std::uint64_t> expected_secs;
  std::optional<std::string> stop;
  std::optional<std::uint32_t> pid;
  std::optional<time::Timestamp> reconnecting;
  bool operator==(const ProgressRun&) const;
};
const record::Struct& describe(record::Tag<ProgressRun>);

// Payload of the event kind "progress_updated".
struct ProgressUpdated {
  zenip::Held<ProgressRun> run;
  bool operator==(const ProgressUpdated&) const = default;
};
const record::Struct& describe(record::Tag<ProgressUpdated>);

// Payload of the event kind "progress_ended".
struct ProgressEnded {
  zenip::Held<ProgressRun> run;
  std::optional<std::string> by;  // who stopped the run
  bool operator==(const ProgressEnded&) const = default;
};
const record::Struct& describe(record::Tag<ProgressEnded>);

// The payload sent once when `run` ends: the run without its output lines, and
// `by` copied from its `stop`.
ProgressEnded progress_ended(ProgressRun run);

}  // namespace zenip::model

// Their codecs are made in model/progress/progress.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::RunState);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProgressStep);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProgressFailure);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProgressLine);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProgressRun);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProgressUpdated);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProgressEnded);
