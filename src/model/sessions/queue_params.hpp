#pragma once
// Parameter and result records of the queue methods: `queue.move` (join, done, back,
// leave) and `queue.show`. `caller` is the calling process's identity, which the
// command line sends; left out it is the empty identity, null is refused. Each reads
// from an object by key or from an array by position, in the declared order.
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/shared/agent.hpp"
#include "model/sessions/queue.hpp"

namespace zenip::model {

// `queue.move` (MoveParams). `action` is checked by the method, after reading.
struct QueueMoveParams {
  std::string name;
  std::string action;
  std::optional<std::string> thread;
  std::optional<std::string> session;
  AgentIdentity caller;
  std::optional<std::string> as;
  bool operator==(const QueueMoveParams&) const = default;
};
const record::Struct& describe(record::Tag<QueueMoveParams>);

// `queue.show` (ShowParams).
struct QueueShowParams {
  std::optional<std::string> name;
  std::optional<std::string> session;
  AgentIdentity caller;
  bool operator==(const QueueShowParams&) const = default;
};
const record::Struct& describe(record::Tag<QueueShowParams>);

// The answer of `queue.move`: the session's name and the queue as it now stands.
struct QueueMoveResult {
  std::string session;
  Queue queue;
  bool operator==(const QueueMoveResult&) const = default;
};
const record::Struct& describe(record::Tag<QueueMoveResult>);

// The answer of `queue.show`: the session's name and its queues in the order made.
struct QueueShowResult {
  std::string session;
  std::vector<Queue> queues;
  bool operator==(const QueueShowResult&) const = default;
};
const record::Struct& describe(record::Tag<QueueShowResult>);

}  // namespace zenip::model

// Their codecs are made in model/sessions/queue_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QueueMoveParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QueueShowParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QueueMoveResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QueueShowResult);
