/*
 * Checks reading and writing of the setting-change record, in which none of the seven fields is
 * required. A default value and a filled sample are tied to the golden fixtures, and the table
 * covers the object form, the array form and refusals with the column they name.
 */
#include <gtest/gtest.h>

#include "model/settings/setting_change.hpp"
#include "record_cases.hpp"

namespace zenip::model {
namespace {

Change sample() {
  return {.setting = "model",
          .from = "sonnet",
          .to = "opus",
          .pending = true,
          .restarted = "claude --resume 5f0c1e",
          .by = "planner",
          .reason = "the agent tool refused the model"};
}

TEST(SettingChangeRecord, GenericRules) {
  // `pending` is the one key that does not accept null, being a plain boolean; for the six others
  // null means the same as a missing key.
  test::check_record<Change>({.name = "Change",
                              .keys = {"setting", "from", "to", "pending", "restarted", "by", "reason"},
                              .nullable = {"setting", "from", "to", "restarted", "by", "reason"}},
                             sample());
}

TEST(SettingChangeRecord, GoldenFiles) {
  EXPECT_EQ(test::expect_golden<Change>(test::fixture("setting_change.min.json")), Change{});
  EXPECT_EQ(test::expect_golden<Change>(test::fixture("setting_change.max.json")), sample());
}

TEST(SettingChangeRecord, Cases) {
  // An array fills the fields by position and may stop early, so `["effort"]` sets `setting`
  // alone, while an eighth element is refused. Columns count from 1 and, for a wrong type, name
  // the last character of the value: in `{"pending":null}` the null fills columns 12 to 15. A
  // repeated key is reported at its own end, column 20.
  test::check_reads<Change>({
      {"{}", "wrote {}"},
      {"[]", "wrote {}"},
      {R"(["effort"])", R"(wrote {"setting":"effort"})"},
      {R"(["model","sonnet","opus",true])", R"(wrote {"setting":"model","from":"sonnet","to":"opus","pending":true})"},
      {R"([null,null,"plan",false,null,null,null])", R"(wrote {"to":"plan"})"},
      {R"([null,null,null,false,null,null,null,null])", "trailing characters at line 1 column 38",
       "invalid length 8, expected fewer elements in array", "invalid length 8, expected 7 elements in sequence"},
      {R"({"pending":null})", "invalid type: null, expected a boolean at line 1 column 15"},
      {R"({"pending":"true"})", "invalid type: string \"true\", expected a boolean at line 1 column 17"},
      {R"({"setting":null,"to":"auto"})", R"(wrote {"to":"auto"})"},
      {R"({"mode":"plan","to":"plan"})", R"(wrote {"to":"plan"})"},
      {R"({"by":"planner","by":"planner"})", "duplicate field `by` at line 1 column 20", R"(wrote {"by":"planner"})",
       "duplicate field `by`"},
      {R"({"setting":1})", "invalid type: integer `1`, expected a string at line 1 column 12"},
      {R"("model")", "invalid type: string \"model\", expected struct Change at line 1 column 7"},
  });
}

}  // namespace
}  // namespace zenip::model
