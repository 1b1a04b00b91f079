#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/asked_id_list.hpp"

namespace zenip::book {
namespace {

// The list gives back every id with its answer, in order: empty ids, ids whose bytes
// run on into the next one, known and unknown ones side by side.
TEST(AskedIdList, GivesBackEachIdWithItsAnswer) {
  const std::vector<std::vector<render::AskedPageId>> cases = {
      {},
      {{"spec/intro", true}},
      {{"a", false}, {"", true}, {"ab", true}, {"b", false}, {"ä/ü", true}, {"", false}},
  };
  for (const auto& asked : cases) {
    const AskedIdList list(asked);
    ASSERT_EQ(list.size(), asked.size());
    EXPECT_EQ(list.empty(), asked.empty());
    std::vector<render::AskedPageId> back;
    for (const auto question : list) back.push_back({std::string(question.id), question.known});
    EXPECT_EQ(back, asked);
    EXPECT_TRUE(list == AskedIdList(asked));
  }
  EXPECT_FALSE(AskedIdList({{"a", true}}) == AskedIdList({{"a", false}}));
  EXPECT_FALSE(AskedIdList({{"a", true}, {"b", true}}) == AskedIdList({{"ab", true}, {"", true}}));
}

}  // namespace
}  // namespace zenip::book
