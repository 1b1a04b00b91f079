// PageIdSet: a copy takes the ids of the set it was made from and changes only itself,
// however many ids come and go, and sets with the same ids are equal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/page_id_set.hpp"

namespace zenip::render {
namespace {

std::vector<std::string> sorted_ids(const PageIdSet& set) {
  std::vector<std::string> ids;
  set.each([&](const std::string& id) { ids.push_back(id); });
  std::sort(ids.begin(), ids.end());
  return ids;
}

TEST(PageIdSet, ACopyChangesOnlyItself) {
  PageIdSet built;
  for (const char* id : {"a", "b", "c"}) EXPECT_TRUE(built.insert(id));
  EXPECT_FALSE(built.insert("a"));
  PageIdSet copy = built;
  EXPECT_TRUE(copy.erase("b"));
  EXPECT_FALSE(copy.erase("b"));
  EXPECT_FALSE(copy.erase("zzz"));
  EXPECT_TRUE(copy.insert("d"));
  EXPECT_TRUE(copy.insert("b"));  // back again
  EXPECT_TRUE(copy.erase("d"));
  EXPECT_TRUE(copy.erase("a"));

  EXPECT_EQ(sorted_ids(built), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(sorted_ids(copy), (std::vector<std::string>{"b", "c"}));
  EXPECT_FALSE(copy.contains("a"));
  EXPECT_TRUE(copy.contains("b"));
  EXPECT_EQ(copy.size(), 2u);
  EXPECT_TRUE(copy == PageIdSet({"c", "b"}));
  EXPECT_FALSE(copy == built);
}

// Past many changes a copy makes its ids whole again; neither it nor the set it came
// from loses or gains an id by that.
TEST(PageIdSet, ManyChangesKeepEveryId) {
  PageIdSet first;
  for (int i = 0; i < 2000; ++i) first.insert("page-" + std::to_string(i));
  PageIdSet copy = first;
  for (int i = 0; i < 2000; i += 2) EXPECT_TRUE(copy.erase("page-" + std::to_string(i)));
  for (int i = 0; i < 300; ++i) EXPECT_TRUE(copy.insert("new-" + std::to_string(i)));
  EXPECT_EQ(first.size(), 2000u);
  EXPECT_TRUE(first.contains("page-0"));
  EXPECT_EQ(copy.size(), 1300u);
  for (int i = 0; i < 2000; ++i) EXPECT_EQ(copy.contains("page-" + std::to_string(i)), i % 2 == 1) << i;
  for (int i = 0; i < 300; ++i) EXPECT_TRUE(copy.contains("new-" + std::to_string(i))) << i;
  EXPECT_EQ(sorted_ids(copy).size(), 1300u);
}

}  // namespace
}  // namespace zenip::render
