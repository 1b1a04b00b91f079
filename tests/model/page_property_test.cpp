/*
 * Reads property values and kinds from JSON and writes them back, then checks the written form of
 * entries and declarations. The read tables pair an input with either the text written back or the
 * exact error, so a change of wording or position fails too. Entries and declarations are checked
 * in the writing direction, against inline text and golden fixtures.
 */
#include <gtest/gtest.h>

#include "model/shared/page_property.hpp"
#include "record_cases.hpp"

namespace zenip::model {
namespace {

// Kept without a position, because reads from text add line and column while a read from a parsed
// value has none to add.
const std::string mismatch = "data did not match any variant of untagged enum PropertyValue";

// The column is where the whole value ends, not where the wrong element stands: in `["lumen",3]`
// the 3 is at column 10, but the error names 11, the closing bracket.
TEST(PageProperties, ValueCases) {
  test::check_reads<PropertyValue>({
      {R"("🔨 In Umsetzung")", R"(wrote "🔨 In Umsetzung")"},
      {R"(["lumen","theme"])", R"(wrote ["lumen","theme"])"},
      {R"([])", R"(wrote [])"},
      {R"(3)", mismatch + " at line 1 column 1"},
      {R"(true)", mismatch + " at line 1 column 4"},
      {R"(null)", mismatch + " at line 1 column 4"},
      {R"(["lumen",3])", mismatch + " at line 1 column 11"},
      {R"({"lumen":"theme"})", mismatch + " at line 1 column 17"},
  });
}

// Null is a mismatch for the bare value, so it is the optional around it that must take null
// before the value's own reader sees it.
TEST(PageProperties, AnOptionalValueTakesNull) {
  using Optional = std::optional<PropertyValue>;
  EXPECT_EQ(record::from_text<Optional>("null"), std::nullopt);
  EXPECT_EQ(record::from_value<Optional>(json::parse(R"("x")")), Optional(PropertyValue("x")));
  // The number was parsed beforehand, so the message comes without line and column.
  EXPECT_EQ(test::error_of([] { record::from_value<Optional>(json::parse("2.5")); }), mismatch);
}

TEST(PageProperties, KindCases) {
  // Eleven accepted spellings stand for seven kinds, and the error lists the aliases as well.
  const std::string eleven =
      "one of `text`, `select`, `multi`, `multi-select`, `multi_select`, `tags`, `status`, `date`, "
      "`conversation`, `thread`, `agent`";
  // Aliases are accepted on reading but written back under one name: `tags` returns as `multi`,
  // `conversation` as `thread`. Matching is case-sensitive, and an object with one key and a null
  // value also names a kind.
  test::check_reads<PropertyKind>({
      {R"("text")", R"(wrote "text")"},
      {R"("select")", R"(wrote "select")"},
      {R"("multi")", R"(wrote "multi")"},
      {R"("multi-select")", R"(wrote "multi")"},
      {R"("multi_select")", R"(wrote "multi")"},
      {R"("tags")", R"(wrote "multi")"},
      {R"("status")", R"(wrote "status")"},
      {R"("date")", R"(wrote "date")"},
      {R"("conversation")", R"(wrote "thread")"},
      {R"("thread")", R"(wrote "thread")"},
      {R"("agent")", R"(wrote "agent")"},
      {R"({"tags":null})", R"(wrote "multi")"},
      {R"("Status")", "unknown variant `Status`, expected " + eleven + " at line 1 column 8"},
      {R"("MULTI")", "unknown variant `MULTI`, expected " + eleven + " at line 1 column 7"},
  });
}

// Shared by the inline table and the max golden file, so a change here must be made in both
// expectations.
PropertyDeclaration full_declaration() {
  return {.name = "Status",
          .kind = PropertyKind::status,
          .options = {"🔨 In Umsetzung", "✅ Fertig"},
          .declared = true};
}

TEST(PageProperties, WrittenOnly) {
  // An empty list is still a value and is written as `[]`, not left out.
  test::check_writes<PropertyEntry>({
      {{"Status", "🔨 In Umsetzung"}, R"({"name":"Status","value":"🔨 In Umsetzung"})"},
      {{"tags", std::vector<std::string>{"lumen", "theme"}}, R"({"name":"tags","value":["lumen","theme"]})"},
      {{"tags", std::vector<std::string>{}}, R"({"name":"tags","value":[]})"},
  });
  // Empty `options` and a false `declared` are left out, so the shortest declaration has just name
  // and kind.
  test::check_writes<PropertyDeclaration>({
      {{.name = "Owner", .kind = PropertyKind::agent}, R"({"name":"Owner","kind":"agent"})"},
      {{.name = "Owner", .kind = PropertyKind::agent, .declared = true},
       R"({"name":"Owner","kind":"agent","declared":true})"},
      {{.name = "Topic", .kind = PropertyKind::select, .options = {"a"}},
       R"({"name":"Topic","kind":"select","options":["a"]})"},
      {full_declaration(), R"({"name":"Status","kind":"status","options":["🔨 In Umsetzung","✅ Fertig"],"declared":true})"},
  });
}

TEST(PageProperties, GoldenFiles) {
  test::expect_written_golden(PropertyEntry{"Tags", std::vector<std::string>{"lumen", "theme"}},
                              test::fixture("property_entry.json"));
  test::expect_written_golden(PropertyDeclaration{.name = "Owner", .kind = PropertyKind::agent},
                              test::fixture("property_declaration.min.json"));
  test::expect_written_golden(full_declaration(), test::fixture("property_declaration.max.json"));
}

}  // namespace
}  // namespace zenip::model
