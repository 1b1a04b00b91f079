/*
 * Runs each case's input through the three readers and compares the outcomes, so that one row
 * fixes text, parsed-value and buffered-content behaviour together.
 */
#include "read_cases.hpp"

namespace zenip::model::cases {

void check(const test::RecordType& type, const std::vector<Case>& cases) {
  using test::ReadFrom;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::string text = test::read_outcome(type, ReadFrom::text, c.input);
    if (c.text.find(" at line ") == std::string::npos) text = without_position(text);
    EXPECT_EQ(text, c.text);
    // The fallback strips positions even when `c.text` spells one out.
    const std::string value = c.value.empty() ? without_position(c.text) : c.value;
    EXPECT_EQ(test::read_outcome(type, ReadFrom::value, c.input), value);
    const std::string content = c.content.empty() ? value : c.content;
    EXPECT_EQ(test::read_outcome(type, ReadFrom::content, c.input), content);
  }
}

}  // namespace zenip::model::cases
