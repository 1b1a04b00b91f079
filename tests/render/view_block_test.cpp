/*
 * Renders view blocks over a small book built in memory and checks the rows, properties and
 * messages that come out. Pages made by view_page and a property catalogue go into a Book, and
 * render passes them with a source to render_view_block, as a block standing on the home page.
 * That call fills the given block in place, so the rerendering test can use one block twice. The
 * last test asks view_properties directly for the order of the names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.hpp"
#include "render/view_block.hpp"
#include "render/view_reader.hpp"

namespace zenip::render {
namespace {

using model::PageEntry;
using model::PropertyDeclaration;
using model::PropertyKind;

PageEntry view_page(std::string id, std::vector<std::string> property_names = {}) {
  PageEntry p;
  p.id = id;
  p.title = id;
  p.path = "/book/" + id + ".md";
  // Every page but `home` is a child of it, so a source without `from`, which means the children,
  // finds them all from there.
  p.parent = id == "home" ? std::nullopt : std::optional<std::string>("home");
  for (auto& name : property_names) p.properties.push_back({name, std::string("v")});
  return p;
}

std::vector<std::string> messages(const model::PluginRender& block) {
  std::vector<std::string> out;
  for (const auto& d : block.diagnostics) out.push_back(d.message);
  return out;
}

// Owner is used by a page but not declared; Status is declared with its options but no page has
// it. The tests need both situations.
struct Book {
  std::vector<PageEntry> pages{view_page("home"), view_page("a", {"Owner"}), view_page("b")};
  std::vector<PropertyDeclaration> catalogue{{"Owner", PropertyKind::text, {}, false},
                                             {"Status", PropertyKind::status, {"Open", "Done"}, true}};
};

model::PluginRender render(const Book& book, const std::string& source) {
  model::PluginRender block{"view", "view", source, {}, {}, {}, {}, {}, {}, {}};
  render_view_block(block, book.pages, book.catalogue, "/book", book.pages[0]);
  return block;
}

using Messages = std::vector<std::string>;

TEST(ViewBlock, Diagnostics) {
  Book book;
  struct Row {
    const char* source;
    Messages messages;
  };
  // Built-in names such as Progress, RANK and rank are accepted in other cases when shown or
  // filtered, but `sort: Title` is taken for a property. Two uses of Ticket give one message.
  // `owner` finds the text property Owner, which a board cannot make columns of, while a list may
  // group by it.
  const Row rows[] = {
      {"show: [Progress]", {}},
      {"show: [Ticket]\nsort: Ticket", {"no page has the property `Ticket` and zenip.toml does not declare it"}},
      {"sort: title\nfilter: RANK > 2\nshow: [rank]", {}},
      {"sort: Title", {"no page has the property `Title` and zenip.toml does not declare it"}},
      {"layout: list\ngroup: Owner", {}},
      {"layout: board\ngroup: owner", {"a board makes columns of a status or a select, `owner` is neither"}},
      {"from: folder tasks", {"`from: folder tasks` holds no pages of the book"}},
      {"from: [a.md, missing.md]", {"`from` names missing.md, the book has no such page"}},
      {"layout: grid", {"`layout: grid` is no layout, it is board, list or table"}},
  };
  for (const auto& row : rows) EXPECT_EQ(messages(render(book, row.source)), row.messages) << row.source;

  // One bad name does not empty the view: the page that exists still gets its row, beside an error
  // that carries no line.
  auto listed = render(book, "from: [a.md, missing.md]");
  ASSERT_TRUE(listed.data);
  const auto& list_rows = listed.data->at("rows").as_array();
  ASSERT_EQ(list_rows.size(), 1u);
  EXPECT_EQ(list_rows[0].at("id"), "a");
  EXPECT_EQ(listed.diagnostics[0].severity, model::Severity::error);
  EXPECT_FALSE(listed.diagnostics[0].line);
}

TEST(ViewBlock, DataAndRerendering) {
  Book book;
  auto block = render(book, "show: [Ticket]");
  block.source = "layout: board";
  render_view_block(block, book.pages, book.catalogue, "/book", book.pages[0]);
  EXPECT_TRUE(block.diagnostics.empty());  // replaced, not added up
  ASSERT_TRUE(block.data);
  const auto& data = block.data->as_object();
  std::vector<std::string> keys;
  for (const auto& member : data) keys.emplace_back(member.key());
  // The order counts as well, since a Boost.JSON object keeps its members as inserted.
  EXPECT_EQ(keys, (std::vector<std::string>{"view", "rows", "properties"}));
  EXPECT_EQ(data.at("view").at("layout"), "board");
  // The declared Status comes first although no page uses it.
  EXPECT_EQ(boost::json::serialize(data.at("properties")),
            R"([{"name":"Status","kind":"status","options":["Open","Done"],"declared":true},)"
            R"({"name":"Owner","kind":"text","options":[],"declared":false}])");
}

// Declared D leads without being on a page. Then the count decides: Y is on five pages, as ` y `
// on p5 is trimmed and matched in any case, and X is on three. Z and W are neither declared nor
// used and drop out.
TEST(ViewBlock, PropertiesOrder) {
  std::vector<PageEntry> pages{view_page("home"), view_page("p1", {"X", "Y"}), view_page("p2", {"X", "Y"}),
                               view_page("p3", {"X", "Y"}), view_page("p4", {"Y"}), view_page("p5", {" y "})};
  std::vector<PropertyDeclaration> catalogue{{"X", PropertyKind::text, {}, false},
                                             {"Y", PropertyKind::text, {}, false},
                                             {"D", PropertyKind::date, {}, true},
                                             {"Z", PropertyKind::text, {}, false},
                                             {"W", PropertyKind::text, {}, false}};
  auto names = [&](const char* source) {
    std::vector<std::string> out;
    for (const auto& p : view_properties(parse_view_spec(source), pages, catalogue, "/book", pages[0])) out.push_back(p.name);
    return out;
  };
  EXPECT_EQ(names(""), (std::vector<std::string>{"D", "Y", "X"}));
  // A condition naming a property no page has keeps it, after the counted ones.
  EXPECT_EQ(names("filter: w = 1"), (std::vector<std::string>{"D", "Y", "X", "W"}));
}

}  // namespace
}  // namespace zenip::render
