/*
 * Runs a view's source text through parsing, selection and sorting and compares the ids of the
 * resulting rows, so one expectation covers both which pages appear and in what order. The books
 * are built in memory, and the first page of the list is the one that holds the view. Filter
 * conditions and value comparison are also asked directly, without a book. The last part starts
 * from stored JSON instead and checks how rows become board columns or a flat list of pages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"
#include "render/view_rows.hpp"
#include "render/view_reader.hpp"

namespace zenip::render {
namespace {

using model::PageEntry;
using model::PropertyEntry;
using model::PropertyValue;

// The id also fixes the place in the book: "docs/a" becomes "/book/docs/a.md", below the root that
// rows_for passes. A parent is given as the id of another page.
PageEntry page(std::string id, std::string title, std::vector<PropertyEntry> properties = {},
               std::optional<std::string> parent = std::nullopt) {
  PageEntry p;
  // Copied, not moved, because the path below is still built from id.
  p.id = id;
  p.title = std::move(title);
  p.path = "/book/" + id + ".md";
  p.properties = std::move(properties);
  p.parent = std::move(parent);
  return p;
}

std::vector<std::string> ids_of(const std::vector<model::ViewRow>& rows) {
  std::vector<std::string> ids;
  for (const auto& row : rows) ids.push_back(row.id);
  return ids;
}

// The list must not be empty, since front() is taken as the page holding the view.
std::vector<std::string> rows_for(const std::string& source, const std::vector<PageEntry>& pages,
                                  const std::vector<model::PropertyDeclaration>& catalogue = {}) {
  auto spec = parse_view_spec(source);
  // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function with a
  // result does not allow.
  EXPECT_TRUE(spec.diagnostics.empty()) << source;
  return ids_of(build_view_rows(spec, pages, catalogue, "/book", pages.front()));
}

using Ids = std::vector<std::string>;

TEST(ViewRows, Selection) {
  // docs/a is both a child of home and in the docs folder, docs/sub/b is only in the folder, and
  // other is only a child, so each kind of source gives a different answer.
  std::vector<PageEntry> pages{page("home", "Home"), page("docs/a", "A", {}, "home"), page("docs/sub/b", "B"),
                               page("other", "Other", {}, "home")};
  EXPECT_EQ(rows_for("from: children\nsort: title", pages), (Ids{"docs/a", "other"}));
  EXPECT_EQ(rows_for("from: folder docs\nsort: title", pages), (Ids{"docs/a", "docs/sub/b"}));
  EXPECT_EQ(rows_for("from: folder nowhere", pages), Ids{});
  // The whole book leaves out home, the page that holds the view.
  EXPECT_EQ(rows_for("from: book\nsort: title", pages), (Ids{"docs/a", "docs/sub/b", "other"}));
  // A listed path without a page is dropped with no diagnostic, while a path listed twice gives
  // two rows.
  EXPECT_EQ(rows_for("from: [other.md, gone.md, docs/a.md, other.md]\nsort: title", pages),
            (Ids{"docs/a", "other", "other"}));
  std::vector<PageEntry> lonely{page("home", "Home")};
  EXPECT_EQ(rows_for("from: children", lonely), Ids{});
}

TEST(ViewRows, Conditions) {
  std::vector<PropertyEntry> listed{{"Status", std::vector<std::string>{"a", "b"}}};
  // A list holding only blank items, which has to count as an empty value.
  std::vector<PropertyEntry> blank{{"Status", std::vector<std::string>{" ", ""}}};
  std::vector<PropertyEntry> dated{{"Due", std::string("2025-12-31")}, {"Points", std::string("10")},
                                   {"Title", std::string("Login-Fehler")}};
  struct Row {
    const char* condition;
    const std::vector<PropertyEntry>* properties;
    bool holds;
  };
  const std::vector<PropertyEntry> none;
  // A list satisfies "=" when one item matches, ignoring case, and "!=" is the opposite answer:
  // [a, b] fails "!= a". A missing property counts as empty, so it passes "!= x" and fails != "",
  // but it never passes "<". "Points > 9" holds for 10 only because both are read as numbers; as
  // text, 10 would come before 9.
  const Row rows[] = {
      {"Status = b", &listed, true},          {"Status = B", &listed, true},
      {"Status != a", &listed, false},        {"Status = \"\"", &listed, false},
      {"Status = \"\"", &blank, true},        {"Status != \"\"", &none, false},
      {"Status != x", &none, true},           {"Status has a", &listed, true},
      {"Status !has a", &listed, false},      {"Status in [c, \" b \"]", &listed, true},
      {"Status in []", &listed, false},       {"Due < 2026-01-01", &dated, true},
      {"Due < 2026-01-01", &none, false},     {"Due > 2026-01-01", &dated, false},
      {"Points > 9", &dated, true},           {"Title ~ LOG", &dated, true},
  };
  for (const auto& row : rows) {
    auto spec = parse_view_spec(std::string("filter: ") + row.condition);
    // Fatal, because filter[0] is read next.
    ASSERT_EQ(spec.filter.size(), 1u) << row.condition;
    EXPECT_EQ(view_condition_holds(spec.filter[0], *row.properties), row.holds) << row.condition;
  }
  // An empty "~" (the parser refuses one, the rule still answers) holds for any value.
  model::ViewFilter contains_nothing{"Title", "~", "", {}};
  EXPECT_TRUE(view_condition_holds(contains_nothing, dated));
  // Without the property there is no value to search, so even the empty text is not found.
  EXPECT_FALSE(view_condition_holds(contains_nothing, none));
}

TEST(ViewRows, CompareValues) {
  EXPECT_EQ(compare_view_values("9", "10"), std::weak_ordering::less);
  EXPECT_EQ(compare_view_values(" 2025-12-31", "2026-01-01"), std::weak_ordering::less);
  EXPECT_EQ(compare_view_values("apple", "Apple"), std::weak_ordering::equivalent);
  EXPECT_EQ(compare_view_values("ab", "abc"), std::weak_ordering::less);
  // Text order would put "nan" after "3"; the pair is expected to come out as equivalent instead.
  EXPECT_EQ(compare_view_values("nan", "3"), std::weak_ordering::equivalent);
  // A plus sign and an exponent are read as parts of a number: 7 against 6.5. As text, "+" would
  // sort before "6".
  EXPECT_EQ(compare_view_values("+7", "6.5e0"), std::weak_ordering::greater);
}

TEST(ViewRows, Ordering) {
  auto due = [](const char* d) { return std::vector<PropertyEntry>{{"Due", std::string(d)}}; };
  std::vector<PageEntry> pages{page("home", "Home"), page("n2", "zeta", {}, "home"), page("d1", "b", due("2026-03-01"), "home"),
                               page("d2", "a", due("2026-03-01"), "home"), page("d3", "c", due("2026-05-01"), "home"),
                               page("n1", "Alpha", {}, "home")};
  // d1 and d2 share a date, so their titles decide, a before b, and that tie-break stays ascending
  // under the minus. Pages without a Due come last in both directions, ordered by title among
  // themselves.
  EXPECT_EQ(rows_for("sort: -Due", pages), (Ids{"d3", "d2", "d1", "n1", "n2"}));
  EXPECT_EQ(rows_for("sort: Due", pages), (Ids{"d2", "d1", "d3", "n1", "n2"}));
  // Titles compare without case: zeta, c, b, Alpha, a.
  EXPECT_EQ(rows_for("sort: -title", pages), (Ids{"n2", "d3", "d1", "n1", "d2"}));

  auto status = [](const char* s) { return std::vector<PropertyEntry>{{"State", std::string(s)}}; };
  std::vector<PageEntry> flow{page("home", "Home"), page("x", "x", status("Done"), "home"),
                              page("y", "y", status("Open"), "home"), page("z", "z", status("Doing"), "home"),
                              page("w", "w", status("Blocked"), "home")};
  // The declared options give the sort order, not the alphabet, and "state" is matched to the
  // pages' "State" without case. Blocked is not among the options and sorts ahead of them.
  std::vector<model::PropertyDeclaration> catalogue{{"state", model::PropertyKind::status, {"Open", "Doing", "Done"}, true}};
  EXPECT_EQ(rows_for("sort: State", flow, catalogue), (Ids{"w", "y", "z", "x"}));

  // The padded upper-case name checks that a property is found after trimming and without regard
  // to case.
  auto rank = [](const char* r) { return std::vector<PropertyEntry>{{" RANK ", std::string(r)}}; };
  std::vector<PageEntry> ranked{page("home", "Home"), page("r3", "c", rank("3"), "home"), page("none", "a", {}, "home"),
                                page("r1", "z", rank("1.5"), "home"), page("r1b", "y", rank("1.5"), "home")};
  EXPECT_EQ(rows_for("sort: rank", ranked), (Ids{"r1b", "r1", "r3", "none"}));
  // The minus changes nothing for rank: lower ranks still come first, the 1.5 tie goes by title (y
  // before z), and the page without a rank stays last.
  EXPECT_EQ(rows_for("sort: -rank", ranked), (Ids{"r1b", "r1", "r3", "none"}));
}

TEST(ViewRows, RowRecord) {
  std::vector<PageEntry> pages{page("home", "Home"), page("a", "A", {{"Rank", std::string("2")}, {"Tags", std::vector<std::string>{"x"}}}, "home")};
  pages[1].summary = "short";
  pages[1].progress = model::TaskCount{1, 3};
  // An empty source still gives a usable view, which lists the child page.
  auto rows = build_view_rows(parse_view_spec(""), pages, {}, "/book", pages[0]);
  ASSERT_EQ(rows.size(), 1u);
  std::string out;
  record::write_compact(out, rows[0]);
  // The path loses the "/book" root. The Rank property appears twice, once as the text "2" among
  // the properties and once as the number 2.0 in the row's own rank.
  EXPECT_EQ(out,
            R"({"id":"a","title":"A","path":"a.md","summary":"short","properties":[{"name":"Rank","value":"2"},)"
            R"({"name":"Tags","value":["x"]}],"progress":{"done":1,"total":3},"rank":2.0})");
}

// The pieces are pasted in unescaped, so each must be complete JSON by itself; parse throws on
// anything else.
json::value stored_data(const char* view, const char* properties, const char* rows) {
  std::string text = std::string(R"({"view":)") + view + R"(,"properties":)" + properties + R"(,"rows":)" + rows + "}";
  return boost::json::parse(text);
}

// Boost.JSON writes object keys in the order they were inserted, so comparing this text also pins
// the key order.
std::string compact(const json::value& value) { return boost::json::serialize(value); }

TEST(ViewRowsSummary, GroupsAndColumns) {
  const char* rows = R"([{"id":"a","title":"A","path":"a.md","properties":[{"name":"Stage","value":["x","y"]}]},)"
                     R"({"id":"b","title":"B","path":"b.md","properties":[]}])";
  auto board = view_rows("top/1", stored_data(R"({"layout":"board","group":"Stage","from":{"kind":"book"},"sort":{"key":"rank","descending":false},"limit":3})",
                                               R"([{"name":"stage","kind":"select","options":["A","B"]}])", rows));
  // Columns come in a fixed order: the empty value for pages without a Stage, then the declared
  // options A and B even with no pages, then values found only on pages. Page a holds [x, y] but
  // stands once, under its first value x.
  EXPECT_EQ(compact(board),
            R"({"block":"top/1","layout":"board","from":{"kind":"book"},"sort":{"key":"rank","descending":false},"limit":3,)"
            R"("group":"Stage","columns":[{"value":"","pages":[{"id":"b","title":"B","path":"b.md","properties":{}}]},)"
            R"({"value":"A","pages":[]},{"value":"B","pages":[]},)"
            R"({"value":"x","pages":[{"id":"a","title":"A","path":"a.md","properties":{"Stage":["x","y"]}}]}]})");

  // A text property cannot group a board: the first status property does, else "Status".
  auto fallback = view_rows("k", stored_data(R"({"layout":"board","group":"Note"})",
                                             R"([{"name":"Note","kind":"text"},{"name":"Phase","kind":"status"}])", "[]"));
  EXPECT_EQ(fallback.at("group"), "Phase");
  auto status = view_rows("k", stored_data(R"({"layout":"board"})", "[]", "[]"));
  EXPECT_EQ(status.at("group"), "Status");
  // With no rows and no declared options there is not even a column for the empty value.
  EXPECT_EQ(status.at("columns").as_array().size(), 0u);

  auto flat = view_rows("k", stored_data(R"({"layout":"list"})", "[]", rows));
  EXPECT_FALSE(flat.as_object().contains("group"));
  EXPECT_EQ(flat.at("pages").as_array().size(), 2u);
  // Null data falls back to an empty table; from and sort are written as null, while limit is left
  // out.
  auto empty = view_rows("k", json::value());
  EXPECT_EQ(compact(empty), R"({"block":"k","layout":"table","from":null,"sort":null,"pages":[]})");
}

}  // namespace
}  // namespace zenip::render
