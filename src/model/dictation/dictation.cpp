/*
 * Holds the field tables of the dictation rule records, the names of the rule kinds, and the time
 * text used in verdicts. The `learned` list of `LearnAnswer` is read through the table of
 * `LearnedRule`, which in turn uses the names given to `Kind`.
 */
#include "model/dictation/dictation.hpp"

namespace zenip::model::dictation {

using namespace record;

const Struct& describe(Tag<Replacement>) {
  static const Struct s = structure("Replacement", {
      field<&Replacement::heard>("heard"),
      field<&Replacement::correct>("correct"),
  });
  return s;
}

const Struct& describe(Tag<RuleQuestion>) {
  using Q = RuleQuestion;
  static const Struct s = structure("RuleQuestion", {
      field<&Q::message>("message"),
      field<&Q::heard>("heard"),
      field<&Q::correct>("correct"),
      field<&Q::score>("score"),
      field<&Q::ambiguous>("ambiguous"),
  });
  return s;
}

const Enum& describe(Tag<Kind>) {
  // The names follow the order of the enumerators in the header: `Kind::regex` is the third, and
  // so is "regex". Reordering one list without the other would change what stored rules mean.
  static const Enum e = enumeration<Kind>("Kind", {"exact", "ambiguous", "regex", "never"});
  return e;
}

const Struct& describe(Tag<LearnedRule>) {
  using L = LearnedRule;
  static const Struct s = structure("LearnedRule", {
      field<&L::heard>("heard"),
      field<&L::correct>("correct"),
      field<&L::kind>("kind"),
  });
  return s;
}

const Struct& describe(Tag<RuleCandidate>) {
  using C = RuleCandidate;
  static const Struct s = structure("RuleCandidate", {
      field<&C::heard>("heard"),
      field<&C::correct>("correct"),
      field<&C::score>("score"),
      field<&C::ambiguous>("ambiguous"),
  });
  return s;
}

const Struct& describe(Tag<LearnAnswer>) {
  static const Struct s = structure("LearnAnswer", {
      field<&LearnAnswer::learned>("learned"),
      field<&LearnAnswer::questions>("questions"),
  });
  return s;
}

const Struct& describe(Tag<Verdict>) {
  using V = Verdict;
  // `asked` alone is `defaulted`, so a verdict line without that key still reads, with `asked`
  // false; a line without `taken` does not.
  static const Struct s = structure("Verdict", {
      field<&V::heard>("heard"),
      field<&V::correct>("correct"),
      field<&V::score>("score"),
      field<&V::ambiguous>("ambiguous"),
      field<&V::taken>("taken"),
      field<&V::asked>("asked", defaulted),
      field<&V::at>("at"),
  });
  return s;
}

std::string verdict_time(time::Timestamp t) {
  std::string text = time::to_rfc3339(t);
  // Relies on to_rfc3339() ending its text with a single "Z". A text ending in "T10:00:00Z"
  // becomes one ending in "T10:00:00+00:00": the same moment, since both endings mean UTC.
  text.pop_back();  // the "Z"
  text += "+00:00";
  return text;
}

}  // namespace zenip::model::dictation

ZENIP_CODEC_MADE_HERE(zenip::model::dictation::Replacement);
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::RuleQuestion);
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::Kind);
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::LearnedRule);
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::RuleCandidate);
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::LearnAnswer);
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::Verdict);
