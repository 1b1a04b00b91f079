/*
 * Names the keys in which the questions methods take their parameters. A describe overload per
 * record returns a table built once on first use, and the codecs made at the end of the file work
 * from these tables. The key strings are the contract between the server and its callers: renaming
 * a C++ member is harmless, while changing a string must reach both sides.
 */
#include "model/questions/question_params.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<QuestionsDraftParams>) {
  using P = QuestionsDraftParams;
  static const Struct s = structure("QuestionsDraftParams", {
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::id>("id"),
      field<&P::answers>("answers"),
  });
  return s;
}

const Struct& describe(Tag<QuestionsSendParams>) {
  using P = QuestionsSendParams;
  static const Struct s = structure("QuestionsSendParams", {
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::block>("block"),
      field<&P::base>("base"),
      field<&P::answers>("answers"),
  });
  return s;
}

// Here block is a position counted from 0, so 1 means the message's second questions block. In
// QuestionsSendParams the same key holds a string, the block's key within a page.
const Struct& describe(Tag<QuestionsAnswerParams>) {
  using P = QuestionsAnswerParams;
  static const Struct s = structure("QuestionsAnswerParams", {
      field<&P::comment>("comment"),
      field<&P::message>("message"),
      field<&P::block>("block", usize),
      field<&P::base>("base"),
      field<&P::answers>("answers"),
  });
  return s;
}

// Every member is optional because one record serves two kinds of target: page, when present,
// selects a page's block; otherwise comment, message and index locate a message's.
const Struct& describe(Tag<QuestionsDismissParams>) {
  using P = QuestionsDismissParams;
  static const Struct s = structure("QuestionsDismissParams", {
      field<&P::index>("index", usize),
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::block>("block"),
      field<&P::comment>("comment"),
      field<&P::message>("message"),
      field<&P::questions>("questions"),
  });
  return s;
}

const Struct& describe(Tag<QuestionsCloseParams>) {
  using P = QuestionsCloseParams;
  static const Struct s = structure("QuestionsCloseParams", {
      field<&P::target>("target"),
      field<&P::message>("message"),
      field<&P::page>("page"),
      field<&P::block>("block"),
      field<&P::reason>("reason"),
  });
  return s;
}

const Struct& describe(Tag<QuestionsOpenParams>) {
  using P = QuestionsOpenParams;
  // The record's name is this string, not the C++ type's name, so renaming the type leaves it as
  // it is.
  static const Struct s = structure("OpenParams", {field<&P::document>("document")});
  return s;
}

const Struct& describe(Tag<QuestionsReadParams>) {
  using P = QuestionsReadParams;
  static const Struct s = structure("QuestionsReadParams", {field<&P::body>("body")});
  return s;
}

// Both ids keep their key when they have no value and are written as null.
const Struct& describe(Tag<PlaceParams>) {
  using P = PlaceParams;
  static const Struct s = structure("PlaceParams", {
      field<&P::caller>("caller", defaulted),
      field<&P::session_id>("session_id", null_absent),
      field<&P::agent_id>("agent_id", null_absent),
  });
  return s;
}

}  // namespace zenip::model

// A new record needs a describe overload, a line here and its counterpart at the end of the
// header.
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsDraftParams);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsSendParams);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsAnswerParams);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsDismissParams);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsCloseParams);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsOpenParams);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsReadParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PlaceParams);
