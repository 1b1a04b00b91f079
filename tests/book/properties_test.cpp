// The property catalogue of a book: kinds from declarations, names and values, and the
// values offered first.
#include <gtest/gtest.h>

#include "book/properties.hpp"
#include "core/record.hpp"

namespace zenip::book {
namespace {

using model::PropertyKind;
using model::PropertyValue;

// The list comes in by value so that the property values can be moved into the page. Order is
// kept, which matters because the first page's spelling names a property and first appearance
// settles equal counts.
model::PageEntry page_with(std::vector<std::pair<std::string, PropertyValue>> properties) {
  model::PageEntry page;
  for (auto& [name, value] : properties) page.properties.push_back({name, std::move(value)});
  return page;
}

using Strings = std::vector<std::string>;

// One row of the catalogue test: what the book declares, what its pages use, and the whole
// catalogue expected from the two.
struct KindCase {
  const char* label;
  std::vector<PropertyConfig> declared;
  std::vector<model::PageEntry> pages;
  std::string expected;  // the catalogue as compact JSON
};

// Each row is compared as a whole, so the order of properties and options counts as much as their
// kinds. In the declared select, "soon" is used twice, "later" and "open" once; "open" is already
// declared, so the result is the declared open, closed, then soon, later. Default status options
// follow the used values without repeating one: a page using "✅ Done" moves it ahead of the
// remaining defaults.
TEST(PropertyDeclarations, KindsAndOptions) {
  const std::vector<KindCase> cases = {
      {"status by name with the default options after the used ones",
       {},
       {page_with({{"Status", "📝 Draft"}}), page_with({{"Status", "✅ Done"}}), page_with({{"Status", "📝 Draft"}})},
       R"([{"name":"Status","kind":"status","options":["📝 Draft","✅ Done","🔨 In progress","💬 Needs feedback","⛔ Blocked","👀 In review"]}])"},
      {"one property for every spelling, named as the first page writes it",
       {},
       {page_with({{"status", "open"}}), page_with({{"  Status ", "done"}})},
       R"([{"name":"status","kind":"status","options":["open","done","📝 Draft","🔨 In progress","💬 Needs feedback","⛔ Blocked","👀 In review","✅ Done"]}])"},
      {"a declared select keeps its kind and options, then the used values by count",
       {{"Status", PropertyKind::select, {"open", "closed"}, {}}},
       {page_with({{"status", "later"}}), page_with({{"status", "soon"}}), page_with({{"status", "soon"}}),
        page_with({{"status", "open"}})},
       R"([{"name":"Status","kind":"select","options":["open","closed","soon","later"],"declared":true}])"},
      {"a declared status with options gets no default ones",
       {{"State", PropertyKind::status, {"a"}, {}}},
       {page_with({{"state", "b"}})},
       R"([{"name":"State","kind":"status","options":["a","b"],"declared":true}])"},
      {"dates on every page",
       {},
       {page_with({{"due", "2025-03-01"}}), page_with({{"due", " 2025-02-28 "}})},
       R"([{"name":"due","kind":"date","options":["2025-03-01","2025-02-28"]}])"},
      {"one value that is no date makes text",
       {},
       {page_with({{"due", "2025-03-01"}}), page_with({{"due", "soon"}})},
       R"([{"name":"due","kind":"text","options":["2025-03-01","soon"]}])"},
      {"an impossible day is no date", {}, {page_with({{"due", "2025-02-30"}})},
       R"([{"name":"due","kind":"text","options":["2025-02-30"]}])"},
      {"a list makes multi; by name too; other names text",
       {},
       {page_with({{"tags", Strings{"a", "b"}}, {"labels", "x"}, {"owners", "me"}}), page_with({{"tags", "c"}})},
       R"([{"name":"tags","kind":"multi","options":["a","b","c"]},{"name":"labels","kind":"multi","options":["x"]},{"name":"owners","kind":"text","options":["me"]}])"},
      {"an empty list alone is multi without options", {}, {page_with({{"misc", Strings{}}})},
       R"([{"name":"misc","kind":"multi"}])"},
      {"blank values are neither counted nor offered", {}, {page_with({{"note", "  "}}), page_with({{"note", ""}})},
       R"([{"name":"note","kind":"text"}])"},
      {"agent and thread by name",
       {},
       {page_with({{"Agent", "claude"}, {"Conversation", "c1"}, {"threads", "c2"}})},
       R"([{"name":"Agent","kind":"agent","options":["claude"]},{"name":"Conversation","kind":"thread","options":["c1"]},{"name":"threads","kind":"thread","options":["c2"]}])"},
      {"equal counts keep first appearance; a second declaration of a key is ignored",
       {{"Owner", PropertyKind::text, {}, {}}, {"OWNER", PropertyKind::select, {"z"}, {}}},
       {page_with({{"owner", "b"}}), page_with({{"owner", "a"}})},
       R"([{"name":"Owner","kind":"text","options":["b","a"],"declared":true}])"},
  };
  for (const auto& c : cases) {
    // Declarations come first and pages second. Keys match after trimming and ignoring case, so "
    // Status " and "status" fall into one property, and a declared "Owner" gathers the values of
    // "owner".
    auto catalogue = build_property_declarations(c.declared, c.pages);
    // The array is put together from one record at a time, with commas only between records, so an
    // empty catalogue would give "[]".
    std::string json = "[";
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
      if (i > 0) json += ",";
      // An empty options list and a false "declared" leave no key in the record, which is why the
      // row with blank notes expects only name and kind.
      json += record::to_compact(catalogue[i]);
    }
    json += "]";
    // The label names the failing row, and the loop goes on to the rows after it.
    EXPECT_EQ(json, c.expected) << c.label;
  }
}

// The name is trimmed and compared without case. "tags" gives no kind here, although the catalogue
// makes "labels" with the single value "x" a multi: that rule for names lies outside this
// function, so a caller must not read nullopt as plain text.
TEST(PropertyDeclarations, KindFromName) {
  EXPECT_EQ(kind_from_property_name(" STATUS "), PropertyKind::status);
  EXPECT_EQ(kind_from_property_name("conversation"), PropertyKind::thread);
  EXPECT_EQ(kind_from_property_name("tags"), std::nullopt);
}

}  // namespace
}  // namespace zenip::book
