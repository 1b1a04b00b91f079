#pragma once
// Words that records store for decisions and conditions: how a permission request
// was decided and by whom, what a wait on a pull request waits for, and the verdict
// of a submitted review. (The state of a progress run, RunState, stands with the
// progress records.) Each is written as its word and read by the enumeration rules.
#include "core/record.hpp"

namespace zenip::model {

// What an answer to a permission request does with the tool use the agent asked for.
enum class Behavior { allow, deny };
const record::Enum& describe(record::Tag<Behavior>);

// Who or what decided a permission request: the human in the app, the server for an
// unwatched request that ran out (as denied), the agent that stopped waiting, or the
// agent's own terminal outside the app.
enum class DecidedBy { human, expired, withdrawn, terminal };
const record::Enum& describe(record::Tag<DecidedBy>);

// What a wait on a pull request waits for: `pr <number> merged|approved|checks`.
enum class PullUntil { merged, approved, checks };
const record::Enum& describe(record::Tag<PullUntil>);

// The verdict of a review the human submitted.
enum class Verdict { comment, approve, request_changes };
const record::Enum& describe(record::Tag<Verdict>);

}  // namespace zenip::model

// Their codecs are made in model/shared/enums.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Behavior);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DecidedBy);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PullUntil);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Verdict);
