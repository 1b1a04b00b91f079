// The rule book adopted at start, and the order of the start page's folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "server/folders/start_folders.hpp"
#include "server/life/rule_book.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

using server::life::DictationRule;
using server::life::parse_rule_line;

TEST(RuleLine, ReadsTheFourKinds) {
  // The arrow between the two sides gives the kind, and the `re:` prefix below makes a pattern of
  // the left side.
  EXPECT_EQ(parse_rule_line("teh -> the"), (DictationRule{"teh", "the", DictationRule::replace}));
  // Blanks around the line do not become part of the words.
  EXPECT_EQ(parse_rule_line(" a ~> b "), (DictationRule{"a", "b", DictationRule::replace_second}));
  EXPECT_EQ(parse_rule_line("a !> b"), (DictationRule{"a", "b", DictationRule::never}));
  // The prefix is cut off and the rest is kept as written; the doubled backslash is C++ spelling
  // for a single one.
  EXPECT_EQ(parse_rule_line("re:\\bfoo -> bar "), (DictationRule{"\\bfoo", "bar", DictationRule::pattern}));
  // ` !> ` is looked for before ` -> `, though it stands further right, so the first arrow stays
  // part of the left side.
  EXPECT_EQ(parse_rule_line("x -> y !> z"), (DictationRule{"x -> y", "z", DictationRule::never}));
  // No rule comes of an arrow without blanks around it, of two equal sides, or of an empty side, a
  // bare `re:` included.
  for (const char* none : {"re:foo->bar", "a -> a", " -> b", "a -> ", "no separator", "re: -> b"}) {
    EXPECT_FALSE(parse_rule_line(none).has_value()) << none;
  }
  // The four kinds by number: what format_rule_line writes, parse_rule_line has to read back as
  // the same rule.
  for (const auto& rule : {DictationRule{"a", "b", 0}, DictationRule{"a", "b", 1}, DictationRule{"p+", "b", 2},
                           DictationRule{"a", "b", 3}}) {
    EXPECT_EQ(parse_rule_line(server::life::format_rule_line(rule)), rule);
  }
}

TEST(RuleBook, TurnedDownPairsAreAdoptedOnce) {
  TempDir home;
  auto folder = home / "dictation";
  // Written without a line feed at its end, so the adoption has to add one before its first line;
  // otherwise both rules would run together.
  write_text(folder / "regeln.txt", "known -> pair");
  // Of the five lines only the first is adopted. The second pair is already in the book, if as
  // another kind of rule; the third was taken; the fourth has a blank at the end of `heard`, which
  // reading a rule line would trim; the last is no JSON and is passed over without an error.
  write_text(folder / "urteile.jsonl",
             R"({"heard":"kwestion","correct":"question","score":0.9,"ambiguous":0.8,"taken":false,"asked":true,"at":"x"})" "\n"
             R"({"heard":"known","correct":"pair","score":0.9,"ambiguous":0.8,"taken":false,"asked":true,"at":"x"})" "\n"
             R"({"heard":"took","correct":"taken","score":0.9,"ambiguous":0.8,"taken":true,"asked":true,"at":"x"})" "\n"
             R"({"heard":"blank ","correct":"b","score":0.9,"ambiguous":0.8,"taken":false,"asked":true,"at":"x"})" "\n"
             "not a verdict\n");
  server::life::adopt_turned_down_pairs(home.path());
  EXPECT_EQ(read_text(folder / "regeln.txt"), "known -> pair\nkwestion !> question\n");
  std::string marker = read_text(folder / "urteile-uebernommen");
  // The marker holds a time whose offset is that of UTC. Only the offset is checked, since the
  // time itself differs from run to run.
  EXPECT_TRUE(marker.ends_with("+00:00")) << marker;

  // With the marker present nothing changes.
  write_text(folder / "urteile.jsonl",
             R"({"heard":"new","correct":"one","score":0.9,"ambiguous":0.8,"taken":false,"asked":true,"at":"x"})" "\n");
  // A new verdict is waiting, but the marker from the first call decides: the adoption happens
  // once for a home.
  server::life::adopt_turned_down_pairs(home.path());
  EXPECT_EQ(read_text(folder / "regeln.txt"), "known -> pair\nkwestion !> question\n");
}

// The pairs already in the rule book are those read before the adoption: two turned down
// verdicts of one new pair each add their line.
TEST(RuleBook, EachTurnedDownVerdictOfANewPairAddsItsLine) {
  TempDir home;
  auto folder = home / "dictation";
  write_text(folder / "regeln.txt", "known -> pair");
  write_text(folder / "urteile.jsonl",
             R"({"heard":"kwestion","correct":"question","score":0.9,"ambiguous":0.8,"taken":false,"asked":true,"at":"x"})" "\n"
             R"({"heard":"known","correct":"pair","score":0.9,"ambiguous":0.8,"taken":false,"asked":true,"at":"x"})" "\n"
             R"({"heard":"kwestion","correct":"question","score":0.7,"ambiguous":0.6,"taken":false,"asked":true,"at":"y"})" "\n");
  server::life::adopt_turned_down_pairs(home.path());
  // The pair known before stays out, as in the test above, while the repeated new one is not
  // merged.
  EXPECT_EQ(read_text(folder / "regeln.txt"), "known -> pair\nkwestion !> question\nkwestion !> question\n");
}

TEST(RuleBook, WithoutVerdictsThereIsNoMarker) {
  TempDir home;
  // The folder exists but holds no verdicts. Leaving no marker matters, because a marker would
  // keep verdicts written later from being adopted.
  std::filesystem::create_directories(home / "dictation");
  server::life::adopt_turned_down_pairs(home.path());
  EXPECT_FALSE(std::filesystem::exists(home / "dictation" / "urteile-uebernommen"));
}

TEST(StartFolders, MostUsedFirstThenByPath) {
  // Counts with paths. 7 comes first; the two with 3 are ordered by path, a before b; those
  // without a count come last.
  std::vector<server::api::FolderCandidate> candidates = {{3, "b"}, {7, "c"}, {3, "a"}, {std::nullopt, "a-b/c"},
                                                          {std::nullopt, "a/b"}};
  std::stable_sort(candidates.begin(), candidates.end(), server::api::compare_suggested_folders);
  std::vector<std::string> order;
  for (const auto& c : candidates) order.push_back(c.path.string());
  // "a/b" stands before "a-b/c" because paths are compared part by part, and "a" is less than
  // "a-b". As plain strings they would be the other way round, since `-` sorts before `/`.
  EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "b", "a/b", "a-b/c"}));
  auto entries = server::api::claude_project_paths(json::parse(R"({"/z":{},"/a":{}})").as_object());
  // The entries keep the order of the JSON object, /z before /a: nothing is sorted at this step.
  EXPECT_EQ(entries, (std::vector<server::api::ProjectPathEntry>{{"/z", false}, {"/a", false}}));
}

}  // namespace
}  // namespace zenip::testing
