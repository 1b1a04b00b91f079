/*
 * Holds the field tables for the parameters and answers of the dictation and dictionary methods.
 * Nested records are read through their own tables: `LearnedRule` and `Kind` come from the
 * dictation records, while `Origin` and `DictionaryTerm` are described here. Flags on the fields
 * decide which keys a request may leave out.
 */
#include "model/dictation/dictation_params.hpp"

namespace zenip::model::dictation {

using namespace record;

const Struct& describe(Tag<CleanParams>) {
  using P = CleanParams;
  // `document` and `conversation` are optionals without `omit_absent`, unlike `score` in
  // `DetectAnswer`, so having no value is not a reason to drop their keys when the record is
  // written.
  static const Struct s = structure("CleanParams", {
      field<&P::text>("text"),
      field<&P::document>("document"),
      field<&P::conversation>("conversation"),
      field<&P::before>("before", defaulted),
  });
  return s;
}

const Struct& describe(Tag<CleanAnswer>) {
  using A = CleanAnswer;
  static const Struct s = structure("CleanAnswer", {
      field<&A::text>("text"),
      field<&A::unmarked>("unmarked"),
      field<&A::terms>("terms"),
  });
  return s;
}

const Struct& describe(Tag<DetectParams>) {
  static const Struct s = structure("DetectParams", {field<&DetectParams::text>("text")});
  return s;
}

const Struct& describe(Tag<DetectAnswer>) {
  using A = DetectAnswer;
  static const Struct s = structure("DetectAnswer", {
      field<&A::dictation>("dictation"),
      field<&A::via>("via"),
      field<&A::score>("score", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<Origin>) {
  static const Struct s = structure("Origin", {
      field<&Origin::conversation>("conversation"),
      field<&Origin::message>("message"),
  });
  return s;
}

const Struct& describe(Tag<LearnParams>) {
  using P = LearnParams;
  // `flatten` puts the keys of `Origin` beside the others instead of under an `origin` key: a
  // request with `cleaned`, `sent`, `conversation` "c1" and `message` "m1" fills
  // `origin.conversation` and `origin.message`. A field added to either record must not reuse a
  // key of the other.
  static const Struct s = structure("LearnParams", {
      field<&P::cleaned>("cleaned"),
      field<&P::sent>("sent"),
      field<&P::dictated>("dictated", defaulted),
      field<&P::origin>("origin", flatten),
  });
  return s;
}

const Struct& describe(Tag<DecideParams>) {
  using P = DecideParams;
  static const Struct s = structure("DecideParams", {
      field<&P::conversation>("conversation"),
      field<&P::message>("message"),
      field<&P::heard>("heard"),
      field<&P::correct>("correct"),
      field<&P::take>("take"),
  });
  return s;
}

const Struct& describe(Tag<DecideAnswer>) {
  // Without `omit_absent` the key stays in the answer and holds null when there is no rule, so a
  // client can look at `rule` without first testing for the key.
  static const Struct s = structure("DecideAnswer", {field<&DecideAnswer::rule>("rule")});
  return s;
}

const Struct& describe(Tag<DeleteParams>) {
  using P = DeleteParams;
  // The same three keys as `LearnedRule`, so an entry of `RulesAnswer` can be sent back unchanged
  // to delete it. Keep the two tables alike.
  static const Struct s = structure("DeleteParams", {
      field<&P::heard>("heard"),
      field<&P::correct>("correct"),
      field<&P::kind>("kind"),
  });
  return s;
}

const Struct& describe(Tag<RulesAnswer>) {
  static const Struct s = structure("RulesAnswer", {field<&RulesAnswer::rules>("rules")});
  return s;
}

const Struct& describe(Tag<TermParams>) {
  using P = TermParams;
  // One record serves several methods, so only `document` is required here. A missing `term`,
  // `from` or `to` reads as an empty string and cannot be told from one sent empty; the reading
  // does not report it.
  static const Struct s = structure("TermParams", {
      field<&P::document>("document"),
      field<&P::term>("term", defaulted),
      field<&P::from>("from", defaulted),
      field<&P::to>("to", defaulted),
  });
  return s;
}

const Struct& describe(Tag<DictionaryTerm>) {
  static const Struct s = structure("DictionaryTerm", {
      field<&DictionaryTerm::term>("term"),
      field<&DictionaryTerm::added>("added"),
  });
  return s;
}

const Struct& describe(Tag<DictionaryAnswer>) {
  using A = DictionaryAnswer;
  static const Struct s = structure("DictionaryAnswer", {
      field<&A::book>("book"),
      field<&A::file>("file"),
      field<&A::terms>("terms"),
  });
  return s;
}

}  // namespace zenip::model::dictation

// These stand at global scope with full names and match the header's list one for one; a record
// added there needs its line here too.
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::CleanParams);
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::CleanAnswer);
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::DetectParams);
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::DetectAnswer);
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::Origin);
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::LearnParams);
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::DecideParams);
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::DecideAnswer);
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::DeleteParams);
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::RulesAnswer);
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::TermParams);
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::DictionaryTerm);
ZENIP_CODEC_MADE_HERE(zenip::model::dictation::DictionaryAnswer);
