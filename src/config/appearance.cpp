// The `appearance` and `conversations` tables.
#include "config/records.hpp"
#include "core/record.hpp"

namespace zenip::config {

using namespace record;

// Ties each key of the table to a member. Unknown keys are refused, so a new setting needs both a
// member in records.hpp and a row here, or a file that uses it stops reading.
const Struct& describe(Tag<Appearance>) {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const Struct table = structure(
      "Appearance",
      {
          field<&Appearance::theme>("theme", array_required),
          field<&Appearance::page_font>("page_font", array_required),
          field<&Appearance::chat_font>("chat_font", array_required),
          field<&Appearance::page_size>("page_size", array_required),
          field<&Appearance::chat_size>("chat_size", array_required),
          field<&Appearance::page_width>("page_width", array_required),
          field<&Appearance::motion>("motion", array_required),
          field<&Appearance::glossary>("glossary", array_required),
          field<&Appearance::page_progress>("page_progress", array_required),
          field<&Appearance::favorite_children>("favorite_children", array_required),
          field<&Appearance::sections>("sections", array_required),
      },
      {.refuse_unknown = true});
  return table;
}

// The member's type decides what a key holds: floating_opacity is an 8-bit number, so 255 is the
// most it can carry, while check_in_minutes is text despite its name.
const Struct& describe(Tag<Conversations>) {
  // A function-local static is initialised once, even when several threads make the first call
  // together.
  static const Struct table = structure(
      "Conversations",
      {
          field<&Conversations::auto_send>("auto_send", array_required),
          field<&Conversations::auto_resolve>("auto_resolve", array_required),
          field<&Conversations::suggestions>("suggestions", array_required),
          field<&Conversations::floating_opacity>("floating_opacity", array_required),
          field<&Conversations::unread_dot>("unread_dot", array_required),
          field<&Conversations::check_ins>("check_ins", array_required),
          field<&Conversations::check_in_minutes>("check_in_minutes", array_required),
      },
      {.refuse_unknown = true});
  return table;
}

}  // namespace zenip::config
