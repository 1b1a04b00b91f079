/*
 * Covers the steps of learning replacement rules from what a user changed after the cleanup:
 * finding the changed words inside dictated passages, reading proposed rules from an answer,
 * building the request that has a rule rated, and deciding by two scores. The functions are tested
 * apart from one another, with plain strings and numbers and no agent or server.
 */
#include "dictation/learning.hpp"

#include <gtest/gtest.h>

namespace zenip::dictation {
namespace {

using Blocks = std::vector<std::string>;

std::string words(int from, int to) {  // "w<from> ... w<to-1>"
  std::string out;
  for (int i = from; i < to; ++i) out += (out.empty() ? "" : " ") + ("w" + std::to_string(i));
  return out;
}

TEST(WordChanges, ShowsReplacedWordsInsideDictatedPassagesWithSixWordsAround) {
  std::string cleaned = words(0, 10) + " Kuba " + words(10, 20);
  std::string sent = words(0, 10) + " Cuba " + words(10, 20);
  // Kuba stands between w9 and w10, so six words each way are w4 to w9 and w10 to w15. The next
  // check has fewer words around the change and simply shows those there are.
  EXPECT_EQ(word_changes(cleaned, sent, {cleaned}),
            (Blocks{"bereinigt: w4 w5 w6 w7 w8 w9 Kuba w10 w11 w12 w13 w14 w15\n"
                    "gesendet: w4 w5 w6 w7 w8 w9 Cuba w10 w11 w12 w13 w14 w15\n"}));
  EXPECT_EQ(word_changes("Kuba w1", "Cuba w1", {"Kuba"}), (Blocks{"bereinigt: Kuba w1\ngesendet: Cuba w1\n"}));
}

TEST(WordChanges, NothingToLearn) {
  std::string cleaned = "one two Kuba three";
  struct Case {
    std::string cleaned, sent;
    std::vector<std::string> dictated;
  };
  // Only a replacement teaches anything, since a rule needs a word on both sides, and only inside
  // a passage that was dictated.
  for (const auto& c : std::vector<Case>{
           {cleaned, "one  two\nKuba\tthree", {cleaned}},           // white space only
           {cleaned, "one two Cuba three", {}},                     // nothing dictated
           {cleaned, "one two Cuba three", {"four five"}},          // the passage is not in the text
           {cleaned, "one two Cuba three", {"one two"}},            // the change lies outside it
           {cleaned, "one two Kuba extra three", {cleaned}},        // a pure insertion
           {cleaned, "one two three", {cleaned}},                   // a pure deletion
           {cleaned, "one two Cuba three", {cleaned + " and more"}},  // longer than the text
       }) {
    EXPECT_TRUE(word_changes(c.cleaned, c.sent, c.dictated).empty()) << c.sent;
  }
  // The first word turns from w0 into x0, a clear replacement inside the passage. It is ignored
  // because a text of 3001 words is too long to be compared.
  std::string long_text = words(0, 3001);
  std::string long_sent = "x" + long_text.substr(1);
  EXPECT_TRUE(word_changes(long_text, long_sent, {long_text}).empty());
}

TEST(WordChanges, ChangesFewerThanSevenWordsApartMakeOneBlock) {
  std::string base = "a0 " + words(1, 7) + " b0 " + words(10, 30);  // a0 and b0 are 6 words apart
  std::string sent = "A0 " + words(1, 7) + " B0 " + words(10, 30);
  EXPECT_EQ(word_changes(base, sent, {base}).size(), 1u);
  // words(1, 8) ends at w7, so seven unchanged words lie between the changes. The first block
  // stops after its six, at w6, and b0 gets a block of its own.
  std::string base7 = "a0 " + words(1, 8) + " b0 " + words(10, 30);  // 7 apart
  std::string sent7 = "A0 " + words(1, 8) + " B0 " + words(10, 30);
  auto blocks = word_changes(base7, sent7, {base7});
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], "bereinigt: a0 w1 w2 w3 w4 w5 w6\ngesendet: A0 w1 w2 w3 w4 w5 w6\n");
}

// "say Kuba" stands at both ends, but only the first is taken as the dictated one. A change to the
// second therefore teaches nothing, while the same change to the first gives a block.
TEST(WordChanges, APassageCountsAtItsFirstOccurrenceOnly) {
  std::string cleaned = "say Kuba " + words(0, 10) + " say Kuba";
  std::string late = "say Kuba " + words(0, 10) + " say Cuba";
  EXPECT_TRUE(word_changes(cleaned, late, {"say Kuba"}).empty());
  std::string early = "say Cuba " + words(0, 10) + " say Kuba";
  EXPECT_EQ(word_changes(cleaned, early, {"say Kuba"}).size(), 1u);
}

TEST(RulesBlock, ReadsArrowLinesOfTheFirstBlock) {
  std::string answer =
      "Here:\n<rules>\n- `Kuba -> Cuba`\r\n  *-*Jason ->  JSON \n`Kuba` -> `Cuba`\nsame -> same\n"
      "a ~> b\nre:x -> y\n -> c\nno arrow\n</rules>\n<rules>\nlater -> ignored\n</rules>";
  // Bullets, outer backticks, spaces and the carriage return are removed before the line is split
  // at the arrow. That is why the third line keeps its inner backticks, as "Kuba`" and "`Cuba".
  // Dropped are equal sides, an empty left side and lines without "->"; "re:x" passes through as
  // it is.
  EXPECT_EQ(parse_rules_block(answer),
            (std::vector<RuleProposal>{{"Kuba", "Cuba"}, {"Jason", "JSON"}, {"Kuba`", "`Cuba"}, {"re:x", "y"}}));
  // A block that is never closed runs to the end of the answer, but without an opening tag nothing
  // is read.
  EXPECT_EQ(parse_rules_block("<rules>\nA -> B"), (std::vector<RuleProposal>{{"A", "B"}}));
  EXPECT_TRUE(parse_rules_block("A -> B").empty());
}

TEST(Learning, DecisionsAtTheThresholds) {
  EXPECT_EQ(decide_rule(0.59, 0.0), Decision::drop);
  EXPECT_EQ(decide_rule(0.6, 0.29), Decision::take_exact);
  EXPECT_EQ(decide_rule(0.6, 0.3), Decision::take_ambiguous);
  EXPECT_EQ(decide_rule(0.6, 0.69), Decision::take_ambiguous);
  EXPECT_EQ(decide_rule(0.6, 0.7), Decision::ask);
  EXPECT_EQ(decide_rule(0.59, 0.9), Decision::drop);
}

TEST(Learning, ThePromptIsExact) {
  // The size is in bytes, not characters, so a change to an umlaut or an ellipsis moves it by more
  // than one.
  EXPECT_EQ(learning_prompt().size(), 753u);
  EXPECT_TRUE(learning_prompt().starts_with("Du bekommst in <changes>\u2026</changes> Stellen"));
  EXPECT_TRUE(learning_prompt().ends_with("Gibt es keine, bleibt der Block leer."));
}

TEST(Learning, TheRatingRequestKeepsItsOrder) {
  auto request = json::to_compact(rating_request("c", "s", {"Kuba", "Cuba"}));
  // Compared as text rather than as parsed JSON, because only that shows the order of the keys.
  EXPECT_TRUE(request.starts_with(
      R"({"model":"jev-latest","state":{"cleaned":"c","sent":"s","rule":{"heard":"Kuba","correct":"Cuba"}},)"
      R"("questions":{"rule":{"type":"noul","instructions":{"task":"`cleaned` is a dictated message)"))
      << request;
  EXPECT_NE(request.find(R"(},"ambiguous":{"type":"noul","instructions":{"task":"`rule` says)"), std::string::npos);
  EXPECT_TRUE(request.ends_with(R"("false":"`rule.heard` is only ever a misspelling of `rule.correct`."}}}})"));
}

}  // namespace
}  // namespace zenip::dictation
