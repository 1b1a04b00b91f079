/*
 * Checks the JSON words of the shared decision enums: which spellings are read, how each is
 * written back, and the error for anything else. Each table runs one enum through the same reading
 * helper, and the last test reads the words inside a list. The words are part of the expected
 * text, so renaming one breaks the matching case.
 */
#include <gtest/gtest.h>

#include "model/shared/enums.hpp"
#include "record_cases.hpp"

namespace zenip::model {
namespace {

TEST(DecisionWords, Behavior) {
  // A word may also come as a map with one key and a null value, and is written back as the bare
  // word. Matching is case-sensitive. With just two words the message joins them with `or` instead
  // of using `one of`.
  test::check_reads<Behavior>({
      {R"("allow")", R"(wrote "allow")"},
      {R"("deny")", R"(wrote "deny")"},
      {R"("Allow")", "unknown variant `Allow`, expected `allow` or `deny` at line 1 column 7"},
      {R"({"deny":null})", R"(wrote "deny")"},
      // From text the `{` is not read: the error stands after the colon, as for any
      // container found where another value belongs.
      {R"({"deny":{}})", "invalid type: map, expected unit at line 1 column 8", "invalid type: map, expected unit",
       R"(wrote "deny")"},
      {R"({"deny":5})", "invalid type: integer `5`, expected unit at line 1 column 9"},
      {R"({"deny":null,"allow":null})", "", "invalid value: map, expected map with a single key"},
      {R"({})", "", "invalid value: map, expected map with a single key"},
      {R"(true)", "expected value at line 1 column 1", "invalid type: boolean `true`, expected string or map"},
  });
}

TEST(DecisionWords, DecidedBy) {
  const std::string four = "one of `human`, `expired`, `withdrawn`, `terminal`";
  // In the map form the unknown word is refused as soon as its key is read: `{"agent"` ends at
  // column 8, before the null.
  test::check_reads<DecidedBy>({
      {R"("human")", R"(wrote "human")"},
      {R"("expired")", R"(wrote "expired")"},
      {R"("withdrawn")", R"(wrote "withdrawn")"},
      {R"("terminal")", R"(wrote "terminal")"},
      {R"("agent")", "unknown variant `agent`, expected " + four + " at line 1 column 7"},
      {R"({"agent":null})", "unknown variant `agent`, expected " + four + " at line 1 column 8"},
  });
  // Declared order is the order of the words.
  EXPECT_EQ(static_cast<int>(record::from_text<DecidedBy>(R"("withdrawn")")), 2);
  // Counted from zero, so 3 makes `terminal` the fourth enumerator. Reordering the enum would fail
  // here even though the words still read correctly.
  EXPECT_EQ(static_cast<int>(record::from_text<DecidedBy>(R"("terminal")")), 3);
}

TEST(DecisionWords, PullUntilAndVerdict) {
  test::check_reads<PullUntil>({
      {R"("merged")", R"(wrote "merged")"},
      {R"("approved")", R"(wrote "approved")"},
      {R"("checks")", R"(wrote "checks")"},
      {R"("closed")", "unknown variant `closed`, expected one of `merged`, `approved`, `checks` at line 1 column 8"},
  });
  // This `Verdict` is an enum of three words, not the dictation record of the same name.
  // `request_changes` needs its underscore; the spelling with a hyphen is an unknown word.
  test::check_reads<Verdict>({
      {R"("comment")", R"(wrote "comment")"},
      {R"("approve")", R"(wrote "approve")"},
      {R"({"request_changes":null})", R"(wrote "request_changes")"},
      {R"("request-changes")",
       "unknown variant `request-changes`, expected one of `comment`, `approve`, `request_changes` at line 1 column 17"},
  });
}

TEST(DecisionWords, AWordIsReadWhereverItStands) {
  // Inside a list the first unknown word fails the whole list.
  EXPECT_EQ(record::from_text<std::vector<Behavior>>(R"(["allow","deny"])"),
            (std::vector<Behavior>{Behavior::allow, Behavior::deny}));
  // The column counts through the list: `["allow",` takes 9 characters and `"maybe"` 7 more, which
  // gives 16. The valid `deny` after it does not rescue the read.
  EXPECT_EQ(test::error_of([] { record::from_text<std::vector<Behavior>>(R"(["allow","maybe","deny"])"); }),
            "unknown variant `maybe`, expected `allow` or `deny` at line 1 column 16");
  EXPECT_EQ(record::to_compact(std::vector<Verdict>{Verdict::request_changes}), R"(["request_changes"])");
}

}  // namespace
}  // namespace zenip::model
