// Link maps of pages: the texts outside a page's body that hold links, the resolution
// of each target against the book, and which source wins for a shared target.
#include <gtest/gtest.h>

#include "book/page_links.hpp"
#include "core/record.hpp"
#include "support/scoped.hpp"

namespace zenip::book {
namespace {

using zenip::testing::TempDir;
using zenip::testing::write_text;
using Strings = std::vector<std::string>;

TEST(LinkTexts, PropertiesThenQuestions) {
  std::vector<model::PropertyEntry> properties = {
      {"Design", std::string("[design](design.md)")},
      {"See", Strings{"plain", "[b](b.md)"}},
      {"Loose", std::string("[design] (design.md)")},
  };
  Strings questions = {"- q: read [the design](design.md)"};
  auto texts = link_texts_of_page(properties, questions, "/b/docs/a.md");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "[design](design.md)");
  EXPECT_EQ(texts[1].text, "[b](b.md)");
  EXPECT_EQ(texts[2].text, "- q: read [the design](design.md)");
  EXPECT_EQ(texts[2].file, "/b/docs/a.md");
  EXPECT_TRUE(link_texts_of_page({}, {}, "/b/a.md").empty());
}

TEST(LinkTexts, PropertiesHoldALinkMarkWhenTheyGiveALinkText) {
  const std::vector<std::vector<model::PropertyEntry>> cases = {
      {},
      {{"Status", std::string("done")}},
      {{"Status", std::string("done")}, {"Design", std::string("[design](design.md)")}},
      {{"See", Strings{"plain", "[b](b.md)"}}},
      {{"See", Strings{"plain", "[b] (b.md)"}}},
      {{"Loose", std::string("[design] (design.md)")}},
  };
  for (const auto& properties : cases) {
    EXPECT_EQ(properties_hold_link_mark(properties), !link_texts_of_page(properties, {}, "/b/a.md").empty())
        << properties.size();
  }
}

TEST(PageLinks, ResolvedAgainstTheBook) {
  TempDir dir;
  write_text(dir / "docs/a.md", "# A\n");
  write_text(dir / "b.md", "# B\n");
  write_text(dir / "files/data.csv", "x\n");
  render::LinkBook book;
  book.root = dir.path();
  book.pages = {{"docs/a", dir / "docs/a.md", std::nullopt, {"docs/flow.mmd"}}, {"b", dir / "b.md", std::nullopt, {}}};

  auto links = page_links_of_text(book, dir / "docs",
                                  "[b](../b.md#part) [b again](../b.md#part) [gone](missing.md) "
                                  "[flow](flow.mmd) [data](../files/data.csv#row) [web](https://x.org/a.md)\n");
  std::string json;
  for (const auto& [target, link] : links) json += target + " " + record::to_compact(link) + "\n";
  EXPECT_EQ(json,
            "../b.md#part {\"page\":\"b\",\"fragment\":\"part\"}\n"
            "../files/data.csv#row {\"fragment\":\"row\",\"file\":\"files/data.csv\"}\n"
            "flow.mmd {\"page\":\"docs/a\",\"diagram\":\"docs/flow.mmd\"}\n"
            "missing.md {\"broken\":\"there is no page `docs/missing.md` in the book\"}\n");
}

// A book of two pages both named x.md, one at the top and one in sub/.
render::LinkBook two_pages_named_x(const TempDir& dir) {
  write_text(dir / "x.md", "# top\n");
  write_text(dir / "sub/x.md", "# sub\n");
  render::LinkBook book;
  book.root = dir.path();
  book.pages = {{"x", dir / "x.md", std::nullopt, {}}, {"sub/x", dir / "sub/x.md", std::nullopt, {}}};
  return book;
}

TEST(PageLinks, LaterSourceWins) {
  TempDir dir;
  const render::LinkBook book = two_pages_named_x(dir);
  std::vector<LinkSource> sources = {{dir / "a.md", "[x](x.md)"}, {dir / "sub/b.md", "[x](x.md) [y](y.md)"}};
  auto links = page_links_of_sources(book, sources);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links.at("x.md").page, "sub/x");
  std::vector<std::pair<std::string, std::vector<LinkSource>>> pages = {
      {"p", {sources[0]}}, {"q", {sources[1]}}, {"p", {sources[1]}}};
  auto maps = collect_page_links(book, pages);
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps.at("p").at("x.md").page, "sub/x");  // the later entry replaced the map
}

// The compact table a page keeps holds what the map holds, whether it was made from
// one text's sorted list or from several texts merged.
TEST(PageLinks, TheKeptTableIsTheMap) {
  TempDir dir;
  const render::LinkBook book = two_pages_named_x(dir);
  const std::vector<std::vector<LinkSource>> cases = {
      {{dir / "a.md", "[z](z.md) [x](x.md) [x again](x.md) [b](sub/x.md#b) [a](sub/x.md#a) [gone](gone.md)"}},
      {{dir / "a.md", "[x](x.md)"}, {dir / "sub/b.md", "[x](x.md) [y](y.md)"}},
      {{dir / "a.md", "no links"}},
  };
  for (const auto& sources : cases) {
    const model::PageLinks table = page_link_table_of_sources(book, sources);
    EXPECT_EQ(table, model::PageLinks(page_links_of_sources(book, sources)));
    EXPECT_EQ(record::to_compact(table), record::to_compact(page_links_of_sources(book, sources)));
  }
}

// What the resolution asks is kept for the next load: one question per distinct
// target, in the order the targets first appear in the text, whatever their order as texts.
TEST(PageLinks, ProbesInTheOrderTheTargetsFirstAppear) {
  TempDir dir;
  const render::LinkBook book = two_pages_named_x(dir);
  const std::vector<LinkSource> sources = {{dir / "a.md", "[z](z.md) [x](x.md) [x again](x.md) [b](sub/x.md) [z](z.md)"}};
  std::vector<render::LinkProbe> probes;
  const model::PageLinks table = page_link_table_of_sources(book, sources, &probes);
  std::vector<std::string> asked;
  for (const auto& probe : probes) asked.push_back(probe.path + (probe.exists ? " " + probe.page : " none"));
  EXPECT_EQ(asked, (Strings{(dir / "z.md").string() + " none", (dir / "x.md").string() + " x",
                            (dir / "sub/x.md").string() + " sub/x"}));
  EXPECT_EQ(table.size(), 3u);
}

// A page of many links has them resolved on several cores: the same table, and the
// same questions in the same order, as the map one core makes link by link.
TEST(PageLinks, ManyLinksResolveAsOneCoreResolvesThem) {
  TempDir dir;
  const render::LinkBook book = two_pages_named_x(dir);
  write_text(dir / "files/data-7.csv", "x\n");
  std::string text;
  for (std::size_t i = 0; i < 40000; ++i) {
    const std::size_t n = (i * 7919) % 30000;  // a quarter of the links written before
    text += n % 1000 == 7 ? "[d](files/data-" + std::to_string(n % 10) + ".csv) "
                          : "[n](notes/note-" + std::to_string(n) + ".md) ";
    if (i % 5000 == 0) text += "[x](x.md) [s](sub/x.md#part) ";
    if (i % 8 == 7) text += "\n\n";
  }
  const std::vector<LinkSource> sources = {{dir / "a.md", text}};
  std::vector<render::LinkProbe> map_probes;
  const LinkMap map = page_links_of_sources(book, sources, &map_probes);
  EXPECT_EQ(map.size(), 30000u - 30u + 1u + 2u);  // the notes, the one file, the two pages
  auto lines = [](const std::vector<render::LinkProbe>& probes) {
    std::vector<std::string> out;
    for (const auto& p : probes)
      out.push_back(std::to_string(static_cast<int>(p.asked)) + " " + p.path + " " + std::to_string(p.exists) + " " + p.page);
    return out;
  };
  for (std::size_t threads : {1u, 3u, 0u}) {
    std::vector<render::LinkProbe> table_probes;
    const model::PageLinks table = page_link_table_of_sources(book, sources, &table_probes, threads);
    EXPECT_EQ(table, model::PageLinks(map)) << threads;
    EXPECT_EQ(lines(table_probes), lines(map_probes)) << threads;
  }
}

}  // namespace
}  // namespace zenip::book
