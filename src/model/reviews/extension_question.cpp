/*
 * Describes the browser extension's two requests and the two answers to them, and makes their
 * codecs. As elsewhere, a description is built on its first use and then shared by reference.
 */
#include "model/reviews/extension_question.hpp"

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

const Struct& describe(Tag<AskAnswer>) {
  using A = AskAnswer;
  // `agent` alone carries a marker: with no agent the key is still written, as null, so the
  // extension finds it either way.
  static const Struct s = structure("AskAnswer", {
      field<&A::conversation>("conversation"),
      field<&A::message>("message"),
      field<&A::agent>("agent", null_absent),
      field<&A::path>("path"),
      field<&A::behind>("behind"),
  });
  return s;
}

const Struct& describe(Tag<ConversationAnswer>) {
  using A = ConversationAnswer;
  static const Struct s = structure("ConversationAnswer", {
      field<&A::conversation>("conversation"),
      field<&A::resolved>("resolved"),
      field<&A::messages>("messages"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::Question);
ZENIP_CODEC_MADE_HERE(zenip::model::ConversationParams);
ZENIP_CODEC_MADE_HERE(zenip::model::AskAnswer);
ZENIP_CODEC_MADE_HERE(zenip::model::ConversationAnswer);
