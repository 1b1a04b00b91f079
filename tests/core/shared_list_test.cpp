// SharedList<T>: copies share their elements until one changes an element, a change
// never shows through another copy, and records read and write it as a plain list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/record.hpp"
#include "core/shared_list.hpp"

namespace zenip {
namespace {

std::vector<std::string> texts(const SharedList<std::string>& list) { return {list.begin(), list.end()}; }

TEST(SharedList, ACopySharesItsElementsAndChangesOnlyItsOwn) {
  const SharedList<std::string> first{"a", "b", "c", "d"};
  SharedList<std::string> copy = first;
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(copy.shares(i, first, i)) << i;

  copy.edit(1) += "!";
  copy.replace(2, "C");
  copy.insert(copy.begin() + 1, "new");
  copy.erase(copy.end() - 1);
  copy.push_back("e");

  EXPECT_EQ(texts(first), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(texts(copy), (std::vector<std::string>{"a", "new", "b!", "C", "e"}));
  EXPECT_TRUE(copy.shares(0, first, 0));    // untouched: still the very element
  EXPECT_FALSE(copy.shares(2, first, 1));   // edited: copied first
  EXPECT_FALSE(copy.shares(3, first, 2));   // replaced
  EXPECT_FALSE(copy == first);
}

TEST(SharedList, EditingAnElementNoOtherListHoldsKeepsIt) {
  SharedList<std::string> list{"a", "b"};
  const std::string* before = &list[0];
  list.edit(0) += "x";
  EXPECT_EQ(&list[0], before);  // its own already: not copied
  EXPECT_EQ(list[0], "ax");
}

TEST(SharedList, RecordsReadAndWriteItAsAPlainList) {
  const std::vector<std::string> plain{"one", "two", "three"};
  const SharedList<std::string> shared{plain};
  EXPECT_EQ(record::to_compact(shared), record::to_compact(plain));
  const auto read = record::from_text<SharedList<std::string>>(record::to_compact(plain));
  EXPECT_EQ(texts(read), plain);
}

}  // namespace
}  // namespace zenip
