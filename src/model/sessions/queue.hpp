#pragma once
// A session's queues: named lines of agents that take turns (merging into main is the
// common case). The first entry has the turn. A stored queue is never empty: the
// queue goes when its last entry leaves.
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "core/time.hpp"

namespace zenip::model {

struct QueueEntry {
  std::string agent;                  // the waiting collaborator, by name
  std::optional<std::string> thread;  // the conversation it waits in
  time::Timestamp joined_at;          // kept when entries change places
  bool operator==(const QueueEntry&) const = default;
};
const record::Struct& describe(record::Tag<QueueEntry>);

struct Queue {
  std::string name;
  std::vector<QueueEntry> entries;  // in turn order; written also when empty
  std::optional<time::Timestamp> first_since;  // since when the first entry has the turn
  bool overdue = false;  // the first entry held its turn too long and this was reported
  bool operator==(const Queue&) const = default;
};
const record::Struct& describe(record::Tag<Queue>);

// How long the first entry may hold its turn before the queue is reported overdue.
inline constexpr std::int64_t queue_overdue_secs = 1800;

}  // namespace zenip::model

// Their codecs are made in model/sessions/queue.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QueueEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Queue);
