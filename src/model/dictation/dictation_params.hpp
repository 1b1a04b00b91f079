#pragma once
// The parameter and answer records of the dictation and dictionary methods.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/dictation/dictation.hpp"

namespace zenip::model::dictation {

// `dictation.clean`: the transcript, the document beside the reply field, the
// conversation it goes to, and the reply's text before the dictated part.
struct CleanParams {
  std::string text;
  std::optional<std::string> document;
  std::optional<std::string> conversation;
  std::string before;
  bool operator==(const CleanParams&) const = default;
};
const record::Struct& describe(record::Tag<CleanParams>);

struct CleanAnswer {
  std::string text;
  bool unmarked = false;
  std::uint64_t terms = 0;
  bool operator==(const CleanAnswer&) const = default;
};
const record::Struct& describe(record::Tag<CleanAnswer>);

// `dictation.detect`: the pasted text.
struct DetectParams {
  std::string text;
  bool operator==(const DetectParams&) const = default;
};
const record::Struct& describe(record::Tag<DetectParams>);

struct DetectAnswer {
  bool dictation = false;
  std::string via;
  std::optional<double> score;  // only when Jev judged
  bool operator==(const DetectAnswer&) const = default;
};
const record::Struct& describe(record::Tag<DetectAnswer>);

// Where a sent message lives.
struct Origin {
  std::optional<std::string> conversation;
  std::optional<std::string> message;
  bool operator==(const Origin&) const = default;
};
const record::Struct& describe(record::Tag<Origin>);

// `dictation.learn`: the message as the clean-up left it, as sent, and its dictated parts.
struct LearnParams {
  std::string cleaned;
  std::string sent;
  std::vector<std::string> dictated;
  Origin origin;
  bool operator==(const LearnParams&) const = default;
};
const record::Struct& describe(record::Tag<LearnParams>);

// `dictation.decide`: the human's answer to a rule question.
struct DecideParams {
  std::string conversation;
  std::string message;
  std::string heard;
  std::string correct;
  bool take = false;
  bool operator==(const DecideParams&) const = default;
};
const record::Struct& describe(record::Tag<DecideParams>);

struct DecideAnswer {
  std::optional<LearnedRule> rule;  // null when no rule was stored
  bool operator==(const DecideAnswer&) const = default;
};
const record::Struct& describe(record::Tag<DecideAnswer>);

// `dictation.rules.delete`: a rule as the list gives it.
struct DeleteParams {
  std::string heard;
  std::string correct;
  Kind kind = Kind::exact;
  bool operator==(const DeleteParams&) const = default;
};
const record::Struct& describe(record::Tag<DeleteParams>);

struct RulesAnswer {
  std::vector<LearnedRule> rules;
  bool operator==(const RulesAnswer&) const = default;
};
const record::Struct& describe(record::Tag<RulesAnswer>);

// The four dictionary methods: the book document and the term(s) of the change.
struct TermParams {
  std::string document;
  std::string term;
  std::string from;
  std::string to;
  bool operator==(const TermParams&) const = default;
};
const record::Struct& describe(record::Tag<TermParams>);

struct DictionaryTerm {
  std::string term;
  bool added = false;
  bool operator==(const DictionaryTerm&) const = default;
};
const record::Struct& describe(record::Tag<DictionaryTerm>);

struct DictionaryAnswer {
  std::string book;
  std::string file;
  std::vector<DictionaryTerm> terms;
  bool operator==(const DictionaryAnswer&) const = default;
};
const record::Struct& describe(record::Tag<DictionaryAnswer>);

}  // namespace zenip::model::dictation

// Their codecs are made in model/dictation/dictation_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::CleanParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::CleanAnswer);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::DetectParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::DetectAnswer);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::Origin);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::LearnParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::DecideParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::DecideAnswer);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::DeleteParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::RulesAnswer);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::TermParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::DictionaryTerm);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::dictation::DictionaryAnswer);
