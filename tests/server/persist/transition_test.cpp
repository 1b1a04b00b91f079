// The entries of a pending transition as the answer writes them.
#include "model/dictation/transition.hpp"

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "core/record_track.hpp"

namespace zenip::model {
namespace {

TEST(TransitionEntries, WriteTheirKeysInOrderAndTheAfterPairsAsArrays) {
  // The pairs are a list and not an object, so their order is kept. Their second values may differ
  // in type: the path stays a string and the count a number.
  TransitionEntry moved{"move-state", "Move the state", "store", {{"path", "/h/state.json"}, {"count", 3}}};
  EXPECT_EQ(
      record::to_compact(moved),
      R"({"id":"move-state","label":"Move the state","area":"store","after":[["path","/h/state.json"],["count",3]]})");
  // Without pairs `after` is still written, as an empty array, so a reader of the answer finds the
  // key in each entry.
  TransitionEntry empty{"a", "b", "c", {}};
  EXPECT_EQ(record::to_compact(empty), R"({"id":"a","label":"b","area":"c","after":[]})");

  json::array entries;
  for (const auto& entry : {moved, empty}) entries.push_back(record::to_value(entry));
  json::object answer{{"pending", true}, {"entries", entries}};
  // The first 40 characters are enough to show that `pending` comes before `entries` and `id`
  // first in the entry.
  EXPECT_EQ(json::to_compact(answer).substr(0, 40), R"({"pending":true,"entries":[{"id":"move-s)");
  EXPECT_EQ(record::from_value<TransitionEntry>(record::to_value(moved)), moved);
}

TEST(TransitionEntries, APairIsExactlyTwoValues) {
  auto read = record::tracked_from_value<TransitionEntry>(
      json::parse(R"({"id": "a", "label": "b", "area": "c", "after": [["k", 1], ["only"]]})"));
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().message, "invalid length 1, expected a tuple of size 2");
  // A pair of the wrong length is placed at the pair, index 1 of `after`, and not at a value
  // inside it.
  EXPECT_EQ(record::pointer(read.error().path), "/after/1");
  // The other direction, three values, goes through the plain reader, which throws.
  EXPECT_THROW(record::from_value<TransitionEntry>(
                   json::parse(R"({"id": "a", "label": "b", "area": "c", "after": [["k", 1, 2]]})")),
               Error);
}

}  // namespace
}  // namespace zenip::model
