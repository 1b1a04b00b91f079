/*
 * Describes a conversation's computed status for the record layer: its state, group and activity
 * as words, and the nested records for an announced delegate, the next check and an offered
 * button. ConversationStatus draws these descriptions together into one object. Each description
 * is built once, on first use, and then shared by reference.
 */
#include "model/conversations/conversation_status.hpp"

namespace zenip::model {

using namespace record;

const Enum& describe(Tag<ConversationState>) {
  // Names match the enumerators by position, so both lists must change together: "waits_for_human"
  // is third here and third in the header. A name inserted in only one of them would shift the
  // meaning of those after it.
  static const Enum e = enumeration<ConversationState>(
      "ConversationState", {"working", "waits_for_machine", "waits_for_human", "done", "unclear"});
  return e;
}

const Enum& describe(Tag<ConversationGroup>) {
  static const Enum e =
      enumeration<ConversationGroup>("ConversationGroup", {"needs", "quiet", "working", "waiting", "open"});
  return e;
}

const Enum& describe(Tag<ConversationActivity>) {
  static const Enum e = enumeration<ConversationActivity>(
      "ConversationActivity", {"starting", "unstarted", "announced", "unjoined", "working", "asking", "questions",
                               "holding", "stalled", "busy", "delivered", "waiting", "sending", "unattended",
                               "resting", "silent"});
  return e;
}

const Struct& describe(Tag<Announced>) {
  static const Struct s = structure("Announced", {
      field<&Announced::name>("name"),
      field<&Announced::by>("by"),
  });
  return s;
}

const Struct& describe(Tag<Due>) {
  // The check's keys are flattened to the same level as to and prompt, so Ask must not bring keys
  // with those two names.
  static const Struct s = structure("Due", {
      field<&Due::ask>("kind", flatten),
      field<&Due::to>("to"),
      field<&Due::prompt>("prompt"),
  });
  return s;
}

const Struct& describe(Tag<ButtonOpen>) {
  static const Struct s = variant_structure("Button::Open", {
      field<&ButtonOpen::label>("label"),
      field<&ButtonOpen::page>("page"),
      field<&ButtonOpen::block>("block"),
  });
  return s;
}

const Struct& describe(Tag<ButtonSet>) {
  static const Struct s = variant_structure("Button::Set", {
      field<&ButtonSet::label>("label"),
      field<&ButtonSet::page>("page"),
      field<&ButtonSet::name>("name"),
      field<&ButtonSet::value>("value"),
  });
  return s;
}

const Union& describe(Tag<Button>) {
  // The tags follow the order of the variant's alternatives: "open" belongs to ButtonOpen, "set"
  // to ButtonSet. Swapping one list alone would label each button as the other.
  static const Union u = tagged<Button>("Button", "kind", {"open", "set"});
  return u;
}

const Struct& describe(Tag<ConversationStatus>) {
  using C = ConversationStatus;
  // Optional fields are dropped by absence, not by value, so a place of 0 is still written, while
  // a false news, warning or runs is left out. The text has no omit flag and appears even when
  // empty.
  static const Struct s = structure("ConversationStatus", {
      field<&C::state>("state"),
      field<&C::group>("group"),
      field<&C::label>("label", omit_absent),
      field<&C::since>("since"),
      field<&C::text>("text"),
      field<&C::news>("news", defaulted, omit_false),
      field<&C::activity>("activity", omit_absent),
      field<&C::agent>("agent", omit_absent),
      field<&C::delegate>("delegate", omit_absent),
      field<&C::warning>("warning", defaulted, omit_false),
      field<&C::place>("place", omit_absent),
      field<&C::runs>("runs", defaulted, omit_false),
      field<&C::announced>("announced", omit_absent),
      field<&C::due>("due", omit_absent),
      field<&C::button>("button", omit_absent),
  });
  return s;
}

// Defaulted here rather than in the class, so the memberwise comparison is generated in this file;
// a member added to the struct joins it by itself.
bool ConversationStatus::operator==(const ConversationStatus&) const = default;

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::ConversationState);
ZENIP_CODEC_MADE_HERE(zenip::model::ConversationGroup);
ZENIP_CODEC_MADE_HERE(zenip::model::ConversationActivity);
ZENIP_CODEC_MADE_HERE(zenip::model::Announced);
ZENIP_CODEC_MADE_HERE(zenip::model::Due);
ZENIP_CODEC_MADE_HERE(zenip::model::ButtonOpen);
ZENIP_CODEC_MADE_HERE(zenip::model::ButtonSet);
ZENIP_CODEC_MADE_HERE(zenip::model::Button);
ZENIP_CODEC_MADE_HERE(zenip::model::ConversationStatus);
