#pragma once
// Parameter records of the methods about the server as a whole (`events.wait`,
// `clock.advance`, `ui.url`) and of the methods that name one session or document,
// read by the server and written by the command line. Each is read by key from an
// object or by position from an array, with the record framework's exact texts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"

namespace zenip::model {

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

// Methods that name one session or document: `session.close`, `document.close`, ...
struct TargetParams {
  std::string target;
  bool operator==(const TargetParams&) const = default;
};
const record::Struct& describe(record::Tag<TargetParams>);

}  // namespace zenip::model

// Their codecs are made in model/server/server_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::EventsWaitParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ClockAdvanceParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::UiUrlParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::TargetParams);
