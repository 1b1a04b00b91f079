// Writing one front matter key: only its lines change, values read back as written.
#include <gtest/gtest.h>

#include "markdown/front_matter.hpp"
#include "book/front_matter_edit.hpp"
#include "book/support.hpp"
#include "core/text.hpp"

namespace zenip::book::testing {
namespace {

using Value = std::optional<model::PropertyValue>;

// Pins down the exact bytes written when one front matter key is set, replaced or removed. The
// first test compares whole pages before and after; the second looks at a single written line,
// checks when a value gets quotes, and feeds the line to the reader to see that the same text
// comes back. The last covers the order number, which goes through a writer of its own.
struct PropertyRow {
  std::string name;
  std::string text;
  std::string key;
  Value value;
  std::string expected;
};

// Wraps the text as a single value, where `list_value` makes a list; the writer puts the one after
// the colon and the other in brackets.
model::PropertyValue text_value(std::string text) { return model::PropertyValue(std::move(text)); }
model::PropertyValue list_value(std::vector<std::string> items) { return model::PropertyValue(std::move(items)); }

TEST(FrontMatterEdit, SetsOneKey) {
  // The key `Status` stands between two others, so a replacement that moved the line or touched a
  // neighbour would show.
  const std::string page = "---\ntitle: Plan\nStatus: Open\nowner: me\n---\n# Plan\n\nBody\n";
  // A missing value removes the key, while an empty text keeps it and writes "b:". Keys match
  // without regard to case, and the file's spelling wins: setting "Status" on "status: Open" gives
  // "status: Done". When the last key goes, the markers and the blank line after them go too, so
  // "---\na: 1\n---\n\n# T\n" becomes "# T\n".
  const std::vector<PropertyRow> rows = {
      {"replaces only its line", page, "Status", text_value("Done"),
       "---\ntitle: Plan\nStatus: Done\nowner: me\n---\n# Plan\n\nBody\n"},
      {"keeps the key as the file writes it", "---\nstatus: Open\n---\n", "Status", text_value("Done"), "---\nstatus: Done\n---\n"},
      {"a list", page, "Tags", list_value({"lumen", "theme"}),
       "---\ntitle: Plan\nStatus: Open\nowner: me\nTags: [lumen, theme]\n---\n# Plan\n\nBody\n"},
      {"list items with commas or brackets are quoted", "---\n---\n", "Tags", list_value({"a, b", "[c]", ""}),
       "---\nTags: [\"a, b\", \"[c]\", \"\"]\n---\n"},
      {"the empty text", "---\na: 1\n---\n", "b", text_value(""), "---\na: 1\nb:\n---\n"},
      {"a new key goes before the block's blank lines", "---\na: 1\n\n\n---\nx\n", "b", text_value("2"),
       "---\na: 1\nb: 2\n\n\n---\nx\n"},
      {"a list spanning lines is replaced whole", "---\ntags:\n  - a\n  - b\nz: 1\n---\n", "Tags", text_value("c"),
       "---\ntags: c\nz: 1\n---\n"},
      {"removing the only key with a blank line after the block", "---\na: 1\n---\n\n# T\n", "A", std::nullopt, "# T\n"},
      {"removing the only key of a file that is the block", "---\na: 1\n---", "a", std::nullopt, ""},
      {"removing a key that is not there", page, "nope", std::nullopt, page},
      {"removing without a block", "# T\n", "a", std::nullopt, "# T\n"},
      {"a page without a block gets one, then a blank line", "# Heading\nText\n", "Status", text_value("Open"),
       "---\nStatus: Open\n---\n\n# Heading\nText\n"},
      {"an empty file gets just the block", "", "a", text_value("b"), "---\na: b\n---\n"},
      {"CRLF: the block keeps its endings, the body is untouched", "---\r\na: 1\r\n---\r\nBody\r\n", "b", text_value("2"),
       "---\r\na: 1\r\nb: 2\r\n---\r\nBody\r\n"},
      {"a key with a colon is quoted", "---\n---\n", "a: b", text_value("x"), "---\n\"a: b\": x\n---\n"},
      {"a key with a leading dash is quoted", "---\n---\n", "-k", text_value("x"), "---\n\"-k\": x\n---\n"},
      {"a final newline that was missing stays missing", "---\na: 1\n---\nBody", "a", text_value("2"), "---\na: 2\n---\nBody"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(set_front_matter_property(row.text, row.key, row.value), row.expected) << row.name;
}

TEST(FrontMatterEdit, QuotesWhatWouldReadOtherwise) {
  // Quotes go around text that YAML would take for a boolean, a null, a number in another spelling
  // or a comment. "123" stays bare because its digits are already in plain form, while "007" would
  // lose its zeros as a number. "-5" is quoted for its leading dash, and inner quotes or
  // backslashes alone need none.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"true", "\"true\""}, {"null", "\"null\""}, {"~", "\"~\""},        {"Yes", "\"Yes\""},
      {"a: b", "\"a: b\""}, {"123", "123"},       {"007", "\"007\""},    {"042", "\"042\""},
      {"+5", "\"+5\""},     {"1.0", "\"1.0\""},   {"1e3", "\"1e3\""},    {"NaN", "\"NaN\""},
      {"-5", "\"-5\""},     {"0x10", "0x10"},     {"release-2", "release-2"},
      {"a\nb", "\"a\\nb\""}, {" x", "\" x\""},   {"a #b", "\"a #b\""}, {"ends:", "\"ends:\""},
      {"say \"hi\"", "say \"hi\""}, {"#tag", "\"#tag\""}, {"back\\slash", "back\\slash"},
  };
  for (const auto& [value, written] : rows) {
    EXPECT_EQ(front_matter_line("k", text_value(value)), "k: " + written) << value;
    // What is written reads back as the same text.
    auto pairs = markdown::read_front_matter_pairs(front_matter_line("k", text_value(value)));
    // Fatal, because the next line reads the first pair.
    ASSERT_EQ(pairs.size(), 1u) << value;
    EXPECT_EQ(dump(pairs[0].second), dump(text_value(value))) << value;
  }
  // The plain form is an optional minus and digits without a leading zero, so "0" passes, "01"
  // does not, and "-" fails for want of digits.
  EXPECT_TRUE(is_canonical_integer("0"));
  EXPECT_TRUE(is_canonical_integer("-12"));
  EXPECT_FALSE(is_canonical_integer("-"));
  EXPECT_FALSE(is_canonical_integer("01"));
}

TEST(FrontMatterEdit, OrderAsABareNumber) {
  // The number is written bare even when negative, whereas the text "-5" gets quotes above. The
  // old quoted value is replaced whole.
  EXPECT_EQ(set_front_matter_order_number("---\norder: \"x\"\n---\n", -7), "---\norder: -7\n---\n");
  EXPECT_EQ(set_front_matter_order_number("# T\n", 3), "---\norder: 3\n---\n\n# T\n");
}

}  // namespace
}  // namespace zenip::book::testing
