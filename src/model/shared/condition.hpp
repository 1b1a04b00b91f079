#pragma once
// Wait conditions and check-ins.
//
// An agent that rests on a conversation can name what it waits for in terms the
// server checks itself (`Condition`, what is awaited being an `Awaited`); a reply
// keeps them in its `until` list. When an agent rests without answering, the server
// checks on it (`Ask`: a check-in, a nudge, or the checks expired); a conversation
// keeps the checks it sent in its `asked` list (`Asked`).
//
// Both records hold their union's keys flat in their own object: `kind` and the
// variant's keys stand beside `text`, `met_at`, `met` (or `at`, `to`).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "core/record.hpp"
#include "core/time.hpp"
#include "model/shared/enums.hpp"

namespace zenip::model {

// `queue <name>`: the agent's own turn at the head of the session's queue.
struct AwaitedQueue {
  std::string queue;
  bool operator==(const AwaitedQueue&) const = default;
};
const record::Struct& describe(record::Tag<AwaitedQueue>);

// `run <id>`: the end of a progress run.
struct AwaitedRun {
  std::string run;
  bool operator==(const AwaitedRun&) const = default;
};
const record::Struct& describe(record::Tag<AwaitedRun>);

// `pid <number>`: the end of a process.
struct AwaitedPid {
  std::uint32_t pid = 0;
  bool operator==(const AwaitedPid&) const = default;
};
const record::Struct& describe(record::Tag<AwaitedPid>);

// `main has <branch>`: the branch being contained in main of the repository `repo`.
struct AwaitedMain {
  std::string branch;
  std::filesystem::path repo;
  bool operator==(const AwaitedMain&) const = default;
};
const record::Struct& describe(record::Tag<AwaitedMain>);

// `pr <number> merged|approved|checks`: a pull request of `repo` (owner/name).
struct AwaitedPull {
  std::string repo;
  std::uint64_t number = 0;
  PullUntil until = PullUntil::merged;
  bool operator==(const AwaitedPull&) const = default;
};
const record::Struct& describe(record::Tag<AwaitedPull>);

// `time 17:45` or `time 20m`: the instant `at`.
struct AwaitedTime {
  time::Timestamp at;
  bool operator==(const AwaitedTime&) const = default;
};
const record::Struct& describe(record::Tag<AwaitedTime>);

// `answers <page> <block>`: every question of a questions block answered.
struct AwaitedAnswers {
  std::string page;
  std::string block;
  bool operator==(const AwaitedAnswers&) const = default;
};
const record::Struct& describe(record::Tag<AwaitedAnswers>);

// `<page> <property>=<value>`: a page property taking a value.
struct AwaitedProperty {
  std::string page;
  std::string name;
  std::string value;
  bool operator==(const AwaitedProperty&) const = default;
};
const record::Struct& describe(record::Tag<AwaitedProperty>);

// `reply <thread>`: the human writing in a conversation.
struct AwaitedReply {
  std::string thread;
  bool operator==(const AwaitedReply&) const = default;
};
const record::Struct& describe(record::Tag<AwaitedReply>);

using Awaited = std::variant<AwaitedQueue, AwaitedRun, AwaitedPid, AwaitedMain, AwaitedPull, AwaitedTime,
                             AwaitedAnswers, AwaitedProperty, AwaitedReply>;
const record::Union& describe(record::Tag<Awaited>);

// One wait condition; `met_at` and `met` are set together once it came true.
struct Condition {
  std::string text;  // as the agent wrote it, "pr 212 merged"
  Awaited awaited;
  std::optional<time::Timestamp> met_at;
  std::optional<std::string> met;  // how it came true, in words
  bool operator==(const Condition&) const = default;
};
const record::Struct& describe(record::Tag<Condition>);

// Check-in `n` of its series (1 to 3): the agent is asked where it stands.
struct AskCheckIn {
  std::uint64_t n = 0;
  bool operator==(const AskCheckIn&) const = default;
};
const record::Struct& describe(record::Tag<AskCheckIn>);

// Nudge `n` of its series (1 to 2): what it waited for happened, why does it not go on.
struct AskNudge {
  std::uint64_t n = 0;
  bool operator==(const AskNudge&) const = default;
};
const record::Struct& describe(record::Tag<AskNudge>);

// The time the agent gave for its wait has passed.
struct AskExpired {
  bool operator==(const AskExpired&) const = default;
};
const record::Struct& describe(record::Tag<AskExpired>);

using Ask = std::variant<AskCheckIn, AskNudge, AskExpired>;
const record::Union& describe(record::Tag<Ask>);

// One check sent to an agent about a conversation.
struct Asked {
  Ask ask;
  time::Timestamp at;
  std::string to;  // the agent asked; may be empty
  bool operator==(const Asked&) const = default;
};
const record::Struct& describe(record::Tag<Asked>);

}  // namespace zenip::model

namespace zenip::record {
// An `Asked` settles its own `at` before it looks at the check's keys, so that a
// missing `at` is reported even when `kind` is missing too: its reader is its own.
template <>
const Codec& codec_of<model::Asked, detail::Flavor::plain>();
}  // namespace zenip::record

// Their codecs are made in model/shared/condition.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AwaitedQueue);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AwaitedRun);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AwaitedPid);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AwaitedMain);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AwaitedPull);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AwaitedTime);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AwaitedAnswers);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AwaitedProperty);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AwaitedReply);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Awaited);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Condition);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AskCheckIn);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AskNudge);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AskExpired);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Ask);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Asked);
