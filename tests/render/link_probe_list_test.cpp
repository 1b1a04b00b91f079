#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "render/link_check.hpp"
#include "render/link_probe_list.hpp"
#include "support/scoped.hpp"

namespace zenip::render {
namespace {

using Asked = LinkProbe::Asked;

std::vector<LinkProbe> probes_of(const LinkProbeList& list) {
  std::vector<LinkProbe> out;
  for (const auto probe : list) out.push_back({probe.asked, probe.path(), probe.exists, std::string(probe.page)});
  return out;
}

bool same(const LinkProbe& a, const LinkProbe& b) {
  return a.asked == b.asked && a.path == b.path && a.exists == b.exists && a.page == b.page;
}

// The list gives back every probe as it was given, in order, texts next to each other
// in its buffer kept apart (an empty page, an empty path, one probe's page equal to the
// next one's path).
TEST(LinkProbeList, GivesBackEachProbeInOrder) {
  const std::vector<std::vector<LinkProbe>> cases = {
      {},
      {{Asked::file_exists, "/book/pictures/plan.png", true, ""}},
      {{Asked::page_file, "/book/spec/intro.md", true, "spec/intro"},
       {Asked::page_file, "/book/gone.md", false, ""},
       {Asked::diagram_file, "spec/flow.mmd", true, "spec/flow-page"},
       {Asked::file_exists, "", false, ""},
       {Asked::page_file, "/book/ä/ü.md", true, "ä/ü"},
       {Asked::file_exists, "spec/intro", false, "/book/x"}},
      // The folder the first path names is held once: paths in it, below it, beside it.
      {{Asked::diagram_file, "flow.mmd", true, "flow"},
       {Asked::page_file, "/book/spec/a.md", true, "spec/a"},
       {Asked::page_file, "/book/spec/deep/b.md", false, ""},
       {Asked::file_exists, "/book/spec/", true, ""},
       {Asked::file_exists, "/book/specs/c.png", false, ""},
       {Asked::file_exists, "/book/spec", true, ""},
       {Asked::page_file, "/other/spec/a.md", true, "@up/other/spec/a"}},
  };
  for (const auto& probes : cases) {
    const LinkProbeList list(probes);
    ASSERT_EQ(list.size(), probes.size());
    EXPECT_EQ(list.empty(), probes.empty());
    const auto back = probes_of(list);
    for (std::size_t i = 0; i < probes.size(); ++i) {
      EXPECT_TRUE(same(back[i], probes[i]))
          << i << " " << probes[i].path << " gave " << back[i].path << " / " << back[i].page;
    }
    EXPECT_TRUE(list == LinkProbeList(probes));
    for (std::size_t i = 0; i < probes.size(); ++i) {
      EXPECT_TRUE(list[i].path_is(probes[i].path)) << probes[i].path;
      EXPECT_FALSE(list[i].path_is(probes[i].path + "x")) << probes[i].path;
      EXPECT_FALSE(list[i].path_is("x" + probes[i].path)) << probes[i].path;
    }
  }
  std::vector<LinkProbe> one = {{Asked::page_file, "/book/a.md", true, "a"}};
  std::vector<LinkProbe> other = {{Asked::page_file, "/book/a.m", true, "da"}};
  EXPECT_FALSE(LinkProbeList(one) == LinkProbeList(other));  // the same bytes, split elsewhere
}

// Kept as a list, the probes hold exactly when they hold as the probes the resolution
// gave: the same book and files, a file that came, a page that went, and with what the
// caller knows unchanged.
TEST(LinkProbeList, HoldsAsTheProbesItWasMadeOf) {
  zenip::testing::TempDir dir;
  const auto root = dir.path() / "book";
  std::filesystem::create_directories(root / "spec");
  std::ofstream(root / "spec" / "photo.png") << "png";
  LinkBook book{root, {{"spec/intro", root / "spec" / "intro.md", std::nullopt, {"spec/flow.mmd"}}}, {}, {}};
  index_link_pages(book);
  std::vector<LinkProbe> probes;
  const LinkBase base = link_base(book, root / "spec");
  for (const char* target : {"intro.md", "photo.png", "later.png", "flow.mmd", "gone.md"})
    link_target_of(book, base, target, &probes);
  ASSERT_GE(probes.size(), 5u);
  const LinkProbeList list(probes);

  LinkBook without_page{root, {}, {}, {}};
  index_link_pages(without_page);
  const std::function<bool(const std::filesystem::path&)> all_unchanged = [](const std::filesystem::path&) {
    return true;
  };
  struct Row {
    const char* name;
    const LinkBook* book;
    ProbesKnown known;
    bool holds;
  };
  const Row before_rows[] = {
      {"the same book and files", &book, {}, true},
      {"the page went", &without_page, {}, false},
      {"the page went, the book said unchanged", &without_page, {.book_unchanged = true}, true},
  };
  for (const auto& row : before_rows) {
    EXPECT_EQ(link_probes_hold(*row.book, probes, row.known), row.holds) << row.name;
    EXPECT_EQ(link_probes_hold(*row.book, list, row.known), row.holds) << row.name;
  }
  std::ofstream(root / "spec" / "later.png") << "png";
  const Row after_rows[] = {
      {"a file came", &book, {}, false},
      {"a file came, the book said unchanged", &book, {.book_unchanged = true}, false},
      {"a file came, said unchanged", &book, {.file_unchanged = &all_unchanged}, true},
  };
  for (const auto& row : after_rows) {
    EXPECT_EQ(link_probes_hold(*row.book, probes, row.known), row.holds) << row.name;
    EXPECT_EQ(link_probes_hold(*row.book, list, row.known), row.holds) << row.name;
  }
}

}  // namespace
}  // namespace zenip::render
