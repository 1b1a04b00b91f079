/*
 * Checks the rules and verdicts of dictation at two levels: single rule lines as text, and the
 * files they are kept in. The line tests parse and render without touching the disk. The file
 * tests run in a temporary home, put raw text into the rule or verdict file, call one operation
 * and compare the whole file or the rules read back. Whole-file comparison matters because people
 * edit these files by hand, so their comments and unparsed lines must survive. The last tests go
 * through functions that take no folder and find it from the home.
 */
#include "dictation/rule_book.hpp"

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/record.hpp"
#include "dictation/rule_answers.hpp"
#include "support/home_fixture.hpp"

namespace zenip::dictation {
namespace {

using settings::testing::HomeTest;

// Returns an optional so that the result compares directly with what parse_rule_line gives; tests
// that need the plain rule dereference it.
std::optional<DictationRule> rule(std::string heard, std::string correct, Kind kind) {
  return DictationRule{std::move(heard), std::move(correct), kind};
}

TEST(RuleLine, ReadsEachKindAndRefusesWhatIsNoRule) {
  struct Case {
    std::string line;
    std::optional<DictationRule> expected;
  };
  // The leftmost arrow splits a line and sets its kind: `a ~> b -> c` is ambiguous with `b -> c`
  // as its right side. After `re:` the arrow needs a space on both sides, and just those two
  // spaces belong to it. So `re: a  ->  b ` keeps the pattern ` a ` with its own spaces, while the
  // right side is trimmed to `b`. An empty side, or two equal sides, makes the line no rule.
  for (const auto& c : std::vector<Case>{
           {"Jason -> JSON", rule("Jason", "JSON", Kind::exact)},
           {"Jason->JSON", rule("Jason", "JSON", Kind::exact)},
           {"a ~> b -> c", rule("a", "b -> c", Kind::ambiguous)},
           {"a -> b ~> c", rule("a -> b", "c", Kind::ambiguous)},
           {"x !> y", rule("x", "y", Kind::never)},
           {"x ~> y !> z", rule("x ~> y", "z", Kind::never)},
           {"re:colou?r -> colour", rule("colou?r", "colour", Kind::regex)},
           {"re: a  ->  b ", rule(" a ", "b", Kind::regex)},
           {"re: -> colour", std::nullopt},
           {"re:colou?r -> ", std::nullopt},
           {"re:colou?r->colour", std::nullopt},
           {"Jason -> Jason", std::nullopt},
           {"-> JSON", std::nullopt},
           {"Jason ->", std::nullopt},
           {"no rule here", std::nullopt},
       }) {
    EXPECT_EQ(parse_rule_line(c.line), c.expected) << c.line;
  }
}

// The round trip alone would still pass if rendering and parsing agreed on a wrong arrow, so the
// two literal strings at the end also pin the written form.
TEST(RuleLine, RenderedRulesReadBack) {
  for (const auto& r : {*rule("Jason", "JSON", Kind::exact), *rule("Kuba", "Cuba", Kind::ambiguous),
                        *rule("colou?r", "colour", Kind::regex), *rule("x", "y", Kind::never)}) {
    EXPECT_EQ(parse_rule_line(render_rule(r)), r) << render_rule(r);
  }
  EXPECT_EQ(render_rule(*rule("x", "y", Kind::never)), "x !> y");
  EXPECT_EQ(render_rule(*rule("p", "q", Kind::regex)), "re:p -> q");
}

// The key is the lower-cased heard side, a tab and the correct side unchanged. Lower-casing covers
// letters beyond ASCII, as `ÄRGER` shows. The correct side keeps its case because `JSON` and
// `Json` are different corrections.
TEST(PairKey, LowerCasesOnlyTheHeardSide) {
  EXPECT_EQ(pair_key("Jason", "JSON"), pair_key("jason", "JSON"));
  EXPECT_NE(pair_key("jason", "JSON"), pair_key("jason", "Json"));
  EXPECT_EQ(pair_key("ÄRGER", "x"), "ärger\tx");
}

// Works on raw file text under the temporary home, so a test can set up content that the append
// functions would not write and see each byte they leave behind.
class RuleBookTest : public HomeTest {
 protected:
  std::filesystem::path folder() const { return home_ / "dictation"; }
  void write_rules(std::string_view text) {
    fs::create_dirs(folder());
    fs::write_file_atomic(folder() / "regeln.txt", text);
  }
  std::string rules_text() const { return fs::read_file(folder() / "regeln.txt"); }
  std::string verdicts_text() const { return fs::read_file(folder() / "urteile.jsonl"); }
};

TEST_F(RuleBookTest, MissingEmptyAndNonUtf8FilesGiveNoRules) {
  EXPECT_TRUE(read_dictation_rules(folder()).empty());
  write_rules("");
  EXPECT_TRUE(read_dictation_rules(folder()).empty());
  // One invalid byte sequence rejects the file as a whole: the good first line gives no rule
  // either.
  write_rules("Jason -> JSON\n\xff\xfe\n");
  EXPECT_TRUE(read_dictation_rules(folder()).empty());
}

// Spaces around a line and a carriage return at its end are dropped before parsing. The repeated
// rule stays in the result twice, since reading does not remove duplicates.
TEST_F(RuleBookTest, ReadsRulesInOrderSkippingCommentsAndBadLines) {
  write_rules("  Jason -> JSON  \r\n# Jason -> JSON\n\nJason -> Jason\nKuba ~> Cuba\nJason -> JSON\n");
  EXPECT_EQ(read_dictation_rules(folder()),
            (std::vector<DictationRule>{*rule("Jason", "JSON", Kind::exact), *rule("Kuba", "Cuba", Kind::ambiguous),
                                        *rule("Jason", "JSON", Kind::exact)}));
}

// Without the added newline the two rules would merge into `Kuba ~> CubaJason -> JSON`, which
// parses as one ambiguous rule for `Kuba`.
TEST_F(RuleBookTest, AppendingEndsAnUnfinishedLineFirst) {
  write_rules("# mine\nKuba ~> Cuba");
  append_rule(folder(), *rule("Jason", "JSON", Kind::exact));
  append_rule(folder(), never_rule("a", "b"));
  EXPECT_EQ(rules_text(), "# mine\nKuba ~> Cuba\nJason -> JSON\na !> b\n");
}

// Removal compares parsed rules, not text, so `Jason->JSON` with odd spacing goes together with
// the plainly written line. Kind and case must match: the `~>` line and the lower-case `jason`
// stay. The last line, unfinished before, gets its newline when the file is rewritten, and
// removing a rule that is not there changes nothing.
TEST_F(RuleBookTest, RemovingKeepsOtherKindsCaseAndComments) {
  write_rules("Jason -> JSON\r\n# note\n  Jason->JSON  \nJason ~> JSON\njason -> JSON\nnot a rule\n\nlast -> one");
  remove_rule(folder(), *rule("Jason", "JSON", Kind::exact));
  EXPECT_EQ(rules_text(), "# note\nJason ~> JSON\njason -> JSON\nnot a rule\n\nlast -> one\n");
  remove_rule(folder(), *rule("nothing", "here", Kind::exact));
  EXPECT_EQ(rules_text(), "# note\nJason ~> JSON\njason -> JSON\nnot a rule\n\nlast -> one\n");
}

TEST_F(RuleBookTest, VerdictsAreCompactLinesAndBadLinesAreSkipped) {
  append_verdict(folder(), Verdict{"Jason", "JSON", 0.9, 0.1, true, false, "2026-12-17T09:00:00+00:00"});
  EXPECT_EQ(verdicts_text(),
            R"({"heard":"Jason","correct":"JSON","score":0.9,"ambiguous":0.1,"taken":true,"asked":false,"at":"2026-12-17T09:00:00+00:00"})"
            "\n");
  // Of the added lines only the one for `a` is read: trailing blanks and a carriage return do no
  // harm, and a missing `asked` counts as false. The others are dropped for a missing `at`, a key
  // given twice, broken JSON, and text after the closing brace. With the verdict appended first,
  // that leaves two.
  fs::write_file_atomic(folder() / "urteile.jsonl",
                        verdicts_text() +
                            R"({"heard":"a","correct":"b","score":1,"ambiguous":0,"taken":false,"at":"x"}  )"
                            "\r\n"
                            R"({"heard":"c","correct":"d","score":1,"ambiguous":0,"taken":false,"asked":true})"
                            "\n"
                            R"({"heard":"e","heard":"e","correct":"d","score":1,"ambiguous":0,"taken":false,"at":"x"})"
                            "\n{broken\n"
                            R"({"heard":"f","correct":"g","score":1,"ambiguous":0,"taken":true,"at":"x"} x)"
                            "\n");
  auto verdicts = read_verdicts(folder());
  ASSERT_EQ(verdicts.size(), 2u);
  EXPECT_EQ(verdicts[1].heard, "a");
  EXPECT_FALSE(verdicts[1].asked);
}

// An accepted answer writes a rule and returns it; a refused one writes a `!>` rule and returns
// nothing. The third call differs from the first only in the case of the heard side, so it is the
// same pair, and neither file grows.
TEST_F(RuleBookTest, AnswersAreRecordedOncePerPair) {
  EXPECT_EQ(record_rule_answer("Kuba", "Cuba", 0.8, 0.75, true), rule("Kuba", "Cuba", Kind::ambiguous));
  EXPECT_EQ(record_rule_answer("Foo", "Bar", 0.8, 0.75, false), std::nullopt);
  EXPECT_EQ(record_rule_answer("kuba", "Cuba", 0.8, 0.75, true), std::nullopt);  // judged before
  EXPECT_EQ(rules_text(), "Kuba ~> Cuba\nFoo !> Bar\n");
  auto verdicts = read_verdicts(folder());
  ASSERT_EQ(verdicts.size(), 2u);
  EXPECT_TRUE(verdicts[0].taken && verdicts[0].asked);
  EXPECT_TRUE(!verdicts[1].taken && verdicts[1].asked);
  EXPECT_TRUE(verdicts[0].at.ends_with("+00:00")) << verdicts[0].at;
}

// The call returns the list after the deletion, which must equal what a fresh listing reads from
// the file. Only the exact kind goes, although both rules have the same two sides.
TEST_F(RuleBookTest, DeletingAnswersTheRulesLeft) {
  write_rules("Jason -> JSON\nJason ~> JSON\n# c\n");
  EXPECT_EQ(delete_rule(*rule("Jason", "JSON", Kind::exact)),
            (std::vector<DictationRule>{*rule("Jason", "JSON", Kind::ambiguous)}));
  EXPECT_EQ(list_rules(), (std::vector<DictationRule>{*rule("Jason", "JSON", Kind::ambiguous)}));
}

TEST_F(RuleBookTest, WithoutAHomeFolderTheListFails) {
  // Both variables have to go, so that the home folder can be found through neither of them.
  env_.unset("ZENIP_HOME");
  env_.unset("HOME");
  EXPECT_THROW(list_rules(), Error);
}

}  // namespace
}  // namespace zenip::dictation
