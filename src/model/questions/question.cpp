/*
 * Lays down the wire form of questions, their answers, the summaries of open blocks and GitHub
 * review drafts. Each describe overload returns one table, built on first use, that pairs member
 * pointers with keys; records nest by type, so a BlockQuestion carries its QuestionOption entries
 * and its Answer through their own tables. The flags beside a key decide what happens to absent or
 * false values.
 */
#include "model/questions/question.hpp"

namespace zenip::model {

using namespace record;

// An answer that only picks "Yes" carries just the choice key: the absent texts and a false
// dismissed are left out. Since false is not written, a missing dismissed has to read as false,
// which is why defaulted stands with omit_false.
const Struct& describe(Tag<Answer>) {
  static const Struct s = structure("Answer", {
      field<&Answer::choice>("choice", defaulted),
      field<&Answer::other>("other", omit_absent),
      field<&Answer::note>("note", omit_absent),
      field<&Answer::dismissed>("dismissed", defaulted, omit_false),
  });
  return s;
}

const Struct& describe(Tag<Answered>) {
  static const Struct s = structure("Answered", {
      field<&Answered::id>("id"),
      field<&Answered::question>("question"),
      field<&Answered::answer>("answer"),
      field<&Answered::text>("text"),
  });
  return s;
}

// No omit flag here, so an empty description and a false recommended still appear.
const Struct& describe(Tag<QuestionOption>) {
  static const Struct s = structure("QuestionOption", {
      field<&QuestionOption::label>("label"),
      field<&QuestionOption::description>("description"),
      field<&QuestionOption::recommended>("recommended"),
  });
  return s;
}

const Struct& describe(Tag<BlockQuestion>) {
  using Q = BlockQuestion;
  static const Struct s = structure("BlockQuestion", {
      field<&Q::id>("id"),
      field<&Q::header>("header"),
      field<&Q::context>("context"),
      field<&Q::question>("question"),
      field<&Q::multi>("multi"),
      field<&Q::options>("options"),
      field<&Q::answer>("answer"),
  });
  return s;
}

const Struct& describe(Tag<QuestionsBlockSummary>) {
  using Q = QuestionsBlockSummary;
  static const Struct s = structure("QuestionsBlockSummary", {
      field<&Q::id>("id", omit_absent),
      field<&Q::title>("title"),
      field<&Q::open>("open"),
      field<&Q::total>("total"),
  });
  return s;
}

// Flattening puts the summary's keys straight into the entry, after its own. A page's block with 2
// of 3 questions open has page, block, title, open and total side by side and no summary key. The
// two records therefore must not share a key name.
const Struct& describe(Tag<QuestionsBlockEntry>) {
  using Q = QuestionsBlockEntry;
  static const Struct s = structure("QuestionsBlockEntry", {
      field<&Q::page>("page", omit_absent),
      field<&Q::block>("block", omit_absent),
      field<&Q::comment>("comment", omit_absent),
      field<&Q::message>("message", omit_absent),
      field<&Q::index>("index", omit_absent),
      field<&Q::agent>("agent", omit_absent),
      field<&Q::at>("at", omit_absent),
      field<&Q::summary>("summary", flatten),
  });
  return s;
}

// With node and thread absent and both flags false, 12 of the 16 keys are written.
const Struct& describe(Tag<GithubDraft>) {
  using G = GithubDraft;
  static const Struct s = structure("GithubDraft", {
      field<&G::document>("document"),
      field<&G::page>("page"),
      field<&G::comment>("comment"),
      field<&G::message>("message"),
      field<&G::path>("path"),
      field<&G::side>("side"),
      field<&G::start>("start"),
      field<&G::end>("end"),
      field<&G::body>("body"),
      field<&G::url>("url"),
      field<&G::review>("review"),
      field<&G::node>("node", omit_absent),
      field<&G::direct>("direct", defaulted, omit_false),
      field<&G::thread>("thread", omit_absent),
      field<&G::on_file>("on_file", defaulted, omit_false),
      field<&G::created_at>("created_at"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::Answer);
ZENIP_CODEC_MADE_HERE(zenip::model::Answered);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionOption);
ZENIP_CODEC_MADE_HERE(zenip::model::BlockQuestion);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsBlockSummary);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsBlockEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::GithubDraft);
