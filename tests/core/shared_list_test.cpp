// SharedList<T>: copies share their elements until one changes an element, a change
// never shows through another copy, and records read and write it as a plain list.
#include <gtest/gtest.h>

#include <functional>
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

// Long lists stand in chunks that split and empty as elements come and go: a table of
// steps done to a list and to a plain vector alike, each step on a copy of the list
// before it, which must stay as it was.
TEST(SharedList, ChangesAcrossChunksMatchAPlainVector) {
  std::vector<std::string> plain;
  SharedList<std::string> list;
  for (int i = 0; i < 300; ++i) {
    plain.push_back("p" + std::to_string(i));
    list.push_back(plain.back());
  }
  struct Step {
    std::string what;
    std::function<void(std::vector<std::string>&)> on_vector;
    std::function<void(SharedList<std::string>&)> on_list;
  };
  std::vector<Step> steps;
  for (int n = 0; n < 150; ++n) {  // 150 into one place: its chunk grows past twice its size and splits
    steps.push_back({"insert", [n](auto& v) { v.insert(v.begin() + 70, "i" + std::to_string(n)); },
                     [n](auto& l) { l.insert(l.begin() + 70, "i" + std::to_string(n)); }});
  }
  for (int n = 0; n < 120; ++n) {  // a whole chunk and more goes
    steps.push_back({"erase", [](auto& v) { v.erase(v.begin() + 10); }, [](auto& l) { l.erase(l.begin() + 10); }});
  }
  steps.push_back({"edit", [](auto& v) { v[200] += "!"; }, [](auto& l) { l.edit(200) += "!"; }});
  steps.push_back({"replace", [](auto& v) { v.back() = "last"; }, [](auto& l) { l.replace(l.size() - 1, "last"); }});
  steps.push_back({"erase a range", [](auto& v) { v.erase(v.begin() + 5, v.begin() + 105); },
                   [](auto& l) { l.erase(l.begin() + 5, l.begin() + 105); }});
  for (const auto& step : steps) {
    const std::vector<std::string> before = texts(list);
    SharedList<std::string> next = list;
    step.on_vector(plain);
    step.on_list(next);
    ASSERT_EQ(texts(next), plain) << step.what;
    ASSERT_EQ(texts(list), before) << step.what;
    ASSERT_EQ(next.size(), plain.size()) << step.what;
    for (std::size_t i = 0; i < plain.size(); i += 37) ASSERT_EQ(next[i], plain[i]) << step.what << " at " << i;
    ASSERT_EQ(*(next.end() - 1), plain.back()) << step.what;
    list = std::move(next);
  }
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
