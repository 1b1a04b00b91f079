/*
 * Pins the short texts a link card shows for check runs, reviews, jobs and Figma nodes, and the
 * names given to link pictures. JSON inputs are parsed from literals in each test, so no test
 * depends on another. Checks take two steps, check_run_states and then checks_fact, while the
 * other summaries come from a single call.
 */
#include <gtest/gtest.h>

#include "core/json.hpp"
#include "links/card_summaries.hpp"
#include "links/link_images.hpp"

namespace zenip::links {
namespace {

json::value runs(std::string_view text) { return json::parse(text); }

TEST(CardSummaries, CountsChecksIntoOneFact) {
  struct Case {
    std::string runs;
    std::optional<model::CardFact> fact;
  };
  // Status is read before conclusion: the queued run with a failure conclusion counts as running.
  // A completed run with a stale or absent conclusion counts as passed. The passed count is
  // written even at 0, the other two only when above 0, and one failure makes the whole fact
  // "failed" though another run is still going.
  const std::vector<Case> cases = {
      {R"([{"status":"completed","conclusion":"success"},{"status":"completed","conclusion":"skipped"},
           {"status":"completed","conclusion":"neutral"}])",
       model::CardFact{"checks", "3 passed", "done"}},
      {R"([{"status":"queued","conclusion":"failure"}])", model::CardFact{"checks", "0 passed, 1 running", "progress"}},
      {R"([{"status":"completed","conclusion":"stale"},{"status":"completed"}])",
       model::CardFact{"checks", "2 passed", "done"}},
      {R"([{"status":"completed","conclusion":"failure"},{"status":"in_progress"},{"conclusion":"success"}])",
       model::CardFact{"checks", "1 passed, 1 running, 1 failed", "failed"}},
      {R"([])", std::nullopt},
      {R"({"not":"a list"})", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(checks_fact(check_run_states(runs(c.runs))), c.fact) << c.runs;
}

TEST(CardSummaries, CountsReviewsOfPeopleOnly) {
  using model::Reviewer;
  using model::ReviewerState;
  // The trailing true sets this reviewer apart as a bot, so its approval must add nothing below.
  Reviewer bot{"bot", {}, {}, ReviewerState::approved, true};
  Reviewer yes{"a", {}, {}, ReviewerState::approved};
  Reviewer no{"b", {}, {}, ReviewerState::changes_requested};
  Reviewer said{"c", {}, {}, ReviewerState::commented};
  // A comment alone is no verdict, so nothing is left to count.
  EXPECT_EQ(review_fact({bot, said}), std::nullopt);
  EXPECT_EQ(review_fact({yes, bot}), (model::CardFact{"review", "1 approved", "done"}));
  EXPECT_EQ(review_fact({no}), (model::CardFact{"review", "1 changes requested", "failed"}));
  EXPECT_EQ(review_fact({yes, no}), (model::CardFact{"review", "1 approved, 1 changes requested", "failed"}));
}

TEST(CardSummaries, GivesEachNamedJobItsResult) {
  // Five jobs go in and three come out, in order: the blank name and the absent one are dropped,
  // and " build " is trimmed. A cancelled job reads as a failure.
  auto jobs = run_jobs(runs(R"([{"name":"  ","status":"completed","conclusion":"success"},
      {"name":" build ","status":"in_progress"},{"name":"test","status":"completed","conclusion":"cancelled"},
      {"name":"lint","status":"completed","conclusion":"skipped"},{"status":"queued"}])"));
  std::vector<model::CardJob> want = {{"build", "running"}, {"test", "failure"}, {"lint", "skipped"}};
  EXPECT_EQ(jobs, want);
}

TEST(CardSummaries, FindsAFigmaLayersTitle) {
  EXPECT_EQ(figma_node_title(runs(R"({"name":" Frame "})")), "Frame");
  // With its own name empty, the node takes the first non-blank line of text found two levels
  // down, ahead of the nearer group's name "g".
  EXPECT_EQ(figma_node_title(runs(R"({"name":"","children":[{"type":"GROUP","name":"g","children":[
      {"type":"TEXT","characters":"\n  \nHello\nWorld"}]}]})")),
            "Hello");
  // Without any text, the first child name that isn't blank serves.
  EXPECT_EQ(figma_node_title(runs(R"({"name":"","children":[{"type":"RECT","name":" "},{"type":"RECT","name":"Box"}]})")),
            "Box");
  EXPECT_EQ(figma_node_title(runs(R"({"children":5})")), std::nullopt);
}

TEST(LinkImages, NamesPicturesByAStableHash) {
  // SipHash-1-3 with zero keys over the text and 0xFF: the same in every run.
  EXPECT_EQ(link_image_name("https://example.com/a.png"), link_image_name("https://example.com/a.png"));
  EXPECT_NE(link_image_name("https://example.com/a.png"), link_image_name("https://example.com/b.png"));
  EXPECT_EQ(link_image_name("").size(), 16u);
  EXPECT_TRUE(is_link_image_name("0123456789abcdef.png"));
  EXPECT_TRUE(is_link_image_name("0123456789ABCDEF.webp"));
  EXPECT_FALSE(is_link_image_name("0123456789abcdef.html"));
  // The stem is 16 characters long here too, so length alone can't decide: each must be a hex
  // digit.
  EXPECT_FALSE(is_link_image_name("../3456789abcdef.png"));
  EXPECT_FALSE(is_link_image_name("0123456789abcdef0.png"));
}

}  // namespace
}  // namespace zenip::links
