/*
 * Checks how the text of a questions block is read: which problems are reported at which line, how
 * options and answers are matched, and what is summed up for a block that is still open. The
 * diagnostics are turned into short strings and compared as whole lists, so an extra, missing or
 * reordered message fails. Reading goes on after an error, which is why one block can yield
 * several messages. The summary relies on the same rules and gives nothing for a block that is
 * closed or has an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "questions/questions_block.hpp"

namespace zenip::questions {
namespace {

// Writes each diagnostic as severity, line and message, such as "W2 unknown key `mood`". It reads
// the line without checking, so every diagnostic in these cases must have one.
std::vector<std::string> messages_of(const QuestionsBlock& block) {
  std::vector<std::string> out;
  for (const auto& d : block.diagnostics) {
    out.push_back(std::string(d.severity == model::Severity::error ? "E" : "W") + std::to_string(*d.line) + " " +
                  d.message);
  }
  return out;
}

using Messages = std::vector<std::string>;

struct BlockCase {
  const char* name;
  const char* text;
  // In the order in which they are reported; empty when the block reads without any remark.
  Messages messages;
};

TEST(QuestionsBlock, Diagnostics) {
  const BlockCase cases[] = {
      {"blank and comments", "\n# nothing\n", {"E1 the block asks no questions"}},
      {"questions without a list", "questions:\n",
       {"E1 `questions` is a list, each item starting with `- id:`", "E1 the block asks no questions"}},
      {"a list at the top", "- a\n", {"E1 the block is YAML with `id` and `questions`", "E1 the block asks no questions"}},
      {"unknown keys", "id: b\nmood: fine\nquestions:\n  - id: q\n    question: Why?\n    colour: red\n",
       {"W2 unknown key `mood`", "W6 unknown key `colour`"}},
      {"item that is no map", "questions:\n  - just text\n", {"E2 a question is a map with `id` and `question`"}},
      {"missing id and question", "questions:\n  - header: H\n",
       {"E2 a question has no `question`", "E2 a question has no `id`"}},
      {"recommendations without multi",
       "questions:\n  - id: q\n    question: Which?\n    options:\n      - label: A\n        recommended: true\n"
       "      - label: B\n        recommended: true\n",
       {"E2 question `q` recommends 2 options but has no `multi: true`"}},
      {"labels twice and blank",
       "questions:\n  - id: q\n    question: Which?\n    options: [A, A, A]\n  - id: r\n    question: Who?\n"
       "    options:\n      - description: no label\n",
       {"E2 question `q` offers `A` twice", "E2 question `q` offers `A` twice", "E8 an option has no `label`"}},
      {"options as a scalar", "questions:\n  - id: q\n    question: Which?\n    options: A\n",
       {"E4 `options` is a list, each item starting with `- label:`"}},
      {"ids taken", "questions:\n  - id: q\n    question: A?\n  - id: q\n    question: B?\n",
       {"E4 the id `q` is taken by another question"}},
      {"swallowed comment", "questions:\n  - id: q\n    question: Why not # really\n",
       {"W3 `# really` is a YAML comment and does not show, `question` ends before it; put the text in quotes to keep it"}},
      {"quoted keeps the comment", "questions:\n  - id: q\n    question: \"Why not # really\"\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(messages_of(read_questions_block(c.text)), c.messages) << c.name;
}

TEST(QuestionsBlock, ValuesAndAnswers) {
  // Words such as Yes and No stay text, as plain YAML scalars could otherwise turn into booleans
  // and lose their spelling as labels.
  auto block = read_questions_block(
      "id: '  '\nquestions:\n"
      "  - id: a\n    question: Pick\n    multi: True\n    options:\n      - label: Yes\n        recommended: yes\n"
      "      - No\n      - label: \"Later # when there is time\"\n    answer: [Yes, Maybe, Later]\n"
      "  - id: b\n    question: Pick\n    options: [Yes, No]\n    answer: Yes, No\n    other: later\n"
      "  - id: c\n    question: Note only\n    note: just a note\n    dismissed: true\n");
  EXPECT_FALSE(block.id);  // blank ids are none
  ASSERT_EQ(block.questions.size(), 3u);
  const auto& a = block.questions[0];
  // Only the lower-case word true switches a flag on, so neither "True" here nor "yes" in the
  // option below does.
  EXPECT_FALSE(a.multi);
  EXPECT_FALSE(a.options[0].recommended);
  EXPECT_EQ(a.options[1].label, "No");
  // The unquoted "Later" still finds its option, although the label goes on with "# when there is
  // time". An answer written without quotes would lose that part as a comment.
  EXPECT_EQ(a.answer.choice, (std::vector<std::string>{"Yes", "Later # when there is time"}));
  // An entry of the list that matches no label is not lost but moves to the other text.
  EXPECT_EQ(a.answer.other, "Maybe");
  const auto& b = block.questions[1];
  EXPECT_TRUE(b.answer.choice.empty());  // "Yes, No" is one text
  EXPECT_EQ(b.answer.other, "later");
  const auto& c = block.questions[2];
  // A note needs an answer to belong to, and a dismissal is none, so the note is dropped and the
  // dismissal stays.
  EXPECT_FALSE(c.answer.note);
  EXPECT_TRUE(c.answer.dismissed);
}

TEST(QuestionsBlock, NormalizeAnswer) {
  // The other text is blank and there is no choice, so nothing counts as an answer: the note goes
  // and the dismissal remains.
  model::Answer answer{{}, std::string("  "), std::string(" n "), true};
  auto cleaned = normalize_answer(answer);
  EXPECT_FALSE(cleaned.other);
  EXPECT_FALSE(cleaned.note);
  EXPECT_TRUE(cleaned.dismissed);
  // With a choice it is the other way round: the note stays, trimmed like the other text, and the
  // dismissal is cleared.
  cleaned = normalize_answer({{"A"}, std::string(" x "), std::string(" n "), true});
  EXPECT_EQ(cleaned.other, "x");
  EXPECT_EQ(cleaned.note, "n");
  EXPECT_FALSE(cleaned.dismissed);
}

TEST(QuestionsBlock, OpenSummary) {
  const char* open = "id: b1\nquestions:\n  - id: q\n    question: Why?\n  - id: r\n    header: Scope\n    question: How?\n";
  auto summary = open_questions_summary(open);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->id, "b1");
  // The title is the text of the first question; the header of the second has no say in it.
  EXPECT_EQ(summary->title, "Why?");
  EXPECT_EQ(summary->open, 2u);
  EXPECT_EQ(summary->total, 2u);
  // The `answered` line alone does not settle a block. Questions are looked at one by one, so r,
  // which has no answer, keeps it open.
  auto answered = open_questions_summary(
      "answered: now\nquestions:\n  - id: q\n    question: Why?\n    answer: because\n  - id: r\n    question: How?\n");
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->open, 1u);
  // A closed block has no summary even though its question has no answer.
  EXPECT_FALSE(open_questions_summary("closed: now\nquestions:\n  - id: q\n    question: Why?\n"));
  EXPECT_FALSE(open_questions_summary("questions:\n  - id: q\n"));  // an error makes it unreadable
}

}  // namespace
}  // namespace zenip::questions
