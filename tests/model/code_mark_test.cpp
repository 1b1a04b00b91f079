/*
 * Checks the JSON form of a CodeMark and the numbering of marks over a conversation. The record
 * tests cover object and array input, limits and error texts. The numbering test feeds whole lists
 * of messages to number_code_marks and compares its result as compact JSON, so values, order and
 * omitted languages are checked together.
 */
#include <gtest/gtest.h>

#include "model/shared/code_mark.hpp"
#include "record_cases.hpp"

namespace zenip::model {
namespace {

TEST(CodeMarkRecord, GenericRules) {
  // `lang` is the one optional key and stands last, so the same list also describes the shortest
  // array that can be read.
  const std::vector<std::string> required = {"n", "line", "block"};
  test::check_record<CodeMark>({.name = "CodeMark",
                                .keys = {"n", "line", "block", "lang"},
                                .required = required,
                                .array_required = required},
                               CodeMark{.n = 3, .line = 87, .block = 2, .lang = "rust"});
}

TEST(CodeMarkRecord, GoldenFiles) {
  EXPECT_EQ(test::expect_golden<CodeMark>(test::fixture("code_mark.min.json")),
            (CodeMark{.n = 1, .line = 83, .block = 1}));
  // 4294967295 is 2^32 - 1, the largest u32, so the golden file also proves that the numbers
  // survive at their upper limit.
  EXPECT_EQ(test::expect_golden<CodeMark>(test::fixture("code_mark.max.json")),
            (CodeMark{.n = 4294967295, .line = 4294967295, .block = 4294967295, .lang = "c++"}));
}

TEST(CodeMarkRecord, Cases) {
  // An empty `lang` means the same as none and is not written, which is why input with `"lang":""`
  // shares this expectation. A null `lang` is an error instead.
  const std::string plain = R"(wrote {"n":1,"line":83,"block":1})";
  // In the entry with `n` given twice, one expectation rejects the second key at column 10, and
  // another accepts the input and keeps the later value, 2.
  test::check_reads<CodeMark>({
      {R"({"n":1,"line":83,"block":1})", plain},
      {R"({"block":1,"lang":"","line":83,"n":1})", plain},
      {R"({"n":1,"line":83,"block":1,"lang":null})", "invalid type: null, expected a string at line 1 column 38"},
      {R"({"n":1,"line":83,"block":1,"lang":"py"})", R"(wrote {"n":1,"line":83,"block":1,"lang":"py"})"},
      {R"([1,83,1])", plain},
      {R"([1,83,1,"sh"])", R"(wrote {"n":1,"line":83,"block":1,"lang":"sh"})"},
      {R"([1,83])", "invalid length 2, expected struct CodeMark with 4 elements at line 1 column 6"},
      {R"([1,83,1,"sh",0])", "trailing characters at line 1 column 14",
       "invalid length 5, expected fewer elements in array", "invalid length 5, expected 4 elements in sequence"},
      {R"({"n":1,"line":-1,"block":1})", "invalid value: integer `-1`, expected u32 at line 1 column 16"},
      {R"({"n":1,"line":2.5,"block":1})", "invalid type: floating point `2.5`, expected u32 at line 1 column 17"},
      {R"({"n":1,"line":"83","block":1})", "invalid type: string \"83\", expected u32 at line 1 column 18"},
      {R"({"n":1,"line":83})", "missing field `block` at line 1 column 17"},
      {R"({"lang":"py"})", "missing field `n` at line 1 column 13"},
      {R"({"n":1,"n":2,"line":83,"block":1})", "duplicate field `n` at line 1 column 10",
       R"(wrote {"n":2,"line":83,"block":1})", "duplicate field `n`"},
      {R"(7)", "invalid type: integer `7`, expected struct CodeMark at line 1 column 1"},
  });
}

// Marks are numbered on from the highest number used before them in the
// conversation, the message's own references counted.
TEST(CodeMarkRecord, Numbering) {
  struct Case {
    std::string what;
    std::vector<MarkedMessage> messages;
    std::string marks;  // each message's marks, compact
  };
  // In the first case reference 1 is taken, so the marks start at 2. The block without marked
  // lines uses up no number but still counts as block 2, which makes the Python block number 3.
  const Case cases[] = {
      {"a first message with one reference and three blocks, the second without marks",
       {{.references = {1}, .blocks = {{"rust", {10, 12}}, {"", {}}, {"py", {4}}}}},
       R"([[{"n":2,"line":10,"block":1,"lang":"rust"},{"n":3,"line":12,"block":1,"lang":"rust"},)"
       R"({"n":4,"line":4,"block":3,"lang":"py"}]])"},
      {"two references, marks on two lines",
       {{.references = {1, 2}, .blocks = {{"", {83, 87}}}}},
       R"([[{"n":3,"line":83,"block":1},{"n":4,"line":87,"block":1}]])"},
      {"lines in the order the option lists them",
       {{.blocks = {{"", {87, 83}}}}},
       R"([[{"n":1,"line":87,"block":1},{"n":2,"line":83,"block":1}]])"},
      {"a reply numbers on after the references of the first message",
       {{.references = {1, 2}}, {.blocks = {{"", {5}}}}},
       R"([[],[{"n":3,"line":5,"block":1}]])"},
      {"a reply numbers on after the marks so far, its lower references aside",
       {{.blocks = {{"", {1, 2}}}}, {.references = {1}, .blocks = {{"", {9}}}}},
       R"([[{"n":1,"line":1,"block":1},{"n":2,"line":2,"block":1}],[{"n":3,"line":9,"block":1}]])"},
      {"a reply's own higher reference comes first",
       {{.blocks = {{"", {1}}}}, {.references = {7}, .blocks = {{"", {9}}}}},
       R"([[{"n":1,"line":1,"block":1}],[{"n":8,"line":9,"block":1}]])"},
      {"nothing to mark", {{}, {.references = {3}}}, "[[],[]]"},
  };
  for (const auto& c : cases) {
    // The outer array has one entry per message, so a message without marks must still give `[]`
    // to keep positions aligned. In the sixth case the reply's reference 7 beats the earlier mark
    // 1, and its mark becomes 8.
    EXPECT_EQ(record::to_compact(number_code_marks(c.messages)), c.marks) << c.what;
  }
}

}  // namespace
}  // namespace zenip::model
