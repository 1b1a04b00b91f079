#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"
#include "model/pages/page_links.hpp"

namespace zenip::model {
namespace {

using LinkList = std::vector<std::pair<std::string, LinkTarget>>;
using LinkMap = std::map<std::string, LinkTarget>;

// Links as a page holds them: out of order, a target met twice, an empty field that is
// there (not absent), targets sharing a start, texts past the small-string size, and
// bytes that sort above ASCII.
const LinkList sample_links = {
    {"b.md", LinkTarget{.page = "b"}},
    {"a.md#part", LinkTarget{.page = "a", .fragment = "part"}},
    {"flow.mmd#n1", LinkTarget{.page = "shows", .diagram = "flows/flow.mmd", .fragment = "n1"}},
    {"a.md", LinkTarget{.page = "a", .fragment = ""}},
    {"gone/very/long/name/of/a/page.md", LinkTarget{.broken = "there is no page `gone/very/long/name/of/a/page.md` in the book"}},
    {"b.md", LinkTarget{.page = "b", .fragment = "again"}},
    {"notes.txt", LinkTarget{.file = "notes.txt"}},
    {"\xc3\xa9t\xc3\xa9.md", LinkTarget{.page = "\xc3\xa9t\xc3\xa9"}},
    {"", LinkTarget{}},
};

LinkMap as_map(const LinkList& links) {
  LinkMap out;
  for (const auto& [target, link] : links) out.insert_or_assign(target, link);
  return out;
}

PageLinks inserted(const LinkList& links) {
  PageLinks out;
  for (const auto& [target, link] : links) out.insert_or_assign(target, link);
  return out;
}

LinkMap read_back(const PageLinks& links) {
  LinkMap out;
  for (const auto& [target, link] : links) out.emplace(std::string(target), link);
  return out;
}

TEST(PageLinks, HoldWhatTheMapOfTheSameLinksHolds) {
  const LinkMap map = as_map(sample_links);
  // Made from the map in one go, or link by link as a reader fills it: the same links.
  for (const PageLinks& links : {PageLinks(map), inserted(sample_links)}) {
    ASSERT_EQ(links.size(), map.size());
    EXPECT_EQ(read_back(links), map);
    for (const auto& [target, link] : map) {
      EXPECT_EQ(links.find(target), link) << target;
      EXPECT_EQ(links.at(target), link) << target;
    }
    EXPECT_EQ(links.find("c.md"), std::nullopt);
    EXPECT_EQ(links.find("a."), std::nullopt);
    EXPECT_THROW((void)links.at("c.md"), std::out_of_range);
  }
  EXPECT_EQ(PageLinks(map), inserted(sample_links));
  EXPECT_FALSE(PageLinks(map) == PageLinks(as_map({sample_links.begin(), sample_links.end() - 1})));
  EXPECT_FALSE(PageLinks({{"a.md", LinkTarget{.page = "a"}}}) == PageLinks({{"a.md", LinkTarget{.file = "a"}}}));
}

TEST(PageLinks, WrittenAndReadAsTheMap) {
  const LinkMap map = as_map(sample_links);
  const PageLinks links(map);
  EXPECT_EQ(record::to_compact(links), record::to_compact(map));
  EXPECT_EQ(record::to_pretty(links), record::to_pretty(map));
  EXPECT_EQ(json::to_compact(record::to_value(links)), json::to_compact(record::to_value(map)));
  EXPECT_EQ(record::to_compact(PageLinks()), "{}");
  EXPECT_EQ(record::from_text<PageLinks>(record::to_compact(map)), links);
  // A text with its keys out of order, one of them twice: the later one wins, as in a map.
  const std::string unordered = R"({"b.md":{"page":"b"},"a.md":{"file":"a.md"},"b.md":{"broken":"no"}})";
  EXPECT_EQ(record::to_compact(record::from_text<PageLinks>(unordered)),
            record::to_compact(record::from_text<LinkMap>(unordered)));
}

// Links added one by one in the order a page holds them (each target once), in room
// guessed too small or too large: the same table as the map makes.
TEST(PageLinks, BuiltLinkByLinkAsTheMap) {
  LinkList distinct;
  for (const auto& [target, link] : as_map(sample_links)) distinct.emplace_back(target, link);
  std::reverse(distinct.begin(), distinct.end());
  for (std::size_t i = 0; i < 300; ++i) {
    // Many targets sharing a long start, as a page of many links holds them.
    const std::string n = std::to_string((i * 7919) % 1000);
    distinct.emplace_back("notes/note-" + n + ".md", LinkTarget{.broken = "there is no page `notes/note-" + n + ".md`"});
  }
  const LinkMap map = as_map(distinct);
  for (std::size_t bytes : {std::size_t{0}, std::size_t{1} << 20}) {
    PageLinks::Builder builder;
    builder.reserve(distinct.size(), bytes);
    for (const auto& [target, link] : distinct) builder.add(target, link);
    const PageLinks links = std::move(builder).done();
    EXPECT_EQ(links, PageLinks(map)) << bytes;
    EXPECT_EQ(read_back(links), map) << bytes;
    EXPECT_EQ(record::to_compact(links), record::to_compact(map)) << bytes;
    EXPECT_EQ(links.find("notes/note-919.md"), map.at("notes/note-919.md"));  // the second added
  }
  EXPECT_TRUE(PageLinks::Builder().done().empty());
}

}  // namespace
}  // namespace zenip::model
