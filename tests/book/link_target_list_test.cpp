#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "book/book.hpp"
#include "book/link_target_list.hpp"
#include "book/link_targets.hpp"

namespace zenip::book {
namespace {

using Paths = std::vector<std::string>;

// The list gives back its paths in order, and finds the first path not before a text
// where a search of the strings finds it.
TEST(LinkTargetList, GivesBackItsPathsAndFindsLikeTheStrings) {
  const std::vector<Paths> cases = {
      {},
      {"/book/a.md"},
      {"", "/book/a.md", "/book/a.md/x", "/book/ab.md", "/book/b/c.md", "/book/ä.md"},
  };
  const std::vector<std::string> queries = {"",        "/",       "/book/a",    "/book/a.md", "/book/a.md/",
                                            "/book/b", "/book/z", "/book/ä.md", "/zz"};
  // The folder a list writes once: the first path's, the book's, one some paths lie
  // below, one no path is in.
  const std::vector<std::string> folders = {"", "/book", "/book/", "/book/b", "/book/a.md", "/elsewhere"};
  for (const auto& paths : cases) {
    for (const auto& folder : folders) {
      SCOPED_TRACE("folder " + folder);
      const LinkTargetList list(paths, folder);
      ASSERT_EQ(list.size(), paths.size());
      EXPECT_EQ(list.empty(), paths.empty());
      Paths back;
      for (auto path : list) back.push_back(std::move(path));
      EXPECT_EQ(back, paths);
      for (const auto& query : queries) {
        const auto expected = std::lower_bound(paths.begin(), paths.end(), query) - paths.begin();
        EXPECT_EQ(list.lower_bound(query), static_cast<std::size_t>(expected)) << query;
      }
      EXPECT_TRUE(list == LinkTargetList(paths));
    }
  }
  EXPECT_FALSE(LinkTargetList(Paths{"/a", "b"}) == LinkTargetList(Paths{"/ab"}));
  EXPECT_FALSE(LinkTargetList(Paths{"/a", "b"}) == LinkTargetList(Paths{"/ab", ""}));
}

// A page may link into a place when one of its targets is the place or lies below it;
// a page the book has no targets for may link anywhere.
TEST(LinkTargetList, PageMayLinkIntoPlacesItsTargetsReach) {
  for (const char* folder : {"", "/book", "/book/spec", "/book/spe", "/other"}) {
    SCOPED_TRACE(std::string("folder ") + folder);
    Book book;
    book.link_targets.emplace_back(
        LinkTargetList(Paths{"/book/notes/a.md", "/book/spec", "/book/spec-old/b.md", "/book/spec/c.md"}, folder));
    book.link_targets.emplace_back(Paths{});
    struct Row {
      std::size_t page;
      Paths places;
      bool may;
    };
    const Row rows[] = {
        {0, {"/book/spec"}, true},
        {0, {"/book/spec/c.md"}, true},
        {0, {"/book/notes"}, true},
        {0, {"/book/note"}, false},  // a name's beginning is no folder
        {0, {"/book/spec/d.md"}, false},
        {0, {"/book/other", "/book/notes/a.md"}, true},
        {0, {"/book/spec-old/"}, true},
        {0, {"/book/s"}, false},
        {0, {"/book/spec/"}, true},
        {0, {"/book/spec/c"}, false},
        {0, {"/book/notes/a.md/x"}, false},
        {1, {"/book"}, false},
        {2, {"/book"}, true},  // no targets known for it
    };
    for (const auto& row : rows) {
      EXPECT_EQ(page_may_link_into(book, row.page, row.places), row.may) << row.page << " " << row.places.front();
    }
  }
}

}  // namespace
}  // namespace zenip::book
