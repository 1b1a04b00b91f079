/*
 * Checks the JSON form of a queue and its entries by generic key rules, golden files and tables of
 * single cases. `full_queue` is the filled sample for the first two. The tables show which keys
 * may be missing, which values are left out on writing, and how arrays are read by position.
 */
#include <gtest/gtest.h>

#include "model/sessions/queue.hpp"
#include "model/read_cases.hpp"
#include "record_cases.hpp"
#include "support/moments.hpp"

namespace zenip::model {
namespace {

using cases::Case;
using cases::wrote;

using test::at;

// One entry has a thread and the other does not, so the golden file shows the key both written and
// left out.
Queue full_queue() {
  return {.name = "merge",
          .entries = {{.agent = "tester", .thread = "c486", .joined_at = at("2025-03-01T09:00:00Z")},
                      {.agent = "reviewer", .joined_at = at("2025-03-01T09:05:00Z")}},
          .first_since = at("2025-03-01T09:00:00Z"),
          .overdue = true};
}

TEST(QueueRecords, GenericRules) {
  test::check_record<Queue>({.name = "Queue",
                             .keys = {"name", "entries", "first_since", "overdue"},
                             .required = {"name", "entries"},
                             .array_required = {"name", "entries"},
                             .nullable = {"first_since"}},
                            full_queue());
  // The first entry is used because it has `thread` set; the second would leave that key out.
  test::check_record<QueueEntry>({.name = "QueueEntry",
                                  .keys = {"agent", "thread", "joined_at"},
                                  .required = {"agent", "joined_at"},
                                  .array_required = {"agent", "joined_at"},
                                  .nullable = {"thread"}},
                                 full_queue().entries[0]);
}

TEST(QueueRecords, GoldenFiles) {
  // An empty `entries` list still has to be in the file, since the key is required.
  EXPECT_EQ(test::expect_golden<Queue>(test::fixture("queue.min.json")), Queue{.name = "merge"});
  EXPECT_EQ(test::expect_golden<Queue>(test::fixture("queue.max.json")), full_queue());
}

// An empty queue is valid, but `entries` must be given and may not be null. A false `overdue` and
// a null `first_since` are dropped on writing. Array form also works inside array form, as the
// last row shows.
TEST(QueueRecords, Cases) {
  cases::check<Queue>({
      {R"({"name":"merge"})", "missing field `entries`"},
      {R"({"name":"merge","entries":[]})", wrote(R"({"name":"merge","entries":[]})")},
      {R"({"name":"merge","entries":null})", "invalid type: null, expected a sequence"},
      {R"({"name":"merge","entries":[],"overdue":false,"first_since":null})", wrote(R"({"name":"merge","entries":[]})")},
      {R"(["merge"])", "invalid length 1, expected struct Queue with 4 elements"},
      {R"(["merge",[["tester","c486","2025-03-01T09:00:00Z"]]])",
       wrote(R"({"name":"merge","entries":[{"agent":"tester","thread":"c486","joined_at":"2025-03-01T09:00:00Z"}]})")},
  });
  // In an object, `thread` may be absent or null with the same result. In an array it must keep
  // its place as null, or the time would land in its position. With `["tester"]` the reader passes
  // over `thread` and fails at `joined_at`, index 2, hence length 2 for one element.
  cases::check<QueueEntry>({
      {R"({"agent":"tester","joined_at":"2025-03-01T09:00:00Z"})",
       wrote(R"({"agent":"tester","joined_at":"2025-03-01T09:00:00Z"})")},
      {R"({"agent":"tester","thread":null,"joined_at":"2025-03-01T09:00:00Z"})",
       wrote(R"({"agent":"tester","joined_at":"2025-03-01T09:00:00Z"})")},
      {R"({"agent":"tester"})", "missing field `joined_at`"},
      // the array form must be whole: `thread` stands before `joined_at`
      {R"(["tester"])", "invalid length 2, expected struct QueueEntry with 3 elements"},
      {R"(["tester","c486"])", "invalid length 2, expected struct QueueEntry with 3 elements"},
      {R"(["tester",null,"2025-03-01T09:00:00Z"])", wrote(R"({"agent":"tester","joined_at":"2025-03-01T09:00:00Z"})")},
      {R"([])", "invalid length 0, expected struct QueueEntry with 3 elements"},
  });
}

}  // namespace
}  // namespace zenip::model
