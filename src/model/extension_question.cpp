/*
 * Names the keys read from the browser extension's two request bodies. These tables come from
 * `structure`, not `variant_structure`, since the bodies stand alone and are no alternatives of an
 * event payload.
 */
#include "model/extension_question.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<Question>) {
  using Q = Question;
  static const Struct s = structure("Question", {
      field<&Q::pull>("pull"),
      field<&Q::path>("path"),
      field<&Q::anchor>("anchor"),
      field<&Q::side>("side"),
      field<&Q::start>("start"),
      field<&Q::end>("end"),
      field<&Q::text>("text"),
  });
  return s;
}

const Struct& describe(Tag<ConversationParams>) {
  static const Struct s = structure("ConversationParams", {
      field<&ConversationParams::pull>("pull"),
      field<&ConversationParams::since>("since"),
  });
  return s;
}

}  // namespace zenip::model
