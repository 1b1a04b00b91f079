// The natural order of names, order keys of pages and folders, and the tree of parents.
#include <gtest/gtest.h>

#include <random>

#include "book/page_order.hpp"

namespace zenip::book {
namespace {

// Prints both halves of a chunk, as in "[a|1]", so an expected string pins the split and the
// number at once.
std::string dump(const std::vector<NameChunk>& chunks) {
  std::string out;
  for (const auto& chunk : chunks) out += "[" + chunk.text + "|" + std::to_string(chunk.number) + "]";
  return out;
}

TEST(PageOrder, NameChunks) {
  struct Case {
    std::string text;
    std::string chunks;
  };
  // A chunk is at most one character with the digit run after it: "Chapter 10" ends in a space
  // joined to 10, and "10a" starts with an empty text. Leading zeros are lost, so "a01" and "a1"
  // have equal chunks. A character of several bytes stays whole, and an empty name still gives one
  // chunk.
  const std::vector<Case> cases = {
      {"Chapter 10", "[C|0][h|0][a|0][p|0][t|0][e|0][r|0][ |10]"},
      {"10a", "[|10][a|0]"},
      {"a01", "[a|1]"},
      {"a1", "[a|1]"},
      {"", "[|0]"},
      {"99999999999999999999x", "[|0][x|0]"},  // a run too long for 64 bits reads as 0
      {"é2", "[é|2]"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(name_chunks(c.text)), c.chunks) << c.text;
}

TEST(PageOrder, NaturalOrderOfNames) {
  // "apple" stands before "Apple" here, and a stable sort would leave equal names so; the swap in
  // the result shows that the comparison itself tells them apart.
  std::vector<std::string> names = {"apple", "10-deploy", "Apple", "2-setup", "1-intro", "b", "a10", "a9"};
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return compare_name_chunks(name_chunks(a), name_chunks(b)) < 0;
  });
  // Capitals come before small letters. "apple" precedes "a9" because their first chunks share the
  // text "a" and 0 is less than 9.
  EXPECT_EQ(names, (std::vector<std::string>{"1-intro", "2-setup", "10-deploy", "Apple", "apple", "a9", "a10", "b"}));
}

TEST(PageOrder, FolderLevelKeys) {
  std::vector<SectionConfig> sections = {{"api", std::nullopt, std::nullopt},
                                         {"mid", std::nullopt, 1},
                                         {"spec/engine", std::nullopt, 5}};
  // One key comes back for each folder on the path, outermost first: one for "api", two for
  // "spec/engine", none for the empty path.
  auto api = folder_level_keys("api", sections);
  ASSERT_EQ(api.size(), 1u);
  EXPECT_EQ(api[0].class_rank, class_unordered_folder);
  EXPECT_EQ(api[0].section_rank, 0u);
  EXPECT_EQ(api[0].order, no_order);
  auto mid = folder_level_keys("mid", sections);
  // The order in its entry takes "mid" out of the class of unordered folders that "api" is in.
  EXPECT_EQ(mid[0].class_rank, class_other);
  EXPECT_EQ(mid[0].order, 1);
  // The entry for "spec/engine" does not count for "spec" above it, which therefore ranks 3,
  // behind entries 0 to 2.
  auto engine = folder_level_keys("spec/engine", sections);
  ASSERT_EQ(engine.size(), 2u);
  EXPECT_EQ(engine[0].section_rank, 3u);  // no entry: the number of entries
  EXPECT_EQ(engine[1].class_rank, class_other);
  EXPECT_EQ(engine[1].order, 5);
  EXPECT_EQ(engine[1].listed, unlisted);
  EXPECT_TRUE(folder_level_keys("", sections).empty());
}

TEST(PageOrder, FoldersComeBeforeWhatTheyHoldAndInSectionOrder) {
  std::vector<SectionConfig> sections = {{"zeta", std::nullopt, std::nullopt}, {"alpha", std::nullopt, std::nullopt}};
  // "beta" and "spec" have no entry and tie behind the two listed folders, so their names decide.
  // "spec/engine" is given first to show that a folder still precedes what it holds.
  auto sorted = sort_folder_entries({"spec/engine", "beta", "alpha", "spec", "zeta"}, sections);
  std::vector<std::string> order;
  for (const auto& entry : sorted) order.push_back(entry.text);
  EXPECT_EQ(order, (std::vector<std::string>{"zeta", "alpha", "beta", "spec", "spec/engine"}));
}

Page page(std::string id, std::optional<std::string> section = std::nullopt) {
  Page p;
  p.id = std::move(id);
  p.section = std::move(section);
  return p;
}

// Shows order and parents in one string: "b c a<c" means that a comes last and has c as its
// parent.
std::string tree(const std::vector<Page>& pages) {
  std::string out;
  for (const auto& p : pages) out += (out.empty() ? "" : " ") + p.id + (p.parent ? "<" + *p.parent : "");
  return out;
}

TEST(PageOrder, TreeOfParents) {
  struct Case {
    std::string what;
    std::vector<Page> pages;
    // From a page's id to the id of the parent it names.
    std::unordered_map<std::string, std::string> parents;
    std::string tree;
  };
  // A number with one letter goes under the page with that number and a dash, and "03b" counts as
  // 3. With a named parent, the child moves behind it: a, b, c becomes b, c, a. A parent that
  // cannot be used is dropped and the page stays at the top level; for a cycle this also holds for
  // c, which only hangs from it.
  const std::vector<Case> cases = {
      {"numbered names", {page("3-intro"), page("3a-details"), page("3c"), page("03b")}, {},
       "3-intro 3a-details<3-intro 3c<3-intro 03b<3-intro"},
      {"numbered names that do not qualify", {page("3"), page("3ab"), page("3-x")}, {}, "3 3ab 3-x"},
      {"numbered rule only within the folder",
       {page("a/3-intro", "a"), page("b/3a-details", "b")}, {}, "a/3-intro b/3a-details"},
      {"a named parent", {page("a"), page("b"), page("c")}, {{"a", "c"}}, "b c a<c"},
      {"a parent in another folder", {page("a"), page("x/b", "x")}, {{"x/b", "a"}}, "a x/b"},
      {"a page naming itself", {page("a")}, {{"a", "a"}}, "a"},
      {"a cycle and a page hanging from it", {page("a"), page("b"), page("c")}, {{"a", "b"}, {"b", "a"}, {"c", "a"}},
       "a b c"},
      {"a parent that is no page", {page("a")}, {{"a", "gone"}}, "a"},
      {"a repeated id keeps the first", {page("a"), page("b"), page("a")}, {}, "a b"},
      {"nothing", {}, {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(tree(order_pages_as_tree(c.pages, c.parents)), c.tree) << c.what;
}

TEST(PageOrder, PositionsAndTheMissingLast) {
  std::unordered_map<std::string, std::size_t> positions = {{"a", 2}, {"b", 1}};
  EXPECT_TRUE(page_position_less(positions, "b", "a"));
  EXPECT_FALSE(page_position_less(positions, "a", "b"));
  // Asked in both directions, because a sort needs a page without a position to be strictly after
  // the others.
  EXPECT_TRUE(page_position_less(positions, "a", "missing"));
  EXPECT_FALSE(page_position_less(positions, "missing", "a"));
}

TEST(PageOrder, NaturalPageIds) {
  std::filesystem::path book = "/b";
  EXPECT_TRUE(natural_page_id_less("/b/2.md", "/b/10.markdown", book));
  // B comes before a, since case is not ignored.
  EXPECT_FALSE(natural_page_id_less("/b/a.md", "/b/B.md", book));
}

// Random pages and parents: the tree holds every id once, and a parent comes before its
// children.
TEST(PageOrder, FuzzTreesStayWholeAndParentsComeFirst) {
  // The fixed seed lets a failing round come up again when the same build is rerun.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<Page> pages;
    std::unordered_map<std::string, std::string> parents;
    int count = static_cast<int>(random() % 12);
    std::unordered_map<std::string, std::string> first_title;
    for (int i = 0; i < count; ++i) {
      // Only 24 ids are possible, such as "3", "3a", "3-x" and "3a-x", so repeated ids and
      // numbered parents come up often.
      std::string id = std::to_string(random() % 6) + (random() % 2 ? "a" : "") + (random() % 3 ? "-x" : "");
      pages.push_back(page(id));
      // The draw number in the title tells apart two pages with the same id; try_emplace then
      // keeps the title of the first.
      pages.back().title = id + " #" + std::to_string(i);
      first_title.try_emplace(id, pages.back().title);
      // The parent named here may be absent, the page itself or part of a cycle.
      if (random() % 2) parents[id] = std::to_string(random() % 6) + "-x";
    }
    auto out = order_pages_as_tree(pages, parents);
    std::unordered_map<std::string, std::size_t> at;
    // emplace reports false for an id already placed, which catches a page put out twice.
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(at.emplace(out[i].id, i).second) << out[i].id;
    for (const auto& p : pages) EXPECT_TRUE(at.contains(p.id));
    // Each id's page is its first one, whole.
    for (const auto& p : out) EXPECT_EQ(p.title, first_title[p.id]);
    for (const auto& p : out) {
      if (p.parent) {
        // This must stop the test: operator[] below would insert a missing parent at position 0,
        // and the comparison could then pass.
        ASSERT_TRUE(at.contains(*p.parent));
        EXPECT_LT(at[*p.parent], at[p.id]);
      }
    }
  }
}

}  // namespace
}  // namespace zenip::book
