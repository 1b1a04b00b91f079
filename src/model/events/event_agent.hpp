#pragma once
// Event payloads about agents and what they wait for: a delegate done, a wait
// condition met, turns in queues, watched objects that changed, and the HTTP request
// runner's sent requests and arriving answers. (The payloads of permission requests
// and progress runs stand with their records: model/shared/permission.hpp, model/progress/progress.hpp.)
// Each is a variant of EventPayload (model/events/event.hpp).
#include <optional>
#include <string>
#include <vector>

#include "core/held.hpp"
#include "core/record.hpp"
#include "core/time.hpp"
#include "model/requests/http_exchange.hpp"

namespace zenip::model {

// "agent_done_here": a delegate's conversation is resolved and it has nothing else open.
struct AgentDoneHere {
  std::string name;
  std::string thread;
  bool operator==(const AgentDoneHere&) const = default;
};
const record::Struct& describe(record::Tag<AgentDoneHere>);

// "condition_met": something an agent waits for in a conversation happened.
struct ConditionMet {
  std::string thread;
  std::string to;    // the waiting agent
  std::string what;  // the condition's text, with ", set by <name>" when known
  time::Timestamp at;
  bool operator==(const ConditionMet&) const = default;
};
const record::Struct& describe(record::Tag<ConditionMet>);

// "queue_first": an agent became first in a queue; its turn has come.
struct QueueFirst {
  std::string queue;
  std::string to;
  std::optional<std::string> thread;  // named when it lined up
  std::vector<std::string> behind;    // in queue order
  std::optional<std::string> after;   // "<agent> done", "<agent> back" or "<agent> left"
  bool operator==(const QueueFirst&) const = default;
};
const record::Struct& describe(record::Tag<QueueFirst>);

// "queue_overdue": the first of a queue has held its turn too long; for the lead.
struct QueueOverdue {
  std::string queue;
  std::string agent;
  std::optional<std::string> thread;
  time::Timestamp since;
  bool operator==(const QueueOverdue&) const = default;
};
const record::Struct& describe(record::Tag<QueueOverdue>);

// "watch_fired": a watched object changed or is gone.
struct WatchFired {
  std::string watch;
  std::optional<std::string> to;
  std::string document;
  std::string what;
  std::optional<std::string> by;  // who made the change, when known
  std::string diff;
  bool removed = false;
  bool ended = false;  // the watch ended with this event
  bool operator==(const WatchFired&) const = default;
};
const record::Struct& describe(record::Tag<WatchFired>);

// "http_sent" (transient): the runner sent a request and stored its exchange.
struct HttpSent {
  zenip::Held<http::Exchange> exchange;
  bool operator==(const HttpSent&) const = default;
};
const record::Struct& describe(record::Tag<HttpSent>);

// "http_progress" (transient): how far a running request's answer has come.
struct HttpProgress {
  std::string place;    // as the exchange's `place` will be
  std::string request;  // as the exchange's `request` will be
  http::Progress progress;
  bool operator==(const HttpProgress&) const = default;
};
const record::Struct& describe(record::Tag<HttpProgress>);

}  // namespace zenip::model

// Their codecs are made in model/events/event_agent.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentDoneHere);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ConditionMet);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QueueFirst);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QueueOverdue);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::WatchFired);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::HttpSent);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::HttpProgress);
