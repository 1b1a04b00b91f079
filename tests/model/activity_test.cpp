/*
 * Checks how an activity record is read from JSON and written back. Two builders give its smallest
 * and its fullest form, which the golden files have to match; a case table then covers input that
 * is incomplete, repeated, null or in array form.
 */
#include <gtest/gtest.h>

#include "model/agents/activity.hpp"
#include "model/read_cases.hpp"
#include "record_cases.hpp"
#include "support/moments.hpp"

namespace zenip::model {
namespace {

using cases::Case;
using cases::wrote;

using test::at;

// Sets just the required fields; the others keep their defaults, as they do after reading the
// minimal file.
Activity reported() {
  return {.document_id = "d3", .note = "Reworking the intro", .since = at("2025-03-01T09:00:00Z")};
}

Activity full_activity() {
  return {.document_id = "d3",
          .page = "intro",
          .comment = "c12",
          .note = "Reworking the intro",
          .since = at("2025-03-01T09:00:00Z"),
          .agent = {.label = "Claude Code", .status = "working", .pane = "w1:p7"},
          .status = "working",
          .collaborator = "tester"};
}

TEST(ActivityRecords, GenericRules) {
  const std::vector<std::string> required = {"document_id", "note", "since"};
  test::check_record<Activity>({.name = "Activity",
                                .keys = {"document_id", "page", "comment", "note", "since", "agent", "status",
                                         "collaborator"},
                                .required = required,
                                .array_required = required,
                                .nullable = {"page", "comment", "status", "collaborator"}},
                               full_activity());
}

TEST(ActivityRecords, GoldenFiles) {
  EXPECT_EQ(test::expect_golden<Activity>(test::fixture("activity.min.json")), reported());
  EXPECT_EQ(test::expect_golden<Activity>(test::fixture("activity.max.json")), full_activity());
}

TEST(ActivityRecords, Cases) {
  // `agent` is written as `{}` even when nothing is known of it, while a missing or null `page`,
  // `comment`, `status` or `collaborator` leaves no key.
  const std::string plain =
      R"({"document_id":"d3","note":"Reworking the intro","since":"2025-03-01T09:00:00Z","agent":{}})";
  // The length in an array error is the position of the first required field not reached, not the
  // number of elements sent: `["d3"]` holds one element, but `page` and `comment` may be missing,
  // so it fails at `note` with length 3.
  cases::check<Activity>({
      {R"({"since":"2025-03-01T09:00:00Z","note":"Reworking the intro","document_id":"d3"})", wrote(plain)},
      {R"({"document_id":"d3","since":"2025-03-01T09:00:00Z"})", "missing field `note`"},
      {R"({"note":"x"})", "missing field `document_id`"},
      {R"({"document_id":"d3","note":null,"since":"2025-03-01T09:00:00Z"})", "invalid type: null, expected a string"},
      {R"({"document_id":"d3","note":"Reworking the intro","since":"2025-03-01T09:00:00Z","page":null,"comment":null,)"
       R"("status":null,"collaborator":null})",
       wrote(plain)},
      {R"({"document_id":"d3","note":"a","note":"a","since":"2025-03-01T09:00:00Z"})", "duplicate field `note`",
       wrote(R"({"document_id":"d3","note":"a","since":"2025-03-01T09:00:00Z","agent":{}})"), "duplicate field `note`"},
      // the array form: required positions 0, 3 and 4
      {R"(["d3",null,null,"Reworking the intro","2025-03-01T09:00:00Z"])", wrote(plain)},
      {R"(["d3"])", "invalid length 3, expected struct Activity with 8 elements"},
      {R"(["d3",null,null])", "invalid length 3, expected struct Activity with 8 elements"},
      {R"(["d3",null,null,"x"])", "invalid length 4, expected struct Activity with 8 elements"},
  });
}

}  // namespace
}  // namespace zenip::model
