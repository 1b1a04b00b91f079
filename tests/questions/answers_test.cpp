/*
 * Checks that answering or closing a questions block changes only the lines it has to. Most cases
 * pass a block as text, write answers or a close into it and compare the whole result, so a lost
 * comment, a moved key or a changed final line feed shows up. Times are passed in as text, which
 * keeps the results fixed. The refusals check the error's wording, and one test feeds a written
 * block back in to see that repeating the same answers reports nothing new.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "questions/answers.hpp"

namespace zenip::questions {
namespace {

using Answers = std::map<std::string, model::Answer>;
constexpr const char* kNow = "2026-05-04T10:15:00+02:00";

// For cases that must succeed. The error is read only when the check fails, since gtest evaluates
// the streamed message only then. The empty text returned after a failure makes the caller's
// comparison fail as well instead of using a missing result.
std::string written(const char* block, const Answers& answers) {
  auto result = write_questions_answers(block, answers, kNow);
  EXPECT_TRUE(result.has_value()) << result.error();
  return result ? result->text : std::string();
}

// Holds what a rewrite could easily damage: a comment, an unknown key, a key below the options,
// and an old answer that runs over two lines. Both lines of that answer must go, while everything
// else stays as it is.
constexpr const char* kSingle =
    "id: fragen\n"
    "questions:\n"
    "  - id: q1\n"
    "    question: Which one?\n"
    "    # keep me\n"
    "    colour: red\n"
    "    options:\n"
    "      - label: A\n"
    "      - label: B\n"
    "        recommended: true\n"
    "    answer: old\n"
    "      continued\n";

TEST(QuestionsAnswers, WritesAnswersKeepingOtherLines) {
  struct Case {
    const char* name;
    const char* block;
    // Each answer lists, in this order, the choices, the other text, the note and whether the
    // question was dismissed.
    Answers answers;
    const char* expected;
  };
  const char* multi =
      "questions:\n  - id: m\n    question: Which?\n    multi: true\n    options:\n      - label: A\n      - label: B\n";
  const char* open = "questions:\n  - id: t\n    question: Why?\n";
  // Inside a flow list an unquoted comma would split this label into two entries.
  const char* comma = "questions:\n  - id: m\n    question: Which?\n    multi: true\n    options:\n      - label: \"x, y\"\n";
  // The time goes directly before the questions, after an id if there is one. A single question
  // keeps one choice, the first in option order, so {B, A} writes A. For the multi question
  // "Maybe" matches no label and joins the other text as "Maybe, later". A dismissal is dropped
  // once there is a choice.
  const Case cases[] = {
      {"option order decides a single choice", kSingle, {{"q1", {{"B", "A"}, {}, {}, false}}},
       "id: fragen\nanswered: 2026-05-04T10:15:00+02:00\nquestions:\n  - id: q1\n    question: Which one?\n"
       "    # keep me\n    colour: red\n    options:\n      - label: A\n      - label: B\n"
       "        recommended: true\n    answer: A\n"},
      {"unmatched choices of a multi question become other", multi,
       {{"m", {{"A", "Maybe"}, "later", {}, false}}},
       "answered: 2026-05-04T10:15:00+02:00\nquestions:\n  - id: m\n    question: Which?\n    multi: true\n"
       "    options:\n      - label: A\n      - label: B\n    answer: [A]\n    other: Maybe, later\n"},
      {"a question without options takes other as its answer", open, {{"t", {{}, "because", {}, false}}},
       "answered: 2026-05-04T10:15:00+02:00\nquestions:\n  - id: t\n    question: Why?\n    answer: because\n"},
      {"a label with a comma is quoted in the flow list", comma, {{"m", {{"x, y"}, {}, {}, false}}},
       "answered: 2026-05-04T10:15:00+02:00\nquestions:\n  - id: m\n    question: Which?\n    multi: true\n"
       "    options:\n      - label: \"x, y\"\n    answer: [\"x, y\"]\n"},
      {"a lone note is dropped, a dismissal with a choice too", kSingle,
       {{"q1", {{"A"}, {}, {}, true}}},
       "id: fragen\nanswered: 2026-05-04T10:15:00+02:00\nquestions:\n  - id: q1\n    question: Which one?\n"
       "    # keep me\n    colour: red\n    options:\n      - label: A\n      - label: B\n"
       "        recommended: true\n    answer: A\n"},
      {"an unanswered question loses its old answer", kSingle, {},
       "id: fragen\nanswered: 2026-05-04T10:15:00+02:00\nquestions:\n  - id: q1\n    question: Which one?\n"
       "    # keep me\n    colour: red\n    options:\n      - label: A\n      - label: B\n"
       "        recommended: true\n"},
      {"no final line feed stays without", "questions:\n  - id: t\n    question: Why?", {{"t", {{}, {}, {}, true}}},
       "answered: 2026-05-04T10:15:00+02:00\nquestions:\n  - id: t\n    question: Why?\n    dismissed: true"},
  };
  for (const auto& c : cases) EXPECT_EQ(written(c.block, c.answers), c.expected) << c.name;
}

TEST(QuestionsAnswers, ReportsWordsAndOnlyChangesOnceAnswered) {
  auto first = write_questions_answers(kSingle, {{"q1", {{"B"}, {}, "soon", false}}}, kNow);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->answered.size(), 1u);
  // The words come from the block as well as the answer: "(recommended)" is added because option B
  // is marked so, and the note follows after a semicolon.
  EXPECT_EQ(first->answered[0].text, "B (recommended); note: soon");
  EXPECT_EQ(first->answered[0].question, "Which one?");

  // Feeds the written text back in with the same answer and a later time. Nothing counts as newly
  // answered, yet the time is still updated.
  auto again = write_questions_answers(first->text, {{"q1", {{"B"}, {}, "soon", false}}}, "2026-05-05T08:00:00+02:00");
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->answered.empty());
  std::string expected = first->text;
  // Swaps only the time in the first result, so any other difference, such as a second note line,
  // fails the comparison.
  expected.replace(expected.find(kNow), std::string(kNow).size(), "2026-05-05T08:00:00+02:00");
  EXPECT_EQ(again->text, expected);

  // A block that was open and gets no answers still reports its question, so the caller has words
  // for it.
  auto open = write_questions_answers("questions:\n  - id: t\n    question: Why?\n", {}, kNow);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->answered.at(0).text, "not answered");
}

TEST(QuestionsAnswers, RefusesABlockThatDoesNotRead) {
  auto result = write_questions_answers("questions:\n  - header: H\n", {}, kNow);
  ASSERT_FALSE(result);
  // The block has two errors, as it lacks an id too. The message names only the first, with its
  // line.
  EXPECT_EQ(result.error(), "the questions block does not read, line 2: a question has no `question`");
}

TEST(QuestionsClose, WritesTimeAndReason) {
  struct Case {
    const char* name;
    const char* block;
    const char* reason;
    std::string expected;  // empty: the error below
    const char* error;
  };
  // Line breaks and repeated spaces in a reason become single spaces, so it fits on one line. A
  // blank reason writes no closed_reason and also removes the old one. New lines take the block's
  // own indentation.
  const Case cases[] = {
      {"reason words joined", "id: a\nquestions:\n  - id: t\n    question: Why?\n", "no  longer\n   needed",
       "id: a\nclosed: NOW\nclosed_reason: no longer needed\nquestions:\n  - id: t\n    question: Why?\n", ""},
      {"blank reason, indented block, old close replaced",
       "  closed: before\n  closed_reason: x\n  questions:\n    - id: t\n      question: Why?\n", "  ",
       "  closed: NOW\n  questions:\n    - id: t\n      question: Why?\n", ""},
      {"answered", "answered: x\nquestions:\n  - id: t\n    question: Why?\n    answer: y\n", "", "",
       "the questions are answered already"},
      {"empty block", "", "", "", "the questions block does not read"},
      {"no questions", "id: a\n", "", "", "the questions block has no `questions`"},
  };
  for (const auto& c : cases) {
    auto result = close_questions_block(c.block, c.reason, "NOW");
    // An empty expected text marks a refusal. A successful close therefore cannot be tested here
    // with an empty result.
    if (c.expected.empty()) {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error(), c.error) << c.name;
    } else {
      ASSERT_TRUE(result) << c.name << ": " << result.error();
      EXPECT_EQ(*result, c.expected) << c.name;
    }
  }
}

}  // namespace
}  // namespace zenip::questions
