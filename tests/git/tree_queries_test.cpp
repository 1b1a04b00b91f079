// Folders and object sizes at a commit, for the code views: the git program's answers
// read from its output, the built-in reader's the same, and the readers of git's
// output hold up under random text.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "core/text.hpp"
#include "git/tree_queries.hpp"
#include "git/fixture.hpp"

namespace zenip::testing {
namespace {

TEST(TreeQueries, ReadsGitsListingAndSize) {
  const std::string listing("100644 blob 3b18e512dba79e4c8300dd08aeb37f8e728b8dad\ta b.txt\0"
                            "040000 tree 4b825dc642cb6eb9a060e54bf8d69288fbee4904\tsrc\0"
                            "160000 commit 4b825dc642cb6eb9a060e54bf8d69288fbee4904\tmodule\0"
                            "no tab here\0"
                            "notype\tname\0",
                            200);
  auto entries = git::parse_tree_listing(listing);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], (git::TreeListEntry{"a b.txt", false}));
  EXPECT_EQ(entries[1], (git::TreeListEntry{"src", true}));
  EXPECT_EQ(entries[2], (git::TreeListEntry{"module", false}));  // a submodule lists as a file
  struct Case {
    std::string text;
    std::optional<std::uint64_t> size;
  };
  for (const auto& c : std::vector<Case>{{"12\n", 12}, {"+7", 7}, {"  0 ", 0}, {"-1", std::nullopt},
                                         {"", std::nullopt}, {"12a", std::nullopt}, {"99999999999999999999", std::nullopt}}) {
    EXPECT_EQ(git::parse_object_size(c.text), c.size) << c.text;
  }
}

TEST(TreeQueries, ProgramAndBuiltInReaderAgree) {
  GitFixture fixture;
  const std::string commit = sh(fixture.repo, "git rev-parse main");
  const std::string id(text::trim(commit));
  for (const auto& choice : {system_choice(), builtin_choice()}) {
    auto top = git::list_tree(choice, fixture.repo, id, "");
    std::vector<std::string> names;
    for (const auto& entry : top) names.push_back(entry.name + (entry.folder ? "/" : ""));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".gitignore", "README.md", "old.txt", "src/"}));
    EXPECT_EQ(git::list_tree(choice, fixture.repo, id, "src").at(0).name, "app.rs");
    EXPECT_EQ(git::object_size(choice, fixture.repo, id, "src/app.rs"), 37u);
    EXPECT_THROW(git::list_tree(choice, fixture.repo, id, "README.md"), Error);
    EXPECT_THROW(git::object_size(choice, fixture.repo, id, "missing"), Error);
  }
}

TEST(TreeQueries, ReadersHoldUpUnderRandomText) {
  std::mt19937 random(7);
  const auto stop = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < stop) {
    std::string text(random() % 200, '\0');
    for (auto& c : text) c = "\0\t 0123abcblobtree\n+"[random() % 20];
    for (const auto& entry : git::parse_tree_listing(text)) EXPECT_EQ(entry.name.find('\0'), std::string::npos);
    auto size = git::parse_object_size(text);
    if (size) {
      EXPECT_NE(text.find_first_of("0123456789"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace zenip::testing
