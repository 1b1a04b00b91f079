/*
 * Checks reading and writing of a watch record in its object and array forms. A watch with only
 * the required fields and one with all 13 set are compared with the golden fixtures, and the full
 * one also goes through the generic rules. The table pins defaults, the range of the counter, the
 * order of written keys and the refusals of short arrays.
 */
#include <gtest/gtest.h>

#include "model/read_cases.hpp"
#include "model/sessions/watch.hpp"
#include "record_cases.hpp"
#include "support/moments.hpp"

namespace zenip::model {
namespace {

using cases::Case;
using cases::wrote;

using test::at;

Watch new_watch() {
  Watch watch;
  watch.id = "w3";
  watch.document_id = "d13";
  watch.created_at = at("2025-03-01T09:00:00Z");
  return watch;
}

Watch full_watch() {
  Watch watch;
  watch.id = "w7";
  watch.owner = "tester";
  watch.document_id = "d13";
  watch.page = "rest-client";
  watch.block = "reihenfolge/1";
  watch.property = "Status";
  watch.diagram = "modell.mmd";
  watch.node = "Session";
  watch.once = true;
  watch.created_at = at("2025-03-01T09:00:00Z");
  watch.content = "1. Login\n2. Logout";
  // This is 2^32 - 1, the largest value a u32 can hold, so the fixture covers the top of the
  // range; the cases below refuse the next number.
  watch.fired = 4294967295u;
  watch.fired_at = at("2025-03-01T10:00:00Z");
  return watch;
}

TEST(WatchRecords, GenericRules) {
  // `created_at` is the tenth key, so an array has to run that far before it can be complete, with
  // null or false filling the optional places between.
  const std::vector<std::string> required = {"id", "document_id", "created_at"};
  test::check_record<Watch>({.name = "Watch",
                             .keys = {"id", "owner", "document_id", "page", "block", "property", "diagram", "node",
                                      "once", "created_at", "content", "fired", "fired_at"},
                             .required = required,
                             .array_required = required,
                             .nullable = {"owner", "page", "block", "property", "diagram", "node", "content",
                                          "fired_at"}},
                            full_watch());
}

TEST(WatchRecords, GoldenFiles) {
  EXPECT_EQ(test::expect_golden<Watch>(test::fixture("watch.min.json")), new_watch());
  EXPECT_EQ(test::expect_golden<Watch>(test::fixture("watch.max.json")), full_watch());
}

TEST(WatchRecords, Cases) {
  // Serves as the smallest input and as its own expected output, since a zero `fired`, a false
  // `once` and null fields are not written.
  const std::string plain = R"({"id":"w3","document_id":"d13","created_at":"2025-03-01T09:00:00Z"})";
  // Drops the closing brace and appends the extras, which therefore follow `created_at` in the
  // input even when they are written ahead of it.
  auto with = [&](const std::string& extra) { return plain.substr(0, plain.size() - 1) + "," + extra + "}"; };
  // For a short array the number in the message is the position of the first missing required
  // field, not the length. `["w3"]` has one element but reports 2, where `document_id` belongs,
  // and `["w3",null,"d13"]` has three but reports 9, where `created_at` belongs.
  cases::check<Watch>({
      {plain, wrote(plain)},
      {with(R"("fired":0,"once":false,"content":null)"), wrote(plain)},
      {with(R"("fired":4294967296)"), "invalid value: integer `4294967296`, expected u32"},
      {with(R"("fired":-1)"), "invalid value: integer `-1`, expected u32"},
      {with(R"("once":"yes")"), "invalid type: string \"yes\", expected a boolean"},
      {with(R"("node":"A","node":"A")"), "duplicate field `node`",
       wrote(R"({"id":"w3","document_id":"d13","node":"A","created_at":"2025-03-01T09:00:00Z"})"),
       "duplicate field `node`"},
      // `owner` stands between `id` and `document_id`; `once` before `created_at`
      {with(R"("once":true,"owner":"tester","page":"intro","fired":2)"),
       wrote(R"({"id":"w3","owner":"tester","document_id":"d13","page":"intro","once":true,)"
             R"("created_at":"2025-03-01T09:00:00Z","fired":2})")},
      {R"({"id":"w3","document_id":"d13"})", "missing field `created_at`"},
      // the array form: required positions 0, 2 and 9
      {R"(["w3"])", "invalid length 2, expected struct Watch with 13 elements"},
      {R"(["w3","tester"])", "invalid length 2, expected struct Watch with 13 elements"},
      {R"(["w3",null,"d13"])", "invalid length 9, expected struct Watch with 13 elements"},
      {R"(["w3",null,"d13",null,null,null,null,null,false,"2025-03-01T09:00:00Z"])", wrote(plain)},
  });
}

}  // namespace
}  // namespace zenip::model
