// The questions block made of an agent's AskUserQuestion arguments.
#include <gtest/gtest.h>

#include "questions/questions_block.hpp"
#include "questions/tool_questions.hpp"

namespace zenip::questions {
namespace {

// Parses the JSON text first, so an escape such as \n inside a raw literal reaches the block maker
// as a real line feed.
std::string block_of(std::string_view tool_input) { return questions_block_from_tool_input(json::parse(tool_input)); }

// Feeds the made block back to the block reader. Only a diagnostic of error severity counts as
// unreadable, so a block that draws milder findings still passes.
bool reads(const std::string& text) {
  for (const auto& diagnostic : read_questions_block(text).diagnostics) {
    if (diagnostic.severity == model::Severity::error) return false;
  }
  return true;
}

// The "(Recommended)" ending is cut from the label and turned into its own `recommended: true`
// line. A false multiSelect writes no line at all, and the text ends without a line feed.
TEST(ToolQuestions, TheExampleQuestionBecomesItsBlock) {
  const std::string block = block_of(R"j({"questions":[{"header":"Database","question":"Which database?",
      "multiSelect":false,"options":[{"label":"Postgres (Recommended)","description":"Mature"},{"label":"SQLite"}]}]})j");
  EXPECT_EQ(block,
            "id: fragen\nquestions:\n  - id: database\n    header: Database\n    question: Which database?\n"
            "    options:\n      - label: Postgres\n        description: Mature\n        recommended: true\n"
            "      - label: SQLite");
  EXPECT_TRUE(reads(block));
}

// Null, a missing list, an empty list and a value that is no list all end in the same placeholder
// block. Its id is `frage`, not the `q1` that a present but empty question gets.
TEST(ToolQuestions, InputsThatAskNothingGiveAQuestionToFillIn) {
  const std::string fill_in = "id: fragen\nquestions:\n  - id: frage\n    question: <your question>";
  for (const char* input : {"null", "{}", R"j({"questions":[]})j", R"j({"questions":"no list"})j"})
    EXPECT_EQ(block_of(input), fill_in) << input;
}

TEST(ToolQuestions, IdsComeFromHeadersAndAreNeverGivenTwice) {
  struct Case {
    const char* input;
    std::vector<std::string> ids;
  };
  // An id is the lower-cased header with other characters joined into dashes. When that is empty
  // or already taken, the question's position gives q<n>, counted up until free. In the fourth row
  // the second "q2" is taken and becomes q3, so "Q3" must move on to q4 and the empty fourth
  // question to q5. An entry that is no object, like 7, still becomes a question.
  const Case cases[] = {
      {R"j({"questions":[{"header":"Data base"},{"header":"data-base!"}]})j", {"data-base", "q2"}},
      {R"j({"questions":[{"header":"  Größe / Farbe  "},{"header":"?!"},{"question":"x"}]})j", {"größe-farbe", "q2", "q3"}},
      // A header "Q3" before a third question without one: the third takes the next free q<n>.
      {R"j({"questions":[{"header":"a"},{"header":"Q3"},{"question":"third"}]})j", {"a", "q3", "q4"}},
      {R"j({"questions":[{"header":"q2"},{"header":"q2"},{"header":"Q3"},{}]})j", {"q2", "q3", "q4", "q5"}},
      {R"j({"questions":[7]})j", {"q1"}},
  };
  for (const auto& c : cases) {
    const std::string block = block_of(c.input);
    // The ids are taken from the reader rather than searched for in the text, so they are the ones
    // a later answer would be matched by.
    auto read = read_questions_block(block);
    std::vector<std::string> ids;
    for (const auto& question : read.questions) ids.push_back(question.id);
    EXPECT_EQ(ids, c.ids) << c.input << "\n" << block;
    EXPECT_TRUE(reads(block)) << block;
  }
}

TEST(ToolQuestions, OptionsAreCleanedAndMarked) {
  // Eight options go in and three come out. "(Recommended)" alone leaves no label, the second A is
  // a duplicate and is dropped with its description, and blank, missing or non-object labels are
  // skipped. Two recommended options bring `multi: true` although the input has no multiSelect. "-
  // dash" is quoted because it would otherwise read as a list item.
  const std::string block = block_of(R"j({"questions":[{"question":"Pick","options":[
      {"label":"A (Recommended)"},{"label":"(Recommended)"},{"label":"B (Recommended)","description":"  b  "},
      {"label":"A","description":"again"},{"label":"  "},{"nolabel":1},"text",{"label":"- dash"}]}]})j");
  EXPECT_EQ(block,
            "id: fragen\nquestions:\n  - id: q1\n    question: Pick\n    multi: true\n    options:\n"
            "      - label: A\n        recommended: true\n      - label: B\n        description: b\n"
            "        recommended: true\n      - label: \"- dash\"");
  EXPECT_TRUE(reads(block));
  const std::string multi = block_of(R"j({"questions":[{"question":"Pick","multiSelect":true,"options":[
      {"label":"A (Recommended)"},{"label":"B (Recommended)"}]}]})j");
  // Both multiSelect and the two recommendations ask for the line here; equal first and last
  // positions show that it isn't written a second time.
  EXPECT_EQ(multi.find("multi: true"), multi.rfind("multi: true"));
}

TEST(ToolQuestions, TextsThatAreNoPlainScalarAreQuoted) {
  // Unquoted, `: ` would start a mapping and ` #` a comment, and "yes" is a boolean to some YAML
  // readers. The line feed is written as an escape, so the question stays on one line.
  const std::string block = block_of(R"j({"questions":[{"header":"yes","question":"a: b # c\nd"}]})j");
  EXPECT_NE(block.find("    header: \"yes\"\n"), std::string::npos) << block;
  EXPECT_NE(block.find("    question: \"a: b # c\\nd\""), std::string::npos) << block;
  // A question with neither text nor header shows a quoted question mark.
  EXPECT_NE(block_of(R"j({"questions":[{}]})j").find("    question: \"?\""), std::string::npos);
  EXPECT_FALSE(block.ends_with('\n'));
}

}  // namespace
}  // namespace zenip::questions
