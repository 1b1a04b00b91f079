#pragma once
// The answers of the methods about the server as a whole: `status`, `server.stop`,
// `ui.url`, `ui.show`, the clock's and `events.wait`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/decoded/decoded.hpp"
#include "model/events/event.hpp"

namespace zenip::model {

// `status`: the status record, then the last hook tied to no attached agent and what
// the server cannot write or kept aside, each only when there is one; the command line
// and the app read the status record's own keys back.
struct StatusAnswer {
  StatusResult status;
  std::optional<UnmatchedHook> unmatched_hook;
  std::optional<StorageTrouble> not_saving;
  std::optional<StorageTrouble> state_file_not_replaced;
  std::optional<KeptJournal> journal_kept_aside;
  // The agents attached outside herdr, as "name (session)": nothing is pushed to them.
  std::vector<std::string> unpushed;
  bool operator==(const StatusAnswer&) const = default;
};
const record::Struct& describe(record::Tag<StatusAnswer>);

// `server.stop`: always {"stopping": true}.
struct StopResult {
  bool stopping = true;
  bool operator==(const StopResult&) const = default;
};
const record::Struct& describe(record::Tag<StopResult>);

// `app.key`: the key the desktop app proves itself with (server/app_key.hpp).
struct AppKeyResult {
  std::string key;
  bool operator==(const AppKeyResult&) const = default;
};
const record::Struct& describe(record::Tag<AppKeyResult>);

// `ui.url`.
struct UiUrlResult {
  std::string url;
  bool operator==(const UiUrlResult&) const = default;
};
const record::Struct& describe(record::Tag<UiUrlResult>);

// `ui.show`: what became of the request to put a document in front of the human.
struct ShowResult {
  std::string tab;  // "reused", "opened", "pending", "none"
  bool shown = false;
  std::string raised;  // "tab", "app", "none"
  std::optional<std::string> browser;
  std::optional<std::string> reason;
  bool operator==(const ShowResult&) const = default;
};
const record::Struct& describe(record::Tag<ShowResult>);

// `clock.show` and `clock.advance`: the server's time, and whether it is fixed.
struct ClockResult {
  std::string now;  // RFC 3339
  bool fixed = false;
  bool operator==(const ClockResult&) const = default;
};
const record::Struct& describe(record::Tag<ClockResult>);

// `events.wait`: the cursor to wait from next, the events and whether the wait ran
// out (or its caller left) before one came.
struct EventsWaitResult {
  std::uint64_t cursor = 0;
  std::vector<Event> events;
  bool timed_out = false;
  bool operator==(const EventsWaitResult&) const = default;
};
const record::Struct& describe(record::Tag<EventsWaitResult>);

}  // namespace zenip::model

// Their codecs are made in model/server/server_results.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::StatusAnswer);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::StopResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AppKeyResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::UiUrlResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ShowResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ClockResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::EventsWaitResult);
