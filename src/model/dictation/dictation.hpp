#pragma once
// The records of learning dictation word fixes. When the human corrects a cleaned-up
// dictated message before sending it, the differences become proposed fixes, which
// the language service rates: `score`, that `correct` is a proper replacement for
// `heard` (a fix of how a word was recognised, not a change of what was said), and
// `ambiguous`, that `heard` is a real word of its own another dictation could mean.
// Fixes rated below 0.6 are not learned; the others are learned at once, or put to
// the human as a question when their ambiguity is 0.7 or more.
//
// Their own namespace: a dictation `Verdict` (a decided rule) is unrelated to the
// verdict of a review, and `Kind` names a rule's kind only here.
#include <string>
#include <vector>

#include "core/record.hpp"
#include "core/time.hpp"

namespace zenip::model::dictation {

// Fixes rated below this are neither learned nor asked about.
inline constexpr double learn_threshold = 0.6;
// A fix that may be learned is put as a question when its ambiguity reaches this.
inline constexpr double ask_threshold = 0.7;

// One word fix: the speech recognition wrote `heard` where the human meant `correct`.
// The `rules` of a notice of kind "learned" or "not_learned" list them.
struct Replacement {
  std::string heard;
  std::string correct;
  bool operator==(const Replacement&) const = default;
};
const record::Struct& describe(record::Tag<Replacement>);

// A learned fix the server is not sure of, asked under the message it came from.
// A conversation lists them in its `rule_questions`.
struct RuleQuestion {
  std::string message;  // id of the message whose edit the fix was learned from
  std::string heard;
  std::string correct;
  double score = 0;
  double ambiguous = 0;
  bool operator==(const RuleQuestion&) const = default;
};
const record::Struct& describe(record::Tag<RuleQuestion>);

// How a learned rule applies.
enum class Kind { exact, ambiguous, regex, never };
const record::Enum& describe(record::Tag<Kind>);

struct LearnedRule {
  std::string heard;
  std::string correct;
  Kind kind = Kind::exact;
  bool operator==(const LearnedRule&) const = default;
};
const record::Struct& describe(record::Tag<LearnedRule>);

// A rule learning proposes and wants the human to confirm.
struct RuleCandidate {
  std::string heard;
  std::string correct;
  double score = 0;
  double ambiguous = 0;
  bool operator==(const RuleCandidate&) const = default;
};
const record::Struct& describe(record::Tag<RuleCandidate>);

// The answer of `dictation.learn`.
struct LearnAnswer {
  std::vector<LearnedRule> learned;
  std::vector<RuleCandidate> questions;
  bool operator==(const LearnAnswer&) const = default;
};
const record::Struct& describe(record::Tag<LearnAnswer>);

// One decided rule question: a line of the verdict file.
struct Verdict {
  std::string heard;
  std::string correct;
  double score = 0;
  double ambiguous = 0;
  bool taken = false;  // the rule was adopted
  bool asked = false;  // the human was asked
  std::string at;      // verdict_time() of the decision, kept as text
  bool operator==(const Verdict&) const = default;
};
const record::Struct& describe(record::Tag<Verdict>);

// The text of a verdict's `at`: the UTC time written like a timestamp but ending
// with the offset "+00:00" in place of "Z".
std::string verdict_time(time::Timestamp t);

}  // namespace zenip::model::dictation

// Their codecs are made in model/dictation/dictation.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::Replacement);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::RuleQuestion);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::Kind);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::LearnedRule);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::RuleCandidate);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::LearnAnswer);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::Verdict);
