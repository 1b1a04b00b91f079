/*
 * Defines how the answers of the questions methods are written, including the block form the pages
 * draw. Plain records return a Struct table and the two variant results a Union; each is built
 * once, on the first call. Larger answers are composed from smaller ones: a read result holds
 * blocks, whose data holds the questions and the drafted answers.
 */
#include "model/questions/question_results.hpp"

namespace zenip::model {

using namespace record;

// The optional members are written as null rather than left out, so the pages find the same six
// keys in every block.
const Struct& describe(Tag<QuestionsBlockData>) {
  using Q = QuestionsBlockData;
  static const Struct s = structure("QuestionsBlockData", {
      field<&Q::id>("id", null_absent),
      field<&Q::answered>("answered", null_absent),
      field<&Q::closed>("closed", null_absent),
      field<&Q::closed_reason>("closed_reason", null_absent),
      field<&Q::questions>("questions"),
      field<&Q::draft>("draft", null_absent),
  });
  return s;
}

const Struct& describe(Tag<QuestionsReadBlock>) {
  static const Struct s = structure("QuestionsReadBlock", {
      field<&QuestionsReadBlock::source>("source"),
      field<&QuestionsReadBlock::data>("data"),
  });
  return s;
}

const Struct& describe(Tag<QuestionsReadResult>) {
  static const Struct s = structure("QuestionsReadResult", {field<&QuestionsReadResult::blocks>("blocks")});
  return s;
}

const Struct& describe(Tag<QuestionsOpenResult>) {
  static const Struct s = structure("QuestionsOpenResult", {field<&QuestionsOpenResult::blocks>("blocks")});
  return s;
}

const Struct& describe(Tag<QuestionsSendResult>) {
  static const Struct s = structure("QuestionsSendResult", {
      field<&QuestionsSendResult::source>("source"),
      field<&QuestionsSendResult::hash>("hash"),
      field<&QuestionsSendResult::conflicts>("conflicts"),
  });
  return s;
}

// The thread's members are spread into the answer itself, beside source, so CommentResult must not
// gain a key of that name.
const Struct& describe(Tag<QuestionsAnswerResult>) {
  static const Struct s = structure("QuestionsAnswerResult", {
      field<&QuestionsAnswerResult::thread>("thread", flatten),
      field<&QuestionsAnswerResult::source>("source"),
  });
  return s;
}

// Untagged means that no key names the alternative: a page's dismissal is written as a bare
// QuestionsSendResult, a message's as a bare QuestionsAnswerResult. Both have source, so that key
// cannot tell them apart; hash and conflicts come from the page form.
const Union& describe(Tag<QuestionsDismissResult>) {
  static const Union u = untagged<QuestionsDismissResult>("QuestionsDismissResult");
  return u;
}

const Struct& describe(Tag<QuestionsPageClosed>) {
  static const Struct s = structure("QuestionsPageClosed", {
      field<&QuestionsPageClosed::closed>("closed"),
      field<&QuestionsPageClosed::document>("document"),
      field<&QuestionsPageClosed::page>("page"),
  });
  return s;
}

// Unlike in QuestionsAnswerResult, the thread stays nested under comment.
const Struct& describe(Tag<QuestionsMessageClosed>) {
  static const Struct s = structure("QuestionsMessageClosed", {
      field<&QuestionsMessageClosed::closed>("closed"),
      field<&QuestionsMessageClosed::url>("url"),
      field<&QuestionsMessageClosed::comment>("comment"),
  });
  return s;
}

// Both forms carry closed; document and page mark the one, url and comment the other. Keep those
// keys distinct, as nothing else separates the two.
const Union& describe(Tag<QuestionsCloseResult>) {
  static const Union u = untagged<QuestionsCloseResult>("QuestionsCloseResult");
  return u;
}

const Struct& describe(Tag<QuestionsDraftResult>) {
  static const Struct s = structure("QuestionsDraftResult", {field<&QuestionsDraftResult::saved>("saved")});
  return s;
}

// An agent without a thread still gets "thread": null, since the three optional members keep their
// keys.
const Struct& describe(Tag<QuestionsPlace>) {
  using P = QuestionsPlace;
  static const Struct s = structure("QuestionsPlace", {
      field<&P::session>("session"),
      field<&P::name>("name"),
      field<&P::lead>("lead"),
      field<&P::subagent>("subagent"),
      field<&P::thread>("thread", null_absent),
      field<&P::title>("title", null_absent),
      field<&P::document>("document", null_absent),
  });
  return s;
}

// With no place to report, the whole answer is {"handled": false}; place is dropped here, not
// written as null.
const Struct& describe(Tag<QuestionsPlaceResult>) {
  static const Struct s = structure("QuestionsPlaceResult", {
      field<&QuestionsPlaceResult::handled>("handled"),
      field<&QuestionsPlaceResult::place>("place", omit_absent),
  });
  return s;
}

}  // namespace zenip::model

// The two variant aliases need their lines as much as the structs do.
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsBlockData);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsReadBlock);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsReadResult);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsOpenResult);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsSendResult);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsAnswerResult);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsDismissResult);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsPageClosed);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsMessageClosed);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsCloseResult);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsDraftResult);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsPlace);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsPlaceResult);
