#pragma once
// The answers of the progress methods: `progress.start` the session's id and the new
// run, `step`, `end` and `stop` the run as it now stands, `show` the session's name
// and its runs, `update` whether somebody asked the run to stop, `log` a window of
// the run's log file.
#include <cstdint>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/progress/progress.hpp"

namespace zenip::model {

// `progress.start`: the session by its id.
struct ProgressStarted {
  std::string session;
  ProgressRun run;
  bool operator==(const ProgressStarted&) const = default;
};
const record::Struct& describe(record::Tag<ProgressStarted>);

// `progress.step`, `progress.end` and `progress.stop`.
struct ProgressRunAnswer {
  ProgressRun run;
  bool operator==(const ProgressRunAnswer&) const = default;
};
const record::Struct& describe(record::Tag<ProgressRunAnswer>);

// `progress.show`: the session by its name, its runs in the order started.
struct ProgressShown {
  std::string session;
  std::vector<ProgressRun> runs;
  bool operator==(const ProgressShown&) const = default;
};
const record::Struct& describe(record::Tag<ProgressShown>);

// `progress.update`: true when somebody asked the run to stop.
struct ProgressUpdateAnswer {
  bool stop = false;
  bool operator==(const ProgressUpdateAnswer&) const = default;
};
const record::Struct& describe(record::Tag<ProgressUpdateAnswer>);

// One complete line of a run's log, numbered from 1.
struct ProgressLogLine {
  std::uint32_t n = 0;
  std::string text;
  bool operator==(const ProgressLogLine&) const = default;
};
const record::Struct& describe(record::Tag<ProgressLogLine>);

// `progress.log`: the lines of the window, how many complete lines the log holds, and
// the byte where the last of them ends (where a reader that follows reads on).
struct ProgressLogPage {
  std::vector<ProgressLogLine> lines;
  std::uint32_t total = 0;
  std::uint64_t offset = 0;
  bool operator==(const ProgressLogPage&) const = default;
};
const record::Struct& describe(record::Tag<ProgressLogPage>);

}  // namespace zenip::model

// Their codecs are made in model/progress/progress_results.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProgressStarted);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProgressRunAnswer);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProgressShown);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProgressUpdateAnswer);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProgressLogLine);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProgressLogPage);
