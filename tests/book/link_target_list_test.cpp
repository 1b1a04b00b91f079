#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "book/book.hpp"
#include "book/link_target_list.hpp"
#include "book/link_targets.hpp"
#include "render/link_check.hpp"

namespace zenip::book {
namespace {

using Paths = std::vector<std::string>;
using Path = std::filesystem::path;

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

// A list made from names and paths holds what the constructor holds of the names joined
// to the folder and merged with the paths: paths before, between and after the names, a
// path equal to a joined name, paths in the folder and outside it.
TEST(LinkTargetList, NamesAndPathsMergeAsTheirJoinedPaths) {
  struct Row {
    std::vector<std::string_view> names;
    Paths paths;
  };
  const std::vector<Row> rows = {
      {{}, {}},
      {{"a.md"}, {}},
      {{}, {"/book/a.md", "/zz"}},
      {{"a.md", "b/c.md", "z.md"}, {"/a", "/book", "/book/a.md", "/book/a.md0", "/book/b", "/book/y.md", "/book0", "/zz"}},
      {{"a.md"}, {"/book/a.m", "/book/a.md", "/book/a.md/x"}},
      {{"a", "a-b", "a.b", "ab"}, {"/book/a", "/book/a-", "/book/a/b", "/book/aa", "/book/ab"}},
  };
  for (const char* folder : {"/book", "/book/"}) {
    for (const auto& row : rows) {
      Paths joined = row.paths;
      for (std::string_view name : row.names) joined.push_back("/book/" + std::string(name));
      std::sort(joined.begin(), joined.end());
      joined.erase(std::unique(joined.begin(), joined.end()), joined.end());
      const LinkTargetList expected(joined, folder);
      const LinkTargetList made = LinkTargetList::of_names_and_paths(folder, row.names, row.paths);
      Paths back(made.begin(), made.end());
      EXPECT_EQ(back, joined) << folder;
      EXPECT_TRUE(made == expected) << folder;
      for (const char* place : {"/book/a", "/book/a.md", "/book/b", "/book/", "/zz"})
        EXPECT_EQ(made.any_at_or_below(place), expected.any_at_or_below(place)) << place;
    }
  }
}

// The list a load keeps of a text is the list of the text's targets, whatever the
// folder's spelling: plain or not, with a "/" at its end or not, the root.
TEST(LinkTargetList, KeptTargetsOfATextAreItsTargetsListed) {
  const std::vector<std::string> texts = {
      "",
      "no links here, only words",
      "[z](zeta.md) [a](alpha.md) [a2](alpha.md) [d](%61lpha.md) [up](../aaa.md) [m](./mid.md)\n"
      "[u](../zzz.md) [s](sub/x.md) [t](sub/./x.md) [k](zeta.md#part) [e](%7Aeta.md)\n"
      "[def]: b%20c.md\n<img src=\"pics/p.png\"> [w](https://example.com) [h](#top)\n"
      "```embed\nsrc: ../side/e.md\n```\n",
      "---\nparent: up.md\n---\n[b](guide-b.md) [c](guide/c.md) [s](../guide.md) [t](../guide0.md)\n",
  };
  for (const char* folder : {"/book/guide", "/book/guide/", "/book/./guide", "/book/x/../guide", "/"}) {
    for (const auto& text : texts) {
      const LinkTargetList kept = kept_link_targets_of_text(text, folder);
      const LinkTargetList listed(link_targets_of_text(text, folder), Path(folder).native());
      EXPECT_TRUE(kept == listed) << folder << "\n" << text;
      EXPECT_EQ(Paths(kept.begin(), kept.end()), link_targets_of_text(text, folder)) << folder << "\n" << text;
    }
  }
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
