// Folding for search and the ranking primitives: accents and case fold away, the
// quality of a word in a text, all words required, the best message of a conversation.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "format/chars.hpp"
#include "search/fold.hpp"
#include "search/folded_texts.hpp"
#include "search/match.hpp"

namespace zenip::search {
namespace {

TEST(Fold, FoldsCaseAndLatinAccentsWithOrigins) {
  auto folded = normalize_for_search(U"Straße");
  EXPECT_EQ(format::encode_chars(folded.chars), "strasse");
  // Each folded character keeps the index of the character it came from, counted in characters and
  // not bytes. `ß` at 4 becomes two letters, so 4 stands twice and `e` follows with 5; without
  // this a hit in the folded text could not be led back to the text as written.
  EXPECT_EQ(folded.origin, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 4, 5}));
  EXPECT_TRUE(normalize_for_search(U"").chars.empty());
  struct Case {
    std::string text, folded;
  };
  // Not each mark is dropped: `ø` and `Ł` lose their stroke, but `æ`, `ğ` and `þ` are only put in
  // lower case. `İ` becomes `i` and a combining dot above, the two bytes CC 87, so a folded text
  // can hold more characters than its source.
  for (const auto& c : std::vector<Case>{{"ÄÖÜ", "aou"},
                                         {"Ærø", "æro"},
                                         {"Müller", "muller"},
                                         {"ŁÓDŹ Žižek", "lodz zizek"},
                                         {"İ", "i\xCC\x87"},
                                         {"Café ½ ©", "cafe ½ ©"},
                                         {"ĞÞ", "ğþ"}}) {
    EXPECT_EQ(fold_text(c.text), c.folded) << c.text;
  }
}

// Terms come out folded, in the order typed and with repeats kept, so `a` stands twice in the
// second query. Runs of white space and those at the ends give no empty terms, and a query of
// white space alone gives no terms.
TEST(Fold, QueryTermsSplitAtUnicodeWhiteSpace) {
  EXPECT_EQ(query_terms("  Über   den\tFluss  "), (std::vector<std::string>{"uber", "den", "fluss"}));
  EXPECT_EQ(query_terms("a\u3000b a"), (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_TRUE(query_terms(" \t\n ").empty());
}

// 0 is not found, 1 inside or at the end of a longer word, 2 at the start of one, 3 a whole word.
// The best place in the text decides, not the first: `blog log` gives 3 although `log` is met
// inside `blog` before that.
TEST(Match, QualityOfAWordInAText) {
  struct Case {
    std::string text, term;
    unsigned quality;
  };
  // What bounds a word: a full stop and `_` do, digits do not, so `ab1` is only the start of
  // `ab12`. A letter outside ASCII belongs to the word too, which makes the `a` of `ééa` a match
  // inside it. The texts must be folded already, as the `Café` case does by hand.
  for (const auto& c : std::vector<Case>{{"catalog", "log", 1},
                                         {"logbook", "log", 2},
                                         {"the log.", "log", 3},
                                         {"blog log", "log", 3},
                                         {"xyz", "log", 0},
                                         {"ab12", "ab1", 2},
                                         {fold_text("Café"), "caf", 2},
                                         {"snake_case", "case", 3},
                                         {"ééa", "a", 1},
                                         {"", "a", 0}}) {
    EXPECT_EQ(match_quality(c.text, c.term), c.quality) << c.text << " / " << c.term;
  }
}

TEST(Match, WeightedMatchNeedsEveryTerm) {
  const std::vector<std::string> two{"plan", "review"};
  std::array<WeightedField, 2> fields{{{10, "review plan"}, {2, "the plan"}}};
  // A term counts once, in the field where quality times weight is highest: 3 * 10 for `plan` and
  // 3 * 10 for `review`. The whole `plan` in the second field would be worth 6, but is not added
  // to make 66.
  EXPECT_EQ(weighted_match(two, fields).score, 60u);
  // With no terms there is nothing left to find, so that matches; with terms and no fields it does
  // not.
  EXPECT_TRUE(weighted_match({}, fields).matched);
  EXPECT_FALSE(weighted_match(two, std::span<const WeightedField>{}).matched);
  const std::vector<std::string> missing{"plan", "nowhere"};
  EXPECT_FALSE(weighted_match(missing, fields).matched);
  // One missing term takes the whole score away, also the 30 that `plan` would have brought.
  EXPECT_EQ(weighted_match(missing, fields).score, 0u);
}

// Each term may be found in a different place, `release` in the title and `deploy` in a message,
// and still the conversation matches. A term found in neither, as `rollback`, makes it fail.
TEST(Match, ConversationWordsMaySitInTitleAndMessage) {
  const std::vector<std::string> messages{"first note", "the deploy failed"};
  const std::vector<std::string> terms{"release", "deploy"};
  auto match = conversation_match(terms, "release checklist", messages);
  EXPECT_TRUE(match.matched);
  // Both words are found whole and so count 3 each, which leaves 12 for the weights of title and
  // message together: 3 * 12 = 36.
  EXPECT_EQ(match.score, 36u);
  const std::vector<std::string> absent{"release", "rollback"};
  EXPECT_FALSE(conversation_match(absent, "release checklist", messages).matched);
}

TEST(Match, BestMessagePrefersMoreTermsThenSumThenLater) {
  const std::vector<std::string> terms{"alpha", "beta"};
  struct Case {
    std::vector<std::string> messages;
    std::optional<std::size_t> best;
  };
  // In the third case both messages hold both terms, so the sums decide: 3 + 3 against 2 + 3, as
  // `alphabet` only starts with `alpha`. In the fourth each message holds one whole term, the sums
  // are equal too, and the later message wins.
  for (const auto& c : std::vector<Case>{{{"nothing", "nada"}, std::nullopt},
                                         {{"alpha", "alpha beta", "beta"}, 1},
                                         {{"alpha beta", "alphabet beta"}, 0},
                                         {{"alpha", "beta"}, 1},
                                         {{"x", "alpha"}, 1}}) {
    auto best = find_best_message(terms, c.messages);
    // The two must agree before the index is compared, since `*c.best` may be read only when it
    // holds a value.
    ASSERT_EQ(best.has_value(), c.best.has_value());
    if (best) {
      EXPECT_EQ(best->index, *c.best) << c.messages[0];
    }
  }
}

// Three ways to the same answer are held against each other: the separate functions, the single
// call over strings, and the single call over texts laid end to end. A change to ranking in one of
// them has to be made in the others as well.
TEST(Match, OnePassConversationMatchAgreesWithItsParts) {
  struct Case {
    std::vector<std::string> terms;
    std::string title;
    std::vector<std::string> messages;
  };
  // Among the edges are a repeated term, no terms, no messages, and a word that only the title
  // holds, where the conversation matches but no message can be named. The terms go in as they
  // stand, so `straße` also tries the word bounds next to bytes outside ASCII.
  const std::vector<Case> cases{
      {{"release", "deploy"}, "release checklist", {"first note", "the deploy failed"}},
      {{"release", "rollback"}, "release checklist", {"first note", "the deploy failed"}},
      {{"alpha", "beta"}, "", {"alpha", "alpha beta", "beta"}},
      {{"alpha", "beta"}, "", {"alpha beta", "alphabet beta"}},
      {{"alpha", "beta"}, "beta", {"x", "alpha", "alphabet"}},
      {{"alpha"}, "alpha", {"nothing"}},
      {{"alpha", "alpha"}, "", {"an alphabet", "alpha"}},
      {{}, "title", {"text"}},
      {{"a"}, "", {}},
      // inside a word first, whole later in the same message; at the end of one message
      // and the start of the next; at the very end of the last
      {{"alpha", "beta"}, "", {"alphabet then alpha", "x alpha", "beta"}},
      {{"beta"}, "alpha", {"alphabeta", "betamax", "the beta"}},
      {{"straße"}, "", {"straßen", "die straße"}},
      {{"deploy"}, "deploy", {"deploy", "redeploy"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title + " / " + (c.terms.empty() ? std::string() : c.terms[0]));
    const auto whole = match_conversation(c.terms, c.title, c.messages);
    const auto match = conversation_match(c.terms, c.title, c.messages);
    EXPECT_EQ(whole.match.matched, match.matched);
    EXPECT_EQ(whole.match.score, match.score);
    // A best message alone does not need all terms, as `alpha` and `beta` in separate messages
    // show above. It is asked for only after the conversation has matched, because
    // `match_conversation` names none otherwise.
    const auto best = match.matched ? find_best_message(c.terms, c.messages) : std::nullopt;
    ASSERT_EQ(whole.best.has_value(), best.has_value());
    if (best) {
      EXPECT_EQ(whole.best->index, best->index);
      EXPECT_EQ(whole.best->terms, best->terms);
      EXPECT_EQ(whole.best->sum, best->sum);
    }
    // The same conversation laid end to end, each word looked for in one pass.
    FoldedTexts laid;
    // The title has to be laid first and the messages after it in order: the texts carry no names,
    // and the reported index counts messages from 0 without the title.
    laid.add(c.title);
    for (const auto& message : c.messages) laid.add(message);
    const auto in_one_pass = match_conversation(c.terms, laid);
    EXPECT_EQ(in_one_pass.match.matched, whole.match.matched);
    EXPECT_EQ(in_one_pass.match.score, whole.match.score);
    ASSERT_EQ(in_one_pass.best.has_value(), whole.best.has_value());
    if (whole.best) {
      EXPECT_EQ(in_one_pass.best->index, whole.best->index);
      EXPECT_EQ(in_one_pass.best->terms, whole.best->terms);
      EXPECT_EQ(in_one_pass.best->sum, whole.best->sum);
    }
  }
}

// One pass over texts laid end to end gives each text the quality a look at it alone gives.
TEST(Match, QualitiesOfLaidTextsAreEachTextsOwn) {
  // `x alph` stands right before `a beta`, so the joined text reads `alpha` across the seam, and
  // that must not count as a hit. The empty text at the front has to keep its own place, or the
  // qualities behind it would shift by one.
  const std::vector<std::string> texts{"", "alphabet then alpha", "x alph", "a beta", "ends alpha", "straßen", "alpha"};
  FoldedTexts laid;
  for (const auto& text : texts) laid.add(text);
  ASSERT_EQ(laid.size(), texts.size());
  for (const std::string term : {"alpha", "alph", "a", "beta", "straße", "t", "missing"}) {
    // One byte for each text, filled with 9, which is no quality. A text without the word must be
    // given its 0 too; a slot left alone would show up as 9.
    std::vector<unsigned char> qualities(texts.size(), 9);
    // The result says whether some text got more than 0, so a caller can give up on a missing term
    // without reading the bytes.
    const bool found = laid.qualities(term, qualities.data());
    bool any = false;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(qualities[i], match_quality(texts[i], term)) << term << " in \"" << texts[i] << "\"";
      any = any || qualities[i] > 0;
    }
    EXPECT_EQ(found, any) << term;
  }
}

}  // namespace
}  // namespace zenip::search
